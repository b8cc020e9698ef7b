/*
 * Drives LanguageDatabase against real files in a scratch folder, where mldb.xml lists the
 * languages by name and id and each language's translations sit in a file with its name. Open
 * reads the list, SetCurrentLanguage loads one translation file into the dictionary, and the
 * update and delete calls change the dictionary and write that file back. Language 0 is current
 * until another one is chosen. A call may return false and still have changed what is in memory,
 * so the tests check the return value, the state and the files separately.
 */
#include "LanguageFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(LanguageDatabase, WritesAndReadsBackItsFiles)
{
    LanguageFolder folder({{3, "German"}});
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    EXPECT_EQ(db.AddLanguage(L"Fran\u00e7ais"), 71);
    // A new language has no translation file yet: false, but switched.
    EXPECT_FALSE(db.SetCurrentLanguage(71));
    ASSERT_EQ(db.GetCurrentLanguage(), 71);
    // The text contains "]]>", which ends a CDATA section, as well as "<" and "&". It has to be
    // split or escaped on writing so that it reads back unchanged below.
    EXPECT_TRUE(db.DictUpdateString(L"Depth", L"Profondeur <cm> & ]]> fin"));
    EXPECT_TRUE(db.DictUpdateString(L"Gain", L"Gain"));

    const std::string mldb = folder.read("mldb.xml");
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test; a UTF-8 byte-order mark would move the declaration to offset 3.
    EXPECT_EQ(mldb.rfind("<?xml", 0), 0u) << "no byte-order mark";
    EXPECT_NE(mldb.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos) << mldb;
    EXPECT_NE(mldb.find("xsi:noNamespaceSchemaLocation=\"mldb.xsd\""), std::string::npos) << mldb;
    EXPECT_LT(mldb.find("<name>German</name>"), mldb.find("<id>3</id>"));
    // The literal is split because a hex escape takes as many hex digits as follow: joined up, the
    // "a" of "ais" would become part of \xa7.
    EXPECT_LT(mldb.find("<id>3</id>"), mldb.find("<name>Fran\xc3\xa7" "ais</name>"));
    EXPECT_LT(mldb.find("<name>Fran\xc3\xa7" "ais</name>"), mldb.find("<id>71</id>"));

    const std::string dictionary = folder.read("Fran\xc3\xa7" "ais.xml");
    EXPECT_EQ(dictionary.rfind("<?xml", 0), 0u);
    EXPECT_NE(dictionary.find("xsi:noNamespaceSchemaLocation=\"translations.xsd\""), std::string::npos);
    EXPECT_NE(dictionary.find("<english><![CDATA[Depth]]></english>"), std::string::npos) << dictionary;
    EXPECT_LT(dictionary.find("Depth"), dictionary.find("Gain"));

    // A second database has nothing but the files to go by, so whatever it returns was really
    // written.
    LanguageDatabase again;
    ASSERT_TRUE(again.Open(folder.folder()));
    EXPECT_EQ(again.GetLanguages(), (std::map<int, CString>{{3, L"German"}, {71, L"Fran\u00e7ais"}}));
    ASSERT_TRUE(again.SetCurrentLanguage(71));
    EXPECT_EQ(again.DictFindString(L"Depth"), L"Profondeur <cm> & ]]> fin");
    EXPECT_EQ(again.DictFindString(L"Gain"), L"Gain");
}

