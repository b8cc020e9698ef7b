#include "utility/Json.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace kvz::json;

namespace {

template <typename T>
bool holds(const boost::optional<Value>& value, const T& expected)
{
    const T* held = value ? boost::get<T>(&*value) : nullptr;
    return held && *held == expected;
}

// Position of a parseNext result as an index into the text.
std::pair<boost::optional<Value>, int> next(const QString& text)
{
    const auto result = parseNext(text.constData(), text.constData() + text.size());
    return {result.first, static_cast<int>(result.second - text.constData())};
}

Value object(std::initializer_list<std::pair<const QString, Value>> members)
{
    return Object(members);
}

} // namespace

TEST(JsonRead, EmptyOrBlankTextHoldsNoValue)
{
    for (const QString& text : {QString(), QStringLiteral("  \t\n"), QStringLiteral("\xFEFF" "1")})
        EXPECT_FALSE(parse(text));
    const auto [value, position] = next(QStringLiteral("   "));
    EXPECT_FALSE(value);
    EXPECT_EQ(position, 3);
}

TEST(JsonRead, TrailingJunkIsRefusedByParseButNotByParseNext)
{
    EXPECT_TRUE(holds(parse(QStringLiteral(" 42 ")), std::int64_t{42}));
    EXPECT_FALSE(parse(QStringLiteral("42 x")));
    const auto [value, position] = next(QStringLiteral("42 x"));
    EXPECT_TRUE(holds(value, std::int64_t{42}));
    EXPECT_EQ(position, 2);
}

TEST(JsonRead, Numbers)
{
    EXPECT_TRUE(holds(parse("1.0"), 1.0));
    EXPECT_TRUE(holds(parse("1e3"), 1000.0));
    EXPECT_TRUE(holds(parse("007"), std::int64_t{7}));
    EXPECT_TRUE(holds(parse("-12"), std::int64_t{-12}));
    EXPECT_TRUE(holds(parse("99999999999999999999"), 1e20));
    for (const char* bad : {"-", "1.5.2", "1e", "+1", ".5"})
        EXPECT_FALSE(parse(QString::fromLatin1(bad))) << bad;
    const auto [value, position] = next(QStringLiteral("1.5.2,"));
    EXPECT_FALSE(value);
    EXPECT_EQ(position, 5) << "a refused number stops at the end of its run";
}

