#include "foundation/KvzTString.h"

#include "platform/CapturedStdout.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace {

class StringTableTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        KvzTString::setTranslator(nullptr);
        KvzTString::unloadStringTable();
    }

    std::wstring file(const std::string& bytes) { return m_folder.write("strings.txt", bytes); }

    static std::map<std::string, std::wstring> entries()
    {
        std::vector<const TableEntry*> list;
        KvzTString::getTableEntries(list);
        std::map<std::string, std::wstring> out;
        std::string previous;
        for (const TableEntry* e : list) {
            EXPECT_TRUE(out.empty() || previous < e->key) << "not in key order: " << e->key;
            previous = e->key;
            out.emplace(e->key, e->text);
        }
        return out;
    }

    ScratchFolder m_folder;
};

const wchar_t* shout(const wchar_t* text)
{
    static thread_local std::wstring out;
    out = std::wstring(L">>") + text;
    return out.c_str();
}

} // namespace

TEST_F(StringTableTest, KeysValuesCommentsAndEscapes)
{
    ASSERT_TRUE(KvzTString::loadStringTable(file("; a comment=not an entry\n"
                                                 "a=1\n"
                                                 "b = two\n"
                                                 "c=x=y\n"
                                                 "d=first\\nsecond\n"
                                                 "\n"
                                                 "no equals sign here\n")));
    const std::map<std::string, std::wstring> expected = {
        {"a", L"1"}, {"b ", L" two"}, {"c", L"x=y"}, {"d", L"first\nsecond"}};
    EXPECT_EQ(entries(), expected);
    EXPECT_STREQ(KvzTString::get("b ", false), L" two");
}

TEST_F(StringTableTest, LessCommonLines)
{
    ASSERT_TRUE(KvzTString::loadStringTable(file(" ;x=1\n"        // not a comment: the blank comes first
                                                 "=empty key\n"
                                                 "empty value=\n"
                                                 "cr=one\\rtwo\\q\r\n" // CR LF reads as LF; \q stays
                                                 "lone=a\rb\n"
                                                 "k\\ney=v\n"
                                                 "latin=\xE9\x80\n"
                                                 "\xE9t\xE9=summer"))); // no final line feed
    const std::map<std::string, std::wstring> expected = {
        {" ;x", L"1"},          {"", L"empty key"},     {"empty value", L""},
        {"cr", L"one\rtwo\\q"}, {"lone", L"a\rb"},      {"k\ney", L"v"},
        {"latin", L"\u00E9\u0080"}, {"\xE9t\xE9", L"summer"}};
    EXPECT_EQ(entries(), expected);
}

TEST_F(StringTableTest, DuplicateKeyKeepsTheFirstValueAndFailsTheLoad)
{
    bool loaded = true;
    const std::string printed = capturedStdout([&] {
        loaded = KvzTString::loadStringTable(file("a=first\nb=2\na=second\nc=3\n"));
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(printed, "Duplicate stringtable entry detected: a\n");
    EXPECT_STREQ(KvzTString::get("a", false), L"first");
    EXPECT_STREQ(KvzTString::get("c", false), L"3"); // the rest is still read
}

TEST_F(StringTableTest, LoadingAMissingFileEmptiesTheTable)
{
    ASSERT_TRUE(KvzTString::loadStringTable(file("a=1\n")));
    EXPECT_FALSE(KvzTString::loadStringTable(m_folder.wide(L"/missing.txt")));
    EXPECT_TRUE(entries().empty());
}

TEST_F(StringTableTest, MissingKeyGetsAPlaceholderThatStays)
{
    ASSERT_TRUE(KvzTString::loadStringTable(file("a=1\n")));
    const wchar_t* first = KvzTString::get("k", false);
    EXPECT_STREQ(first, L"[!k!]");
    EXPECT_EQ(KvzTString::get("k", false), first);
    EXPECT_STREQ(KvzTString::get("caf\xE9", false), L"[!caf\u00E9!]");
    const auto all = entries();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at("k"), L"[!k!]");
}

TEST_F(StringTableTest, TranslatorIsUsedOnlyWhenAsked)
{
    ASSERT_TRUE(KvzTString::loadStringTable(file("hello=Hello\n")));
    EXPECT_STREQ(KvzTString::translate(L"x"), L"x");
    KvzTString::setTranslator(&shout);
    EXPECT_STREQ(KvzTString::get("hello", true), L">>Hello");
    EXPECT_STREQ(KvzTString::get("hello", false), L"Hello");
    EXPECT_STREQ(KvzTString::translate(L"x"), L">>x");
    KvzTString::setTranslator(nullptr);
    EXPECT_STREQ(KvzTString::get("hello", true), L"Hello");
}

TEST_F(StringTableTest, LongLinesArriveInPiecesOfTheirOwn)
{
    // 3000 characters: pieces of 1022, 1022 and 956 characters, each of
    // which holds an equals sign of its own.
    std::string line = "p1=" + std::string(1019, 'a') + "p2=" + std::string(1019, 'b') + "p3=";
    line += std::string(3000 - line.size(), 'c');
    ASSERT_EQ(line.size(), 3000u);
    ASSERT_TRUE(KvzTString::loadStringTable(file(line + "\nafter=1\n")));
    const std::map<std::string, std::wstring> expected = {{"p1", std::wstring(1019, L'a')},
                                                           {"p2", std::wstring(1019, L'b')},
                                                           {"p3", std::wstring(3000 - 2 * 1022 - 3, L'c')},
                                                           {"after", L"1"}};
    EXPECT_EQ(entries(), expected);
}

TEST_F(StringTableTest, ConcurrentLookUpsOfMissingKeys)
{
    ASSERT_TRUE(KvzTString::loadStringTable(file("shared=yes\n")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = "key" + std::to_string(i % 50);
                const std::wstring expected = L"[!key" + std::to_wstring(i % 50) + L"!]";
                EXPECT_EQ(std::wstring(KvzTString::get(key.c_str(), false)), expected) << t;
                EXPECT_STREQ(KvzTString::get("shared", false), L"yes");
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(entries().size(), 51u);
}
