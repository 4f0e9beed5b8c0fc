#include "core/base/Json.h"
#include "core/base/JsonStream.h"
#include "core/base/JsonText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Brackets and quotes match, so a structural check alone lets these through;
// a reader asking for a field behind the fault used to get a stale view.
const char* const balancedButNotJson[] = {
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
    // What the lenient reading mends inside values stays a fault outside them.
    "{\"a\": 1\xff}",
    "{\xff\"a\": 1}",
    "{\"a\": \\ud83d}",
    "{\"a\": 01e400}",
    "{\"a\": 1e400.5}",
    "{\"a\": \"\\ud83d\\u12\"}",
    "{\"a\": \"\xc3\", \"b\": \"\x01\"}",
    R"({"a": true, "b": falsey})",
};

struct LenientCase {
    std::string text;
    std::string string; // "s" as read
    std::optional<double> number; // "n" as read
};

// Values the JSON grammar allows but a strict parser refuses, with what a
// reader built on JSON.parse reads from them.
const std::vector<LenientCase>& lenientCases()
{
    const std::string fffd = "\xef\xbf\xbd";
    static const std::vector<LenientCase> cases = {
        { R"({"s":"\ud83d","n":1})", fffd, 1 }, // an emoji cut in half
        { R"({"s":"a\ud83d\u0041","n":1})", "a" + fffd + "A", 1 },
        { R"({"s":"\ude00b","n":1})", fffd + "b", 1 }, // the low half alone
        { R"({"s":"\ud83d\ud83d\ude00","n":1})", fffd + "\xf0\x9f\x98\x80", 1 },
        { R"({"s":"\\ud83d","n":1})", "\\ud83d", 1 }, // an escaped backslash: no escape
        { "{\"s\":\"caf\xe9\",\"n\":1}", "caf" + fffd, 1 }, // Latin-1
        { "{\"s\":\"\xf0\x9f\x98\",\"n\":1}", fffd, 1 }, // a sequence cut short before the quote
        { "{\"s\":\"\xed\xa0\xbd\",\"n\":1}", fffd + fffd + fffd, 1 }, // an encoded surrogate
        { "{\"s\":\"\xc3\xa9\",\"n\":1}", "\xc3\xa9", 1 }, // valid: as it is
        { "{\"s\":\"x\",\"n\":1e400}", "x", std::nullopt }, // past a double: null
        { "{\"s\":\"x\",\"n\":-1e400}", "x", std::nullopt },
        { "{\"s\":\"x\",\"n\":18446744073709551616}", "x", 18446744073709551616.0 },
        { "{\"s\":\"x\",\"n\":-9223372036854775809}", "x", -9223372036854775809.0 },
        { "{\"s\":\"x\",\"n\":1" + std::string(400, '0') + "}", "x", std::nullopt },
    };
    return cases;
}

} // namespace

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

// rawJson finds a value's text by counting the text's tokens off, so brackets,
// quotes and backslashes inside strings, and the order values are asked for
// in, must not lead it astray.
TEST(JsonParser, EachValueGivesItsTextAsWrittenInAnyOrder)
{
    JsonParser parser;
    const char* text = R"( { "a" : "x\\\"}]" , "b":[ 1 , {"c":"]},\"["} , [] ] ,"d" : -1.5e+3,)"
                       R"("e":{ },"f":false, "g" :null ,"h":true,"i":"\u00e9\\"} )";
    const std::vector<std::pair<std::string, std::string>> written = {
        { "a", R"("x\\\"}]")" },
        { "b", R"([ 1 , {"c":"]},\"["} , [] ])" },
        { "d", "-1.5e+3" },
        { "e", "{ }" },
        { "f", "false" },
        { "g", "null" },
        { "h", "true" },
        { "i", R"("\u00e9\\")" },
    };
    std::vector<size_t> order;
    for (size_t i = 0; i < written.size(); ++i)
        order.push_back(i);
    const std::vector<std::vector<size_t>> orders
        = { order, { order.rbegin(), order.rend() }, { 4, 0, 7, 1, 1, 6, 2, 5, 3 } };
    for (const auto& asked : orders) {
        ASSERT_TRUE(parser.parseObject(text, [&](JsonObject object) {
            for (const size_t i : asked) {
                const auto& [key, raw] = written[i];
                EXPECT_EQ(object[key]->rawJson(), std::string_view(raw)) << key;
            }
            const auto inner = (*object["b"]->array());
            std::vector<std::string> elements;
            inner.forEach([&](JsonValue value) {
                elements.emplace_back(value.rawJson().value_or("?"));
                if (const auto o = value.object())
                    elements.emplace_back((*o)["c"]->rawJson().value_or("?"));
                return true;
            });
            EXPECT_EQ(elements, (std::vector<std::string> { "1", R"({"c":"]},\"["})", R"("]},\"[")", "[]" }));
            EXPECT_EQ(object["a"]->string(), std::string_view(R"(x\"}])"));
            EXPECT_EQ(object["i"]->string(), std::string_view("\xc3\xa9\\"));
        }));
    }
}

