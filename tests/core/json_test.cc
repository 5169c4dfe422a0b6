/*
 * Pins down the JSON reader, the writer and the value type by exact results. Reader tests compare
 * messages together with the byte at which a problem is noticed, and probe the size, depth and
 * count limits from both sides. Writer tests compare the whole compact text, with keys in byte
 * order, and read it back to check that nothing is lost. The remaining tests cover typed access,
 * equality, and copies and moves, including assignment of a value from a part of itself.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using korvel::Json;

namespace {

// Turns a refusal into its message; text that is wrongly read gives "accepted", which then shows
// up as a plain mismatch in the tables.
std::string parseError(std::string_view text) {
    try {
        Json::parse(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "accepted";
}

// Wraps the inner text in arrays: nested(2, "1") is [[1]], so the inner text starts at the byte
// equal to the depth.
std::string nested(int depth, std::string_view inner) {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

}  // namespace

// Offsets count bytes from 0. A repeated key is reported at the closing brace and not at the key:
// in {"a":1,"a":2} the second key starts at byte 7, the error is at 12. A syntax error within a
// later value therefore comes first, as in the case that fails at byte 14.
TEST(JsonReader, RefusesMalformedTextWithMessageAndOffset) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Text that starts no other kind of value is tried as a number, so "nul", a byte order mark
    // and a missing element all end in "Expected decimal digits". In "01" the 0 is a complete
    // number and the 1 is left over. Exponents too large or too small for a double are both
    // refused. The case with an embedded zero passes its length, 4, since the string would
    // otherwise end at that zero.
    const Case cases[] = {
        {"", "Expected decimal digits at byte 0"},
        {"  ", "Expected decimal digits at byte 2"},
        {"[", "Expected decimal digits at byte 1"},
        {"{", "Expected JSON string at byte 1"},
        {"\"abc", "Invalid character or incomplete string at byte 4"},
        {"{\"a\":1,\"a\":2}", "Duplicate JSON key at byte 12"},
        {"{\"a\":1,\"a\":[1,}]}", "Expected decimal digits at byte 14"},
        {"{\"b\":1,\"a\":2,\"b\":3}", "Duplicate JSON key at byte 18"},
        {"[1,]", "Expected decimal digits at byte 3"},
        {"{\"a\":1,}", "Expected JSON string at byte 7"},
        {"{\"a\" 1}", "Expected ':' at byte 5"},
        {"{\"a\":1 \"b\":2}", "Expected '}' at byte 7"},
        {"{\"a\":1", "Expected '}' at byte 6"},
        {"[1 2]", "Expected ']' at byte 3"},
        {"01", "Trailing JSON input at byte 1"},
        {"true false", "Trailing JSON input at byte 5"},
        {"nullx", "Trailing JSON input at byte 4"},
        {"nul", "Expected decimal digits at byte 0"},
        {"\xEF\xBB\xBF{}", "Expected decimal digits at byte 0"},
        {"+1", "Expected decimal digits at byte 0"},
        {".5", "Expected decimal digits at byte 0"},
        {"-", "Expected decimal digits at byte 1"},
        {"1.", "Expected decimal digits at byte 2"},
        {"1e+", "Expected decimal digits at byte 3"},
        {"NaN", "Expected decimal digits at byte 0"},
        {"Infinity", "Expected decimal digits at byte 0"},
        {"9223372036854775808", "Integer outside signed 64-bit range at byte 19"},
        {"-9223372036854775809", "Integer outside signed 64-bit range at byte 20"},
        {"1e400", "Invalid JSON number at byte 5"},
        {"1e-400", "Invalid JSON number at byte 6"},
        {"\"a\tb\"", "Invalid character or incomplete string at byte 2"},
        {"\"\\", "Incomplete JSON escape at byte 2"},
        {std::string("\"\\\0\"", 4), "Incomplete JSON escape at byte 2"},
        {"\"\\x\"", "Invalid JSON escape at byte 2"},
        {"\"\\u12x4\"", "Invalid Unicode escape at byte 3"},
        {"\"\\u1", "Truncated Unicode escape at byte 3"},
        {"\"\\uDE00\"", "Orphan low surrogate at byte 7"},
        {"\"\\uD83D\"", "Missing low surrogate at byte 7"},
        {"\"\\uD83D\\u0041\"", "Invalid low surrogate at byte 13"},
        {"{1:2}", "Expected JSON string at byte 1"},
        {"['a']", "Expected decimal digits at byte 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;
}

TEST(JsonReader, RefusesInvalidUtf8AndOversizedTextWithoutOffset) {
    const std::string size = "Expected UTF-8 JSON up to 16 MiB";
    // An overlong form, an encoded surrogate, a code point above U+10FFFF, a cut-off sequence and
    // a byte that never occurs in UTF-8. These share one message with the size limit, and it has
    // no offset.
    for (std::string bad : {"\"\xC0\x80\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "\xFF"}) {
        EXPECT_EQ(parseError(bad), size);
    }
    // 16777214 letters and two quotes make exactly 16 MiB, which is still read; the extra space
    // below goes one byte over, although it means nothing in JSON.
    std::string exact = "\"" + std::string(16777214, 'a') + "\"";
    EXPECT_EQ(Json::parse(exact).asString().size(), 16777214u);
    EXPECT_EQ(parseError(exact + " "), size);
    try {
        // One byte more than 128 MiB, the limit for frames.
        korvel::Json::parseFrame(std::string(134217729, ' '));
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Expected UTF-8 JSON frame up to 128 MiB");
    }
    // The same text that parse refused above: a frame has only the larger limit.
    EXPECT_EQ(korvel::Json::parseFrame(exact + " ").asString().size(), 16777214u);
}

TEST(JsonReader, EnforcesDepthAndValueLimits) {
    // A value may have at most 64 containers around it. With 65 brackets the 1 is too deep, yet 65
    // empty ones are fine, because the innermost array has only 64 around it. One more bracket
    // puts that array itself at byte 65, over the limit.
    EXPECT_NO_THROW(Json::parse(nested(64, "1")));
    EXPECT_EQ(parseError(nested(65, "1")), "JSON complexity limit at byte 65");
    EXPECT_NO_THROW(Json::parse(nested(65, "")));
    EXPECT_EQ(parseError(nested(66, "")), "JSON complexity limit at byte 65");

    std::string many = "[";
    // 499999 elements and the array around them make 500000 values, the most that are read. One
    // more is refused at its own first byte, just after the comma, hence the + 1 below.
    for (int i = 0; i < 499999; ++i) many += i ? ",0" : "0";
    EXPECT_NO_THROW(Json::parse(many + "]"));
    EXPECT_EQ(parseError(many + ",0]"), "JSON complexity limit at byte " + std::to_string(many.size() + 1));
}

TEST(JsonReader, ReadsValuesOfEveryKind) {
    EXPECT_EQ(Json::parse("9223372036854775807").asInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Json::parse("-9223372036854775808").asInt(), std::numeric_limits<std::int64_t>::min());
    // A minus sign alone leaves the number an integer, while an exponent makes it a floating-point
    // number even when it is whole, as 1e2 is.
    EXPECT_EQ(Json::parse("-0").kind(), Json::Kind::Int);
    EXPECT_EQ(Json::parse("1e2").kind(), Json::Kind::Number);
    EXPECT_EQ(Json::parse("1e2").asNumber(), 100.0);
    // The smallest positive double is still read; only numbers that would become zero, such as
    // 1e-400, are refused.
    EXPECT_EQ(Json::parse("4.9e-324").asNumber(), std::numeric_limits<double>::denorm_min());
    // The two escapes form one surrogate pair, and thus a single character of four UTF-8 bytes.
    EXPECT_EQ(Json::parse("\"\\uD83D\\uDE00\"").asString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Json::parse("\"\\u0000\"").asString(), std::string(1, '\0'));
    EXPECT_EQ(Json::parse("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00E9\"").asString(), "\"\\/\b\f\n\r\t\xC3\xA9");
    EXPECT_EQ(Json::parse(" \t\r\n{ \"a\" : [ true , false , null ] }\n").dump(), "{\"a\":[true,false,null]}");
}

TEST(JsonReader, FindsDuplicatesInLargeUnorderedObjects) {
    std::string text = "{";
    // The keys run from k40 down to k1, against their sorted order, so the check for duplicates
    // cannot rely on neighbours in the text.
    for (int i = 40; i > 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    Json ok = Json::parse(text + "\"k0\":0}");
    EXPECT_EQ(ok.asObject().size(), 41u);
    EXPECT_EQ(ok.asObject().begin()->first, "k0");
    std::string duplicate = text + "\"k17\":0";
    // The length of the text before the brace is the offset of that brace, where a repeated key is
    // reported.
    EXPECT_EQ(parseError(duplicate + "}"), "Duplicate JSON key at byte " + std::to_string(duplicate.size()));
}

TEST(JsonReader, ReadsLargeContainersWholeAndInKeyOrder) {
    // Thousands of members in no order, some holding arrays, inside and outside other containers.
    std::string members;
    for (int i = 0; i < 3000; ++i) {
        // 1237 and 3000 have no common factor, so each key from 0 to 2999 comes up exactly once,
        // in scattered order: 0, 1237, 2474, 711 and so on.
        const int key = (i * 1237) % 3000;
        members += (i ? ",\"" : "\"") + std::to_string(key) + "\":[" + std::to_string(key) + ",\"v\"]";
    }
    for (const std::string& text : {"{" + members + "}", "[[{" + members + "}],{" + members + "}]"}) {
        Json value = Json::parse(text);
        // In the second text the object is read twice; the later copy is checked, after the first
        // has been completed.
        const Json& object = value.kind() == Json::Kind::Object ? value : value.asArray()[1];
        ASSERT_EQ(object.asObject().size(), 3000u);
        std::string previous;
        for (const auto& [key, member] : object.asObject()) {
            // The order is that of text and not of numbers, so "10" comes before "2". The empty
            // start value is below any of the keys.
            EXPECT_LT(previous, key);
            EXPECT_EQ(member.asArray()[0].asInt(), std::stoll(key));
            previous = key;
        }
        EXPECT_EQ(Json::parse(value.dump()), value);
    }
    std::string elements;
    for (int i = 0; i < 5000; ++i) elements += (i ? "," : "") + std::to_string(i);
    Json array = Json::parse("[" + elements + "]");
    ASSERT_EQ(array.asArray().size(), 5000u);
    EXPECT_EQ(array.asArray()[4999].asInt(), 4999);

    // Key 2999 is already among the members, far from the end, so the repeat must be found across
    // the whole object.
    const std::string duplicate = "{" + members + ",\"2999\":null";
    EXPECT_EQ(parseError(duplicate + "}"), "Duplicate JSON key at byte " + std::to_string(duplicate.size()));
}

TEST(JsonWriter, WritesCompactCanonicalText) {
    struct Case {
        Json value;
        std::string text;
    };
    const Case cases[] = {
        {Json::parse("{\"b\":1,\"a\":[true,null]}"), "{\"a\":[true,null],\"b\":1}"},
        {Json("line\nfeed\x1f\"\\/\x7f\xff"), "\"line\\u000afeed\\u001f\\\"\\\\/\x7f\xff\""},
        {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Json(0.5), "0.5"},
        {Json(2.0), "2"},
        {Json(100.0), "100"},
        {Json(1234567.0), "1234567"},
        {Json(1000000.0), "1e+06"},
        {Json(0.001), "0.001"},
        {Json(0.0001), "1e-04"},
        {Json(1.5e-7), "1.5e-07"},
        {Json(10000.0), "10000"},
        {Json(100000.0), "1e+05"},
        {Json(-0.0), "-0"},
        {Json(5e-324), "5e-324"},
        {Json(1e300), "1e+300"},
        {Json(0.1), "0.1"},
        {Json(123.456), "123.456"},
        {Json(1.2345e-5), "1.2345e-05"},
        {Json(123456789012345680.0), "123456789012345680"},
        {Json(9223372036854775808.0), "9.223372036854776e+18"},
        {Json(-9223372036854775808.0), "-9.223372036854776e+18"},
        {Json(1.8446744073709552e19), "1.8446744073709552e+19"},
        {Json(Json::Object{{"z", Json()}, {"\xC3\xA9", 1}, {"a", Json::Array{}}, {"ab", Json::Object{}}}),
         "{\"a\":[],\"ab\":{},\"z\":null,\"\xC3\xA9\":1}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.dump(), c.text);
}

TEST(JsonWriter, LargeIntegralDoublesReadBackAsTheSameDocument) {
    for (double value : {9223372036854775808.0, -9223372036854775808.0, 1e19, 9.3e18, 4e18, -1e18}) {
        std::string text = Json(value).dump();
        Json back = Json::parse(text);
        // Text and number are compared, not the values themselves: a double written without an
        // exponent reads back as an integer, and the two kinds are never equal.
        EXPECT_EQ(back.dump(), text);
        EXPECT_EQ(back.asNumber(), value);
    }
}

TEST(JsonWriter, RefusesNonFiniteNumbers) {
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        std::string out;
        // The bad number sits inside an array, so the refusal has to come out of nested values
        // too.
        EXPECT_THROW(Json(Json::Array{Json(value)}).write(out), std::runtime_error);
        try {
            Json(value).dump();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot write non-finite JSON");
        }
    }
}

TEST(JsonWriter, RefusedWriteLeavesTheStringAsItWas) {
    Json nested = Json::parse("{\"a\":\"text\",\"b\":[1,{\"c\":null}]}");
    // The infinity comes last, so a good part of the text has been produced by the time the writer
    // meets it.
    nested.member("b").push(Json(std::numeric_limits<double>::infinity()));
    for (const Json& value : {Json(std::nan("")), nested}) {
        // write appends to the string it is given, so a refusal has to cut it back to its earlier
        // length, not empty it.
        std::string out = "kept [";
        EXPECT_THROW(value.write(out), std::runtime_error);
        EXPECT_EQ(out, "kept [");
    }
}

TEST(JsonAccess, TypedAccessorsAndTheirMessages) {
    // Gives the message of the failure as text, or "no error" if the action went through.
    auto message = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    };
    Json doc = Json::parse("{\"n\":null,\"i\":3,\"d\":1.5,\"s\":\"x\",\"b\":true,\"a\":[1]}");
    // The fallback is for a missing key only; a member that is present but null or of another kind
    // is an error.
    EXPECT_EQ(message([&] { doc.getInt("n", 5); }), "Expected integer");
    EXPECT_EQ(message([&] { doc.getInt("d", 5); }), "Expected integer");
    EXPECT_EQ(message([&] { doc.getBool("n", true); }), "Expected boolean");
    EXPECT_EQ(message([&] { doc.getString("i", ""); }), "Expected string");
    EXPECT_EQ(message([&] { Json::parse("{}").at("n"); }), "Missing JSON property 'n'");
    EXPECT_EQ(message([&] { doc.at("a").at("n"); }), "Expected object");
    EXPECT_EQ(message([&] { doc.at("s").asArray(); }), "Expected array");
    EXPECT_EQ(message([&] { doc.at("s").asNumber(); }), "Expected number");
    EXPECT_EQ(message([&] { doc.at("d").asInt(); }), "Expected integer");
    EXPECT_EQ(message([&] { doc.at("i").asBool(); }), "Expected boolean");
    EXPECT_EQ(message([&] { doc.at("i").member("x"); }), "Expected object");
    EXPECT_EQ(message([&] { doc.push(1); }), "Expected array");
    EXPECT_EQ(Json::parse("{}").getInt("n", 5), 5);
    // The getters with a fallback treat a value that is not an object as one without the key,
    // while at throws for it.
    EXPECT_EQ(Json::parse("[]").getInt("n", 5), 5);
    EXPECT_EQ(doc.getInt("i", 5), 3);
    EXPECT_EQ(doc.getString("s", "y"), "x");
    EXPECT_EQ(doc.getString("missing", "y"), "y");
    EXPECT_TRUE(doc.getBool("b", false));
    // An integer may be read as a number, but not the other way round, as 1.5 showed above.
    EXPECT_EQ(doc.at("i").asNumber(), 3.0);
    EXPECT_TRUE(doc.contains("n"));
    EXPECT_FALSE(doc.at("a").contains("n"));
    // The refused calls to member and push must have left the document as it was parsed.
    EXPECT_EQ(doc.dump(), "{\"a\":[1],\"b\":true,\"d\":1.5,\"i\":3,\"n\":null,\"s\":\"x\"}");

    Json built;
    // A null value turns into an object on member and into an array on push, so nested documents
    // can be built without naming their kinds first.
    built.member("z").push(Json(1));
    built.member("a") = Json("b");
    built.asObject().erase("a");
    EXPECT_EQ(built.dump(), "{\"z\":[1]}");
}

TEST(JsonValue, EqualityFollowsKindsAndPayloads) {
    EXPECT_NE(Json::parse("1"), Json::parse("1.0"));
    EXPECT_EQ(Json::parse("{\"a\":[1,{\"b\":null}]}"), Json::parse("{ \"a\" : [1, {\"b\": null}] }"));
    // Equal by the rules for doubles, although they are written differently, as 0 and -0; by the
    // same rules NaN does not equal itself.
    EXPECT_EQ(Json(0.0), Json(-0.0));
    EXPECT_NE(Json(std::nan("")), Json(std::nan("")));
    EXPECT_NE(Json::parse("{\"a\":1}"), Json::parse("{\"a\":1,\"b\":1}"));
    // The strings differ only after an embedded zero, so the comparison must go by length and not
    // stop at the zero.
    EXPECT_NE(Json(std::string("a\0b", 3)), Json(std::string("a\0c", 3)));
    EXPECT_EQ(Json(), Json(nullptr));
}

TEST(JsonValue, CopiesAndMovesAreIndependent) {
    Json original = Json::parse("{\"a\":[1,2,{\"b\":\"long string beyond any small buffer\"}]}");
    Json copy = original;
    // Changes an array inside the copy, which must not reach the original through shared storage.
    copy.member("a").push(Json(3));
    EXPECT_EQ(original.at("a").asArray().size(), 3u);
    Json moved = std::move(copy);
    EXPECT_EQ(moved.at("a").asArray().size(), 4u);
    Json holder = Json::parse("{\"inner\":{\"x\":1}}");
    // The source is part of the tree being replaced, so its content must be taken out before the
    // old value is destroyed.
    holder = std::move(holder.at("inner"));
    EXPECT_EQ(holder.dump(), "{\"x\":1}");
    // The same situation with a copy: the member has to survive until it has been copied.
    holder = holder.at("x");
    EXPECT_EQ(holder.dump(), "1");
}
