#include "core/base/Json.h"

#include <gtest/gtest.h>

#include <string>

TEST(JsonParser, OnlyWholeObjectsReachTheHandler)
{
    JsonParser parser;
    struct Case {
        const char* text;
        bool whole;
    };
    const Case cases[] = {
        { R"({"a":1})", true },
        { "  {\"a\":1}\r", true },
        { R"({})", true },
        { R"({"a":1}{"b":2})", false }, // two lines run together
        { R"({"a":{"b":1})", false }, // cut short
        { R"({"a":"x)", false },
        { R"({"a":1} x)", false },
        { R"([1,2])", false },
        { R"("text")", false },
        { "", false },
        { "not json", false },
        // Numbers past what a double or a 64-bit integer holds cannot be read.
        { R"({"e":1e400})", false },
        { R"({"big":18446744073709551616})", false },
    };
    for (const Case& c : cases) {
        int calls = 0;
        const bool parsed = parser.parseObject(c.text, [&](JsonObject) { ++calls; });
        EXPECT_EQ(parsed, c.whole) << c.text;
        EXPECT_EQ(calls, c.whole ? 1 : 0) << c.text;
    }
}

TEST(JsonParser, ReadsValuesInAnyOrder)
{
    JsonParser parser;
    const char* text = R"({"s":"a\"b","n":12.75,"i":-3,"big":18446744073709551615,"t":true,"z":null,)"
                       R"("o":{"k":[1,{"x":"y"}]},"id":{"q":1},"e":-0.0})";
    bool called = false;
    parser.parseObject(text, [&](JsonObject object) {
        called = true;
        EXPECT_EQ(object["o"]->kind(), JsonValue::Kind::object);
        EXPECT_EQ(object["z"]->isNull(), true);
        EXPECT_EQ(object["s"]->string(), std::string_view("a\"b"));
        EXPECT_EQ(object["n"]->number(), 12.75);
        EXPECT_EQ(object["n"]->integer(), std::nullopt);
        EXPECT_EQ(object["n"]->truncatedInteger(), 12);
        EXPECT_EQ(object["i"]->integer(), -3);
        EXPECT_EQ(object["big"]->truncatedInteger(), std::nullopt);
        EXPECT_EQ(object["t"]->boolean(), true);
        EXPECT_EQ(object["s"]->number(), std::nullopt);
        EXPECT_FALSE(object["missing"]);
        EXPECT_EQ(object["id"]->rawJson(), std::string_view(R"({"q":1})"));
        EXPECT_EQ(object["i"]->rawJson(), std::string_view("-3"));
        std::string seen;
        const auto inner = object["o"]->object();
        ASSERT_TRUE(inner);
        const auto list = (*inner)["k"]->array();
        ASSERT_TRUE(list);
        list->forEach([&](JsonValue v) {
            if (auto n = v.integer())
                seen += std::to_string(*n);
            else if (auto o = v.object())
                seen += *(*o)["x"]->string();
            return true;
        });
        EXPECT_EQ(seen, "1y");
        EXPECT_EQ(object["e"]->truncatedInteger(), 0);
        std::string keys;
        object.forEach([&](std::string_view key, JsonValue) {
            keys += key;
            return key != "t";
        });
        EXPECT_EQ(keys, "snibigt");
    });
    EXPECT_TRUE(called);
}

// Brackets and quotes match, so a structural check alone lets these through;
// a reader asking for a field behind the fault used to get a stale view.
TEST(JsonParser, BalancedTextsThatAreNotJsonNeverReachTheHandler)
{
    const char* const texts[] = {
        R"({"type":"assistant","bad": })",
        R"({"x" 1})",
        R"({"flag": tru})",
        R"({"n": 01})",
        R"({"z": nul, "a": 1})",
        R"({"a": 1 "b": 2})",
        R"({"a": 1,})",
        R"({,"a": 1})",
        R"({"a": [1,]})",
        R"({"a": [1 2]})",
        R"({"a": {"b"}})",
        R"({"a": {"b": 1,}, "c": 2})",
        R"({1: "a"})",
        R"({"a": -})",
        R"({"a": 1.})",
        R"({"a": .5})",
        R"({"a": +1})",
        R"({"a": 1e})",
        R"({"a": 0x10})",
        R"({"a": NaN})",
        R"({"a": 'x'})",
        R"({"a": "\q"})",
        R"({"a": "\u12G4"})",
        R"({"\x": 1})",
        "{\"a\": \"tab\there\"}",
        "{\"a\": \"\x01\"}",
        "{\"a\": \"\xff\"}",
        R"({"a": true, "b": falsey})",
    };
    JsonParser parser;
    for (const char* text : texts) {
        int calls = 0;
        EXPECT_FALSE(parser.parseObject(text, [&](JsonObject object) {
            ++calls;
            // What a reader does with a record: look up fields after the fault.
            if (const auto value = object["timestamp"])
                (void)value->string();
            object.forEach([](std::string_view, JsonValue value) {
                (void)value.rawJson();
                return true;
            });
        })) << text;
        EXPECT_EQ(calls, 0) << text;
    }
    // The parser is still good for the next text.
    EXPECT_TRUE(parser.parseObject(R"({"a":1})", [](JsonObject object) { EXPECT_EQ(object["a"]->integer(), 1); }));
}