TEST(JsonRead, Literals)
{
    EXPECT_TRUE(holds(parse("true"), true));
    EXPECT_TRUE(holds(parse("false"), false));
    EXPECT_TRUE(holds(parse("null"), Null{}));
    for (const char* bad : {"nul", "nullx", "True"})
    {
        EXPECT_FALSE(parse(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(next(QString::fromLatin1(bad)).second, 0) << bad;
    }
    EXPECT_TRUE(holds(parse("[null]"), Array{Value(Null{})}));
}

TEST(JsonRead, Strings)
{
    EXPECT_TRUE(holds(parse(QStringLiteral("\"x\\u0041y\"")), QStringLiteral("xAy")));
    EXPECT_TRUE(holds(parse(QStringLiteral("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"")), QStringLiteral("\"\\/\b\f\n\r\t")));
    EXPECT_TRUE(holds(parse(QStringLiteral("\"\\ud83d\\ude00\"")), QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_TRUE(holds(parse(QString::fromUtf8("\"ü\x7f\"")), QString::fromUtf8("ü\x7f")));

    struct Case
    {
        const char* text;
        int position;
    };
    for (const Case& c : {Case{"\"a\tb\"", 2}, Case{"\"a\nb\"", 2}, Case{"\"abc", 4}, Case{"\"ab\\", 4},
                          Case{"\"a\\qb\"", 3}, Case{"\"\\u12g4\"", 3}, Case{"\"\\u12\"", 3}})
    {
        const auto [value, position] = next(QString::fromLatin1(c.text));
        EXPECT_FALSE(value) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
    }
}

TEST(JsonRead, ArraysAndObjects)
{
    EXPECT_TRUE(holds(parse("[]"), Array{}));
    EXPECT_TRUE(holds(parse("[ ]"), Array{}));
    EXPECT_TRUE(holds(parse("{}"), Object{}));
    EXPECT_TRUE(holds(parse("{ }"), Object{}));
    EXPECT_TRUE(holds(parse("[1, \"a\", [true]]"),
                      Array{Value(std::int64_t{1}), Value(QStringLiteral("a")), Value(Array{Value(true)})}));
    // Duplicate keys keep the first value; members come out in key order.
    EXPECT_TRUE(holds(parse("{\"b\": 1, \"a\": 2, \"b\": 3}"),
                      Object{{QStringLiteral("a"), Value(std::int64_t{2})}, {QStringLiteral("b"), Value(std::int64_t{1})}}));

    struct Case
    {
        const char* text;
        int position;
    };
    for (const Case& c : {Case{"[1,]", 3}, Case{"[1 2]", 3}, Case{"[", 0}, Case{"[1", 2}, Case{"{", 0},
                          Case{"{\"a\" 1}", 5}, Case{"{a: 1}", 1}, Case{"{\"a\": 1 \"b\"}", 8}, Case{"{\"a\":", 5},
                          Case{"{\"a\": 1,}", 8}})
    {
        const auto [value, position] = next(QString::fromLatin1(c.text));
        EXPECT_FALSE(value) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
    }
}

TEST(JsonRead, ParseNextReadsValuesOneAfterAnother)
{
    const QString text = QStringLiteral("{\"a\": 1} [2] \"three\"");
    const QChar* position = text.constData();
    const QChar* last = position + text.size();
    int values = 0;
    for (;;)
    {
        auto [value, behind] = parseNext(position, last);
        if (!value)
        {
            EXPECT_EQ(behind, last);
            break;
        }
        ++values;
        position = behind;
    }
    EXPECT_EQ(values, 3);
}

TEST(JsonRead, NestingBeyondTheBoundFailsCleanly)
{
    const int depth = maxNestingDepth;
    EXPECT_TRUE(parse(QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'))));
    const QString tooDeep = QString(depth + 1, QLatin1Char('[')) + QString(depth + 1, QLatin1Char(']'));
    EXPECT_FALSE(parse(tooDeep));
    const QString hostile = QString(1000000, QLatin1Char('{'));
    EXPECT_FALSE(parse(hostile));
    EXPECT_FALSE(parse(QString(500000, QLatin1Char('['))));
}

TEST(JsonWrite, Scalars)
{
    EXPECT_EQ(toString(Value(Null{})), "null");
    EXPECT_EQ(toString(Value(true)), "true");
    EXPECT_EQ(toString(Value(std::int64_t{-9007199254740993})), "-9007199254740993");
    EXPECT_EQ(toString(Value(3.14159265)), "3.14159");
    EXPECT_EQ(toString(Value(2.0)), "2");
    EXPECT_EQ(toString(Value(std::numeric_limits<double>::infinity())), "null");
    EXPECT_EQ(toString(Value(QString::fromUtf8("a/\"\\\x1f\b\t\n\f\rü"))),
              QString::fromUtf8("\"a/\\\"\\\\\\u001f\\b\\t\\n\\f\\rü\""));
}

TEST(JsonWrite, CompactAndIndentedForms)
{
    const Value value = object({{QStringLiteral("a"), Value(std::int64_t{1})},
                                {QStringLiteral("b"), Value(Array{Value(true), Value(QStringLiteral("x"))})},
                                {QStringLiteral("c"), Value(Object{})}});
    EXPECT_EQ(toString(value), "{\"a\": 1, \"b\": [true, \"x\"], \"c\": {}}");
    EXPECT_EQ(toString(value, 2), "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    \"x\"\n  ],\n  \"c\": {}\n}");
    EXPECT_EQ(toString(value, 2, QStringLiteral("--")),
              "{\n--  \"a\": 1,\n--  \"b\": [\n--    true,\n--    \"x\"\n--  ],\n--  \"c\": {}\n--}");
    EXPECT_EQ(toString(Value(Array{}), 4), "[]");
    EXPECT_EQ(toString(Value(Array{Value(std::int64_t{5})}), 4), "[\n    5\n]");
    EXPECT_EQ(toString(Value(Array{Value(std::int64_t{5})}), 0), "[\n5\n]");
}

TEST(JsonWrite, ReadingBackGivesTheSameTree)
{
    const Value value = object({{QStringLiteral("text"), Value(QString::fromUtf8("line\nnext \x01 ü"))},
                                {QStringLiteral("list"), Value(Array{Value(Null{}), Value(false), Value(1.5)})},
                                {QStringLiteral("n"), Value(std::int64_t{-3})}});
    EXPECT_TRUE(holds(parse(toString(value)), boost::get<Object>(value)));
    EXPECT_TRUE(holds(parse(toString(value, 3)), boost::get<Object>(value)));
    EXPECT_TRUE(holds(parse(toString(Value(2.0))), std::int64_t{2}));
}