TEST(LanguageDatabase, OpenNeedsListedLanguages)
{
    LanguageFolder empty({});
    LanguageDatabase db;
    EXPECT_FALSE(db.Open(empty.folder()));
    EXPECT_FALSE(db.Open(L"/nonexistent/folder/"));

    // Any root child counts; a missing id reads -1, a later equal id wins.
    LanguageFolder odd({});
    odd.root.write("mldb.xml", "<languages><lang><name>A</name></lang><x><name>B</name><id>4</id></x>"
                               "<y><name>C</name><id>4</id></y></languages>");
    // The two failed calls above leave the object usable, and a later Open on a valid folder
    // succeeds.
    ASSERT_TRUE(db.Open(odd.folder()));
    EXPECT_EQ(db.GetLanguages(), (std::map<int, CString>{{-1, L"A"}, {4, L"C"}}));
    EXPECT_EQ(db.GetLanguageName(4), L"C");
    // An unknown id gives an empty name, not an error.
    EXPECT_EQ(db.GetLanguageName(9), L"");
    db.Close();
    EXPECT_TRUE(db.GetLanguages().empty());
}

TEST(LanguageDatabase, AddLanguageTakesTheSmallestFreeIdFrom71)
{
    struct Case {
        std::initializer_list<std::pair<int, const char*>> languages;
        const wchar_t* name;
        int expected;
    };
    // In order: the gap between 71 and 73 is filled, ids below 71 play no part, and with no gap
    // the next id after 72 is taken. A name already listed and an empty name are both refused with
    // -1.
    const Case cases[] = {
        {{{71, "A"}, {73, "C"}}, L"B", 72},
        {{{3, "A"}, {40, "C"}}, L"B", 71},
        {{{71, "A"}, {72, "B"}}, L"C", 73},
        {{{71, "A"}}, L"A", -1},
        {{{71, "A"}}, L"", -1},
    };
    for (const Case& c : cases) {
        LanguageFolder folder(c.languages);
        LanguageDatabase db;
        ASSERT_TRUE(db.Open(folder.folder()));
        // A refused name must leave the list file exactly as it was, so its text is kept for
        // comparison.
        const std::string before = folder.read("mldb.xml");
        EXPECT_EQ(db.AddLanguage(c.name), c.expected) << CString(c.name).str().size();
        if (c.expected < 0)
            EXPECT_EQ(folder.read("mldb.xml"), before);
        else
            EXPECT_NE(folder.read("mldb.xml").find("<id>" + std::to_string(c.expected) + "</id>"), std::string::npos);
        EXPECT_FALSE(folder.exists("B.xml")) << "no translation file is made";
    }
}

TEST(LanguageDatabase, FailedListWritesLeaveTheListAsItWas)
{
    LanguageFolder folder({{71, "Dansk"}});
    folder.translations("Dansk", {{"Depth", "Dybde"}});
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    // mldb.xml as a folder cannot be replaced by a file.
    std::filesystem::remove(folder.root.path() / "mldb.xml");
    std::filesystem::create_directory(folder.root.path() / "mldb.xml");
    EXPECT_EQ(db.AddLanguage(L"Svenska"), -1);
    // The list has to be written before the translation file is removed. The other way round, this
    // failed write would leave Dansk listed with its translations gone.
    EXPECT_FALSE(db.DeleteLanguage(L"Dansk"));
    EXPECT_EQ(db.GetLanguages(), (std::map<int, CString>{{71, L"Dansk"}}));
    EXPECT_TRUE(folder.exists("Dansk.xml"));
}

TEST(LanguageDatabase, DeleteLanguageRemovesItsFileAndKeepsTheDictionary)
{
    LanguageFolder folder({{71, "Dansk"}, {72, "Norsk"}});
    folder.translations("Dansk", {{"Depth", "Dybde"}});
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    ASSERT_TRUE(db.SetCurrentLanguage(71));
    // Names are matched by exact case, so "dansk" finds nothing to delete.
    EXPECT_FALSE(db.DeleteLanguage(L"dansk"));
    EXPECT_TRUE(db.DeleteLanguage(L"Dansk"));
    EXPECT_TRUE(db.DeleteLanguage(L"Norsk")) << "a missing translation file does not matter";
    EXPECT_FALSE(folder.exists("Dansk.xml"));
    EXPECT_EQ(folder.read("mldb.xml").find("<language>"), std::string::npos);
    // Deleting the current language removes it from the list and the disk only; its id and the
    // loaded dictionary stay in use until another language is set.
    EXPECT_EQ(db.GetCurrentLanguage(), 71);
    EXPECT_EQ(db.DictFindString(L"Depth"), L"Dybde");
}

