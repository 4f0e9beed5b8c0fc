#include "AIUsage/Json.h"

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
        {R"({"a":1})", true},
        {"  {\"a\":1}\r", true},
        {R"({})", true},
        {R"({"a":1}{"b":2})", false}, // two lines run together
        {R"({"a":{"b":1})", false}, // cut short
        {R"({"a":"x)", false},
        {R"({"a":1} x)", false},
        {R"([1,2])", false},
        {R"("text")", false},
        {"", false},
        {"not json", false},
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
                       R"("o":{"k":[1,{"x":"y"}]},"id":{"q":1},"e":1e400})";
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
        EXPECT_EQ(object["e"]->number(), std::nullopt);
        std::string keys;
        object.forEach([&](std::string_view key, JsonValue) {
            keys += key;
            return key != "t";
        });
        EXPECT_EQ(keys, "snibigt");
    });
    EXPECT_TRUE(called);
}
