/*
 * Exercises the import and export of a language database through real workbooks, with Python
 * acting as the other program: it writes the .xls that is imported and prints the .xlsx that was
 * exported. Each test works in a LanguageFolder of its own, and the script, its output, the
 * workbooks and the translation files are found through it. A database has to open the folder
 * first, and it takes or gives translations only once a current language is set.
 */
#include "LanguageFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs a Python script with the folder as its argument and returns what it
// printed.
std::string python(const LanguageFolder& folder, const std::string& script)
{
    folder.root.write("script.py", script);
    // Debian's interpreter, which the workbook modules are installed for.
    const std::string command = "/usr/bin/python3 '" + (folder.root.path() / "script.py").string() + "' '" +
                                folder.root.path().string() + "' > '" + (folder.root.path() / "out.txt").string() +
                                "' 2>&1";
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value; a failed script therefore still returns its output. The command sends stderr to
    // out.txt too, so the message shows the Python traceback.
    EXPECT_EQ(std::system(command.c_str()), 0) << folder.read("out.txt");
    return folder.read("out.txt");
}

// Prints one line per sheet, in workbook order: the title, then the rows as nested lists. A cell
// without a value prints as None. The name book.xlsx is fixed here, so a test has to export to
// that name.
const char* const kDumpWorkbook = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1] + '/book.xlsx')
for sheet in book.worksheets:
    print(sheet.title, [[cell.value for cell in row] for row in sheet.iter_rows()])
)";

// The array is handed over as a unique_ptr, so the sheet list it is placed in owns it.
std::unique_ptr<CStringArray> texts(std::initializer_list<const wchar_t*> items)
{
    auto array = std::make_unique<CStringArray>();
    for (const wchar_t* item : items)
        array->Add(item);
    return array;
}

TEST(ExchangeWorkbook, ImportReadsAnExcel97Workbook)
{
    LanguageFolder folder({{71, "Dansk"}});
    // Depth is in the workbook too and must be replaced; Keep is not and must survive the import.
    folder.translations("Dansk", {{"Depth", "old"}, {"Keep", "Behold"}});
    python(folder, R"(
import sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
first = book.add_sheet('Main')
rows = [('Header', 'Row'), ('Depth', 'Dybde'), ('Gain', ''), ('', 'Tom'), (5, 'Fem'), ('Zoom', 3),
        ('Fr\u00e6s', '\u00c6ble')]
for r, (a, b) in enumerate(rows):
    first.write(r, 0, a)
    first.write(r, 1, b)
second = book.add_sheet('Menus')
second.write(0, 0, 'English')
second.write(0, 1, 'Translated')
second.write(2, 0, 'Freeze')
second.write(2, 1, 'Frys')
book.save(sys.argv[1] + '/book.xls')
)");
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    ASSERT_TRUE(db.SetCurrentLanguage(71));
    ASSERT_TRUE(db.Import(folder.root.wide(L"/book.xls").c_str()));

    std::wstring entries;
    db.ForEachTranslation([&](const CString& english, const CString& foreign) {
        entries += english.str() + L"=" + foreign.str() + L";";
    });
    EXPECT_EQ(entries, L"Depth=Dybde;Freeze=Frys;Fr\u00e6s=\u00c6ble;Keep=Behold;");
    // A second database knows only what is on disk, so finding Freeze here proves the import wrote
    // it.
    LanguageDatabase reread;
    ASSERT_TRUE(reread.Open(folder.folder()));
    reread.SetCurrentLanguage(71);
    EXPECT_EQ(reread.DictFindString(L"Freeze"), L"Frys") << "the translation file is saved";
}

TEST(ExchangeWorkbook, ExportWritesOneSheetPerTableAndKeepsEarlierSheets)
{
    LanguageFolder folder({{71, "Dansk"}});
    folder.translations("Dansk", {{"Depth", "Dybde"}, {"Gain", "Gain"}});
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    const std::wstring path = folder.root.wide(L"/book.xlsx");

    // Exported first, so that the next export to the same path meets a sheet it has to keep.
    LanguageDatabase::Sheets base;
    base.emplace_back(L"Base", texts({L"Depth"}));
    ASSERT_TRUE(db.Export(path.c_str(), base)) << "language 0 writes no translations";

    ASSERT_TRUE(db.SetCurrentLanguage(71));
    LanguageDatabase::Sheets sheets;
    sheets.emplace_back(L"Main", texts({L"Depth", L"Gain", L"Freeze"}));
    sheets.emplace_back(L"Bad]", texts({L"Depth"}));
    sheets.emplace_back(L"Empty", texts({}));
    ASSERT_TRUE(db.Export(path.c_str(), sheets));

    // Gain, translated by its own English text, gets an empty cell just like the untranslated
    // Freeze. The sheet named "Bad]", a name Excel does not allow, is left out without failing the
    // export, while a table without texts still gets its headings.
    EXPECT_EQ(python(folder, kDumpWorkbook),
              "Base [['English', 'Translated'], ['Depth', None]]\n"
              "Main [['English', 'Translated'], ['Depth', 'Dybde'], ['Gain', None], ['Freeze', None]]\n"
              "Empty [['English', 'Translated']]\n");

    // What was exported comes back in: another language takes the texts.
    ASSERT_EQ(db.AddLanguage(L"Norsk"), 72);
    db.SetCurrentLanguage(72);
    ASSERT_TRUE(db.Import(path.c_str()));
    // Depth stands in two sheets, blank in Base and translated in Main; the translated one counts.
    EXPECT_EQ(db.DictFindString(L"Depth"), L"Dybde");
    EXPECT_EQ(db.DictFindString(L"Gain"), L"");
    EXPECT_NE(folder.read("Norsk.xml").find("Dybde"), std::string::npos);
}

TEST(ExchangeWorkbook, FailedExchangesReportFalseAndChangeNothing)
{
    LanguageFolder folder({{71, "Dansk"}});
    folder.translations("Dansk", {{"Depth", "Dybde"}});
    folder.root.write("notes.xls", "not a workbook");
    LanguageDatabase db;
    ASSERT_TRUE(db.Open(folder.folder()));
    ASSERT_TRUE(db.SetCurrentLanguage(71));
    const std::string before = folder.read("Dansk.xml");

    EXPECT_FALSE(db.Import(folder.root.wide(L"/notes.xls").c_str()));
    EXPECT_FALSE(db.Import(folder.root.wide(L"/missing.xlsx").c_str()));
    EXPECT_EQ(folder.read("Dansk.xml"), before);

    LanguageDatabase::Sheets sheets;
    sheets.emplace_back(L"Main", texts({L"Depth"}));
    EXPECT_FALSE(db.Export(folder.root.wide(L"/missing/book.xlsx").c_str(), sheets));
    EXPECT_FALSE(db.Export(folder.root.wide(L"/notes.xls").c_str(), sheets)) << "an unreadable workbook stays";
    EXPECT_EQ(folder.read("notes.xls"), "not a workbook");

    // A workbook that reads, but a translation file that cannot be written:
    // the dictionary stays as it was.
    ASSERT_TRUE(db.Export(folder.root.wide(L"/book.xlsx").c_str(), sheets));
    // No language is set on this database, so the import has no translation file to write to,
    // though the workbook does hold Depth with Dybde.
    LanguageDatabase unlisted;
    ASSERT_TRUE(unlisted.Open(folder.folder()));
    EXPECT_FALSE(unlisted.Import(folder.root.wide(L"/book.xlsx").c_str()));
    EXPECT_EQ(unlisted.DictFindString(L"Depth"), L"");
}

} // namespace