TEST(LanguageDatabase, SetCurrentLanguageSwitchesDictionaries)
{
    // The three languages stand for a readable file, no file at all, and XML that is never closed.
    LanguageFolder folder({{71, "Dansk"}, {72, "Norsk"}, {73, "Broken"}});
    folder.translations("Dansk", {{"Depth", "Dybde"}, {"Gain", "First"}, {"Gain", "Forsterkning"}});
    folder.root.write("Broken.xml", "<translations>");
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    EXPECT_TRUE(db.SetCurrentLanguage(0)) << "the current language loads nothing";
    ASSERT_TRUE(db.SetCurrentLanguage(71));
    EXPECT_EQ(db.DictFindString(L"Gain"), L"Forsterkning") << "a later duplicate replaces the earlier";

    // The file is emptied on purpose: if the next call read it again, "Depth" would be gone from
    // the dictionary.
    folder.translations("Dansk", {});
    EXPECT_TRUE(db.SetCurrentLanguage(71));
    EXPECT_EQ(db.DictFindString(L"Depth"), L"Dybde") << "the same id reloads nothing";

    // An id that isn't listed is refused before anything changes, so language 71 and its
    // dictionary stay.
    EXPECT_FALSE(db.SetCurrentLanguage(99));
    EXPECT_EQ(db.GetCurrentLanguage(), 71);
    EXPECT_EQ(db.DictFindString(L"Depth"), L"Dybde");

    // Here false means something else than for 99: the language is listed, so the switch happens,
    // but there is nothing to load. Only GetCurrentLanguage tells the two cases apart.
    EXPECT_FALSE(db.SetCurrentLanguage(72)) << "a missing file leaves an empty dictionary";
    EXPECT_EQ(db.DictFindString(L"Depth"), L"");
    EXPECT_FALSE(db.SetCurrentLanguage(73));
    EXPECT_EQ(db.GetCurrentLanguage(), 73);
    EXPECT_EQ(db.DictFindString(L"Depth"), L"");
}

TEST(LanguageDatabase, NamesThatLeaveTheFolderAreRefused)
{
    // The languages folder is lang/; a file beside it must stay out of reach.
    ScratchFolder root;
    root.write("lang/mldb.xml", "<languages><language><name>../evil</name><id>71</id></language>"
                                "<language><name>a\\b</name><id>72</id></language>"
                                "<language><name>..</name><id>73</id></language>"
                                "<language><name>Dansk</name><id>74</id></language></languages>");
    const std::string evil = "<translations><translation><english>Depth</english><foreign>Evil</foreign>"
                             "</translation></translations>";
    root.write("evil.xml", evil);
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(CString(root.wide(L"/lang/"))));
    // A language's name becomes a file name, so entries with a slash, a backslash or ".." are
    // dropped while the list is read, and only Dansk is left.
    EXPECT_EQ(db.GetLanguages(), (std::map<int, CString>{{74, L"Dansk"}}));
    EXPECT_FALSE(db.SetCurrentLanguage(71));
    EXPECT_EQ(db.GetCurrentLanguage(), 0);
    EXPECT_EQ(db.DictFindString(L"Depth"), L"");
    // New names follow the same rule as names from the list, with "." and the empty name refused
    // as well.
    for (const wchar_t* name : {L"../evil", L"x/y", L"x\\y", L".", L"..", L""})
        EXPECT_EQ(db.AddLanguage(name), -1) << name;
    EXPECT_FALSE(db.DeleteLanguage(L"../evil"));
    // Neither the switch nor the delete may have touched the file beside the languages folder.
    EXPECT_EQ(readFileBytes(root.path() / "evil.xml"), evil);
    // Letters outside ASCII are allowed. Id 71 is free because the entry that claimed it was
    // dropped on opening.
    EXPECT_EQ(db.AddLanguage(L"M\u00fcller"), 71);
}