// A text past the size whose buffers the parser keeps is read as any other,
// and so is the text after it.
TEST(JsonParser, TextsPastTheKeptBuffersReadAsAnyOther)
{
    JsonParser parser;
    const std::string filler(5 << 20, 'x');
    for (int round = 0; round < 2; ++round) {
        const std::string big = R"({"a":")" + filler + R"(","n":7})";
        ASSERT_TRUE(parser.parseObject(big, [&](JsonObject object) {
            EXPECT_EQ(object["a"]->string()->size(), filler.size());
            EXPECT_EQ(object["n"]->integer(), 7);
        }));
        ASSERT_TRUE(parser.parseObject(R"({"n":8,"s":"small"})", [&](JsonObject object) {
            EXPECT_EQ(object["n"]->integer(), 8);
            EXPECT_EQ(object["s"]->rawJson(), std::string_view(R"("small")"));
        }));
    }
}

TEST(JsonParser, BalancedTextsThatAreNotJsonNeverReachTheHandler)
{
    JsonParser parser;
    for (const char* text : balancedButNotJson) {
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

// Values that a reader built on JSON.parse takes in (the file decoded as UTF-8
// with replacement) read the same here, and the rest of the record with them.
TEST(JsonParser, ValuesAStrictParserRefusesReadAsJavaScriptReadsThem)
{
    JsonParser parser;
    for (const LenientCase& c : lenientCases()) {
        bool called = false;
        EXPECT_TRUE(parser.parseObject(c.text, [&](JsonObject object) {
            called = true;
            EXPECT_EQ(object["s"]->string(), std::string_view(c.string)) << c.text;
            const auto n = object["n"];
            ASSERT_TRUE(n) << c.text;
            EXPECT_EQ(n->number(), c.number) << c.text;
        })) << c.text;
        EXPECT_TRUE(called) << c.text;
    }
    // A number past the integers is no count.
    parser.parseObject(R"({"n":99999999999999999999999})",
        [](JsonObject object) { EXPECT_EQ(object["n"]->truncatedInteger(), std::nullopt); });
    parser.parseObject(R"({"n":1e400})", [](JsonObject object) { EXPECT_TRUE(object["n"]->isNull()); });
}

// Keys as JSON.parse matches them: written with escapes, or written twice in
// one object (the last one holds), at any depth; the lookups and the walk
// over an object agree.
TEST(JsonParser, KeysReadAsJavaScriptMatchesThem)
{
    struct Case {
        const char* text;
        std::optional<int64_t> n; // the object's "n"
        std::string fields; // what forEach gives, key=raw value
    };
    const Case cases[] = {
        { R"({"n":5,"n":7})", 7, "n=7" },
        { R"({"n":5,"m":1,"n":7})", 7, "m=1 n=7" },
        { R"({"n":5,"n":"text"})", std::nullopt, R"(n="text")" },
        { R"({"\u006e":5})", 5, "n=5" },
        { R"({"\u006E":5,"n":6})", 6, "n=6" },
        { R"({"n":6,"\u006e":5})", 5, "n=5" },
        { R"({"a\/b":1,"n":2})", 2, "a/b=1 n=2" },
        { R"({"n":{"x":1},"n":{"y":2}})", std::nullopt, R"(n={"y":2})" },
        // Not the same key: nothing repeats.
        { R"({"n":1,"N":2,"n ":3})", 1, "n=1 N=2 n =3" },
        { R"({"\u006e\u0000":1,"n":2})", 2, std::string("n\0=1 n=2", 8) },
    };
    JsonParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool called = false;
        EXPECT_TRUE(parser.parseObject(c.text, [&](JsonObject object) {
            called = true;
            const auto n = object["n"];
            ASSERT_TRUE(n);
            EXPECT_EQ(n->integer(), c.n);
            std::string fields;
            object.forEach([&](std::string_view key, JsonValue value) {
                fields += (fields.empty() ? "" : " ") + std::string(key) + "="
                    + std::string(value.rawJson().value_or("?"));
                return true;
            });
            EXPECT_EQ(fields, c.fields);
            EXPECT_FALSE(object["missing"]);
        }));
        EXPECT_TRUE(called);
    }
    // Deep inside, in an array, after a lookup that went past it; and a
    // lookup of a key written once in a text that repeats another.
    EXPECT_TRUE(parser.parseObject(
        R"({"type":"x","list":[{"k":1,"k":2}],"o":{"p":{"q":1,"q":3}},"s":"\u0041"})", [](JsonObject object) {
            EXPECT_EQ(object["s"]->string(), std::string_view("A"));
            EXPECT_EQ(object["type"]->string(), std::string_view("x"));
            const auto list = object["list"]->array();
            ASSERT_TRUE(list);
            list->forEach([](JsonValue item) {
                EXPECT_EQ((*item.object())["k"]->integer(), 2);
                return true;
            });
            const auto p = (*object["o"]->object())["p"]->object();
            EXPECT_EQ((*p)["q"]->integer(), 3);
        }));
    // Many keys in one object, one of them twice, far apart.
    std::string wide = R"({"n":1)";
    for (int i = 0; i < 200; ++i)
        wide += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    EXPECT_TRUE(parser.parseObject(wide + R"(,"n":2})", [](JsonObject object) {
        EXPECT_EQ(object["n"]->integer(), 2);
        EXPECT_EQ(object["k199"]->integer(), 199);
    }));
    EXPECT_TRUE(parser.parseObject(wide + "}", [](JsonObject object) { EXPECT_EQ(object["n"]->integer(), 1); }));
}

// Strings JSON.parse holds apart stay apart, and equal ones equal, however
// they are written; rawJson gives the text as written, mended or not.
TEST(JsonParser, ExactStringsTellApartWhatJavaScriptTellsApart)
{
    const auto exact = [](const std::string& text) {
        JsonParser parser;
        std::string out = "none";
        parser.parseObject(text, [&](JsonObject object) {
            out.clear();
            EXPECT_TRUE(object["s"]->appendExactString(out));
        });
        return out;
    };
    const std::string lone = exact(R"({"s":"\ud83d"})");
    EXPECT_EQ(lone, "\xed\xa0\xbd");
    EXPECT_NE(lone, exact(R"({"s":"\ud83e"})"));
    EXPECT_NE(lone, exact(R"({"s":"\ufffd"})"));
    EXPECT_EQ(lone, exact("{\"s\":\"\\uD83D\",\"bad\":\"\xff\"}"));
    EXPECT_EQ(exact(R"({"s":"x\ud83dy\ude00"})"), "x\xed\xa0\xbdy\xed\xb8\x80");
    EXPECT_EQ(exact(R"({"s":"\ud83d\ude00"})"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(exact(R"({"s":"a\u0041\n\"\\\/"})"), "aA\n\"\\/");
    EXPECT_EQ(exact("{\"s\":\"caf\xe9\",\"t\":\"\\ud83d\"}"), "caf\xef\xbf\xbd") << "bytes: as a browser decodes them";
    EXPECT_EQ(exact(R"({"s":"a","t":"\ud83d"})"), "a");

    JsonParser parser;
    EXPECT_TRUE(parser.parseObject(
        "{\"a\":\"\xff\",\"id\":\"\\ud83d\",\"n\":1e400,\"m\":123456789012345678901}", [](JsonObject object) {
            EXPECT_EQ(object["id"]->rawJson(), std::string_view(R"("\ud83d")"));
            EXPECT_EQ(object["n"]->rawJson(), std::string_view("1e400"));
            EXPECT_EQ(object["m"]->rawJson(), std::string_view("123456789012345678901"));
            EXPECT_EQ(object["a"]->rawJson(), std::string_view("\"\xff\""));
            std::string out;
            EXPECT_FALSE(object["m"]->appendExactString(out));
            EXPECT_EQ(out, "");
        }));
}

TEST(JsonText, NumbersAreWrittenAsJavaScriptWritesThem)
{
    // String(JSON.parse(text)), as node gives it.
    const std::pair<const char*, const char*> cases[] = {
        { "12", "12" },
        { "12.0", "12" },
        { "1.2e1", "12" },
        { "1e2", "100" },
        { "-0", "0" },
        { "0.1", "0.1" },
        { "-12.5e3", "-12500" },
        { "1e20", "100000000000000000000" },
        { "1e21", "1e+21" },
        { "123456789012345678901234", "1.2345678901234569e+23" },
        { "12345678901234567890", "12345678901234567000" },
        { "9007199254740993", "9007199254740992" },
        { "0.000001", "0.000001" },
        { "1e-7", "1e-7" },
        { "-1e-7", "-1e-7" },
        { "123e-20", "1.23e-18" },
        { "5e-324", "5e-324" },
        { "1e-400", "0" },
        { "1.7976931348623157e308", "1.7976931348623157e+308" },
        { "1e400", "Infinity" },
        { "-1e400", "-Infinity" },
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(JsonText::javascriptNumber(JsonText::numberValue(text)), written) << text;
}

// Whether JSON.parse reads the text, and how deep it is nested: the classes
// a lenient parser takes (numbers cut short, raw control characters) are
// refused, and depth is judged at any depth without recursion.
TEST(JsonText, DepthIsGivenExactlyForTextsJsonParseReads)
{
    const std::pair<std::string, std::optional<size_t>> cases[] = {
        { "0", 0 },
        { " \t\r\n-0.5e+3 ", 0 },
        { R"("a\u00e9\ud800\/")", 0 },
        { "\"\xff\xfe\"", 0 }, // bytes past ASCII inside a string
        { "[]", 1 },
        { R"({"a":[1,{"b":[]}],"c":{}})", 4 },
        { "[[],[[]],[]]", 3 },
        { "1.", std::nullopt },
        { ".5", std::nullopt },
        { "01", std::nullopt },
        { "-", std::nullopt },
        { "1e", std::nullopt },
        { "1e+", std::nullopt },
        { "-01", std::nullopt },
        { "1.e5", std::nullopt },
        { "+1", std::nullopt },
        { "\"a\x01\"", std::nullopt },
        { "\"\t\"", std::nullopt },
        { std::string("\"\0\"", 3), std::nullopt },
        { R"("\u00")", std::nullopt },
        { R"("\x")", std::nullopt },
        { R"("a)", std::nullopt },
        { "", std::nullopt },
        { " ", std::nullopt },
        { "[1,]", std::nullopt },
        { R"({"a":1,})", std::nullopt },
        { R"({"a" 1})", std::nullopt },
        { R"({1:1})", std::nullopt },
        { "[1 2]", std::nullopt },
        { "[1}", std::nullopt },
        { "{]", std::nullopt },
        { "[]]", std::nullopt },
        { "[] []", std::nullopt },
        { "tru", std::nullopt },
        { "nulls", std::nullopt },
        { "\f1", std::nullopt }, // form feed is no JSON space
        { "\xef\xbb\xbf{}", std::nullopt }, // nor is a byte order mark
        { "\xc3\xa9", std::nullopt },
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(JsonText::jsonDepth(text), depth) << text;

    const size_t levels = 1000000;
    const std::string deep = std::string(levels, '[') + std::string(levels, ']');
    EXPECT_EQ(JsonText::jsonDepth(deep), levels);
    EXPECT_EQ(JsonText::jsonDepth(deep.substr(1)), std::nullopt);
    EXPECT_EQ(JsonText::jsonDepth(std::string(levels, '{')), std::nullopt);
}

TEST(JsonText, TextsAreWrittenAgainAsJsonStringifyWritesThem)
{
    // JSON.stringify(JSON.parse(text)), as node gives it.
    const std::pair<std::string, std::string> cases[] = {
        { R"({"b":1,"2":2,"a":3,"1":4,"b":5})", R"({"1":4,"2":2,"b":5,"a":3})" },
        { R"({"4294967295":1,"4294967294":2,"01":3,"-1":4,"0":5})",
            R"({"0":5,"4294967294":2,"4294967295":1,"01":3,"-1":4})" },
        { R"({"\u0061":1,"a":2})", R"({"a":2})" },
        { "[1.50, -0, 1e400, -1E+999, 1e-400, 12345678901234567890, 0.1]",
            "[1.5,0,null,null,0,12345678901234567000,0.1]" },
        { R"("\ud800\u0000\u001f\u007f\/\"\\\b\f\n\r\t")", "\"\\ud800\\u0000\\u001f\x7f/\\\"\\\\\\b\\f\\n\\r\\t\"" },
        { R"("\ud83d\ude00 \ude00\ud83d \u2028")", "\"\xf0\x9f\x98\x80 \\ude00\\ud83d \xe2\x80\xa8\"" },
        { " [ { } , [ ] , true , false , null ] ", "[{},[],true,false,null]" },
        { R"({"a":{"a":[{"x":1,"x":{"y":2}}]},"a":[]})", R"({"a":[]})" },
        // TextDecoder's reading of bytes that are not UTF-8: one U+FFFD for
        // each longest valid beginning.
        { "\"a\xc0\x80\xed\xa0\x80\xe0\x80\xf0\x90\x80\x41\x80\xff\"",
            "\"a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
            "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
            "A\xef\xbf\xbd\xef\xbf\xbd\"" },
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(JsonText::javascriptJson(text), written) << text;

    // Any depth, without recursion.
    const size_t levels = 1000000;
    const std::string deep = std::string(levels, '[') + std::string(levels, ']');
    EXPECT_EQ(JsonText::javascriptJson(deep), deep);
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += R"({"k" : )";
    objects += "1" + std::string(100000, '}');
    std::string compactObjects;
    for (int i = 0; i < 100000; ++i)
        compactObjects += R"({"k":)";
    compactObjects += "1" + std::string(100000, '}');
    EXPECT_EQ(JsonText::javascriptJson(objects), compactObjects);
}

namespace {

// A file holding the text, open for reading, for the life of the object.
class TextFile {
public:
    explicit TextFile(const std::string& text)
    {
        const QString path = dir_.path() + "/doc.json";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        file.close();
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    }
    ~TextFile() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    QTemporaryDir dir_;
    int fd_ = -1;
};

// Every token of the document: whether the stream reached its end, and the
// tokens written out, keys and strings with their text.
std::pair<bool, std::string> streamed(const std::string& text)
{
    const TextFile file(text);
    JsonStream json(file.fd());
    std::string out;
    for (;;) {
        const JsonStream::Token token = json.next();
        switch (token) {
        case JsonStream::Token::end:
            return { true, out };
        case JsonStream::Token::error:
            return { false, out };
        case JsonStream::Token::key:
        case JsonStream::Token::string:
            out += (token == JsonStream::Token::key ? "k:" : "s:")
                + QString::fromStdString(std::string(json.text(1 << 20).value_or("?"))).toStdString() + " ";
            break;
        case JsonStream::Token::number: {
            const auto n = json.truncatedInteger();
            out += "n:" + (n ? std::to_string(*n) : std::string("none")) + " ";
            break;
        }
        default:
            out += std::to_string(int(token)) + " ";
            break;
        }
    }
}

bool parsed(const std::string& text)
{
    JsonParser parser;
    return parser.parseObject(text, [](JsonObject) {});
}

} // namespace

// The stream and the parser of one text hold a document to the same rules.
TEST(JsonStream, JudgesTextsAsTheParserDoes)
{
    std::vector<std::string> texts(std::begin(balancedButNotJson), std::end(balancedButNotJson));
    for (const LenientCase& c : lenientCases())
        texts.push_back(c.text);
    for (const char* text : { R"({"a":1})", "  {\"a\":1}\r\n", "{}", R"({"a":1}{"b":2})", R"({"a":{"b":1})",
             R"({"a":"x)", R"({"a":1} x)", "", " ", "{\"a\":\"\\u0000\"}", "{\"a\":[[],{},\"\",0,-0.0,1E+2]}" })
        texts.push_back(text);
    for (const int depth : { 1023, 1024, 1025 })
        texts.push_back("{\"a\":" + std::string(size_t(depth - 1), '[') + std::string(size_t(depth - 1), ']') + "}");
    for (const std::string& text : texts)
        EXPECT_EQ(streamed(text).first, parsed(text)) << text;
}

TEST(JsonStream, TokensTextsAndNumbers)
{
    const auto [whole, tokens] = streamed(R"( {"a" : [1, -2.9e1, 1e400, 99999999999999999999, "x\u00e9\ud83d\ude00\n",)"
                                          R"( true, null, {}], "b\u0041": "\ud83d", "c": 0.5} )");
    EXPECT_TRUE(whole);
    EXPECT_EQ(tokens, "0 k:a 2 n:1 n:-29 n:none n:none s:x\u00e9\U0001F600\n 7 8 0 1 3 k:bA s:\uFFFD k:c n:0 1 ");
    // Bytes that are not UTF-8 are handed on, for the caller's decoding to replace.
    EXPECT_EQ(streamed("{\"s\":\"caf\xe9\"}").second, "0 k:s s:caf\uFFFD 1 ");
}

// Each token may be cut by the end of the stream's buffer anywhere in it.
TEST(JsonStream, TokensAcrossTheBufferEnd)
{
    const std::string tail = R"(","k":"a\"\\\ud83d\ude00\u00e9é","n":-12345.678e2,"t":true})";
    const std::string expected = "0 k:p s:… k:k s:a\"\\\U0001F600\u00e9\u00e9 k:n n:-1234567 k:t 7 1 ";
    for (size_t shift = 0; shift < tail.size(); ++shift) {
        const std::string pad(JsonStream::bufferBytes - 8 - shift, 'x');
        auto [whole, tokens] = streamed("{\"p\":\"" + pad + tail);
        EXPECT_TRUE(whole) << shift;
        tokens.replace(tokens.find(pad), pad.size(), "…");
        EXPECT_EQ(tokens, expected) << shift;
    }
}

TEST(JsonStream, TextsPastTheirLimitAndSkippedValues)
{
    const TextFile file(R"({"long":"abcdef","skip":{"x":[1,{"y":"z"}],"w":2},"after":"ok"})");
    JsonStream json(file.fd());
    ASSERT_EQ(json.next(), JsonStream::Token::objectStart);
    ASSERT_EQ(json.next(), JsonStream::Token::key);
    ASSERT_EQ(json.next(), JsonStream::Token::string);
    EXPECT_EQ(json.text(5), std::nullopt) << "longer than asked: none, and read past";
    ASSERT_EQ(json.next(), JsonStream::Token::key);
    EXPECT_EQ(json.text(4), std::string_view("skip"));
    EXPECT_EQ(json.text(4), std::nullopt) << "read once";
    EXPECT_EQ(json.skip(json.next()), JsonStream::Token::objectEnd);
    EXPECT_EQ(json.depth(), 1u);
    ASSERT_EQ(json.next(), JsonStream::Token::key);
    ASSERT_EQ(json.next(), JsonStream::Token::string);
    EXPECT_EQ(json.text(2), std::string_view("ok"));
    EXPECT_EQ(json.next(), JsonStream::Token::objectEnd);
    EXPECT_EQ(json.next(), JsonStream::Token::end);

    // A descriptor that cannot be read is no document.
    QTemporaryDir dir;
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    JsonStream unreadable(folder);
    EXPECT_EQ(unreadable.next(), JsonStream::Token::error);
    ::close(folder);
}

// A file that grows while it streams past: with the size it had when the
// read began as the limit, the document ends there; what a writer appends
// between two reads is left alone, and the bytes up to the limit are still
// judged whole.
TEST(JsonStream, ALimitEndsTheDocumentWhereTheFileEndedAtTheStart)
{
    struct Case {
        const char* name;
        std::string start;
        std::string appended;
        JsonStream::Token last;
    };
    const Case cases[] = {
        { "a second document appended", R"({"a":[1,2]})", R"({"b":1})", JsonStream::Token::end },
        { "bytes that are no JSON appended", "{\"a\":[1,2]}\n", "x", JsonStream::Token::end },
        // The limit does not make a document whole that was not.
        { "a document cut short, completed later", R"({"a":[1,)", "2]}", JsonStream::Token::error },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/doc.json";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.start.data(), qint64(c.start.size()));
        file.flush();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        JsonStream json(fd, c.start.size());
        ASSERT_EQ(json.next(), JsonStream::Token::objectStart); // the first read took the whole file
        file.write(c.appended.data(), qint64(c.appended.size()));
        file.flush();
        JsonStream::Token token = JsonStream::Token::objectStart;
        while (token != JsonStream::Token::end && token != JsonStream::Token::error)
            token = json.next();
        EXPECT_EQ(token, c.last);
        ::close(fd);
    }
}