TEST(LanguageDatabase, DictionaryLookupsAndEdits)
{
    LanguageFolder folder({{71, "Dansk"}});
    folder.translations("Dansk", {{"Depth", "Dybde"}});
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));

    // Language 0 is not listed: the entry is set, the file is not written.
    EXPECT_FALSE(db.DictUpdateString(L"Zoom", L"Zoomen"));
    EXPECT_EQ(db.DictFindString(L"Zoom"), L"Zoomen");
    // Language 0 has no name, so a file written for it would be called just ".xml".
    EXPECT_FALSE(folder.exists(".xml"));

    ASSERT_TRUE(db.SetCurrentLanguage(71));
    const wchar_t* missing = L"Freeze";
    // This compares pointers, not text: for a missing entry DictTranslate hands back the caller's
    // own pointer, which is valid only as long as the caller's string.
    EXPECT_EQ(db.DictTranslate(missing), missing);
    EXPECT_STREQ(db.DictTranslate(L"Depth"), L"Dybde");
    EXPECT_EQ(db.DictFindString(L""), L"");
    // Lookup keys are case-sensitive, so "depth" doesn't find "Depth".
    EXPECT_EQ(db.DictFindString(L"depth"), L"");

    const std::string before = folder.read("Dansk.xml");
    // Deleting an entry that isn't there returns false and leaves the file as it was.
    EXPECT_FALSE(db.DictDeleteString(L"Freeze"));
    EXPECT_EQ(folder.read("Dansk.xml"), before);
    EXPECT_TRUE(db.DictDeleteString(L"Depth"));
    EXPECT_EQ(folder.read("Dansk.xml").find("Depth"), std::string::npos);

    EXPECT_TRUE(db.DictUpdateString(L"b", L"2"));
    EXPECT_TRUE(db.DictUpdateString(L"a", L"1"));
    std::wstring visited;
    // Entries are visited in key order: "b" was added first, yet "a" comes first. "Zoom", set
    // under language 0, is absent because switching to 71 replaced the dictionary.
    db.ForEachTranslation([&](const CString& english, const CString& foreign) {
        visited += english.str() + L"=" + foreign.str() + L";";
    });
    EXPECT_EQ(visited, L"a=1;b=2;");
}

// Turns the Chinese-only rule on through the virtual hook, so it can be tested in any build.
class ChineseOnlyDatabase : public LanguageDatabase {
protected:
    bool chineseOnlyBuild() const override { return true; }
};

TEST(LanguageDatabase, ChineseOnlyBuildOffersChineseAlone)
{
    LanguageFolder folder({{5, "Deutsch"}, {36, "Chinese"}});
    folder.translations("Chinese", {{"Depth", "\xe6\xb7\xb1\xe5\xba\xa6"}});
    ChineseOnlyDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    EXPECT_EQ(db.GetLanguages(), (std::map<int, CString>{{36, L"Chinese"}}));
    // Id 5 isn't offered, so it is treated as 0. That equals the current language, and the call
    // returns true without loading anything.
    EXPECT_TRUE(db.SetCurrentLanguage(5)) << "acts as language 0, already current";
    EXPECT_EQ(db.GetCurrentLanguage(), 0);
    ASSERT_TRUE(db.SetCurrentLanguage(36));
    EXPECT_EQ(db.DictFindString(L"Depth"), L"\u6df1\u5ea6");
    // The same call now fails: the current language is 36, so 0 has to be looked up in the list
    // and isn't found there. The current language stays at 36.
    EXPECT_FALSE(db.SetCurrentLanguage(5)) << "language 0 is not listed";
    EXPECT_EQ(db.GetCurrentLanguage(), 36);
}

} // namespace
