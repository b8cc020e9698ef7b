#include "Presets/SheetCells.h"
#include "Presets/Workbook.h"
#include "platform/MutationRun.h"
#include "platform/ScratchFolder.h"
#include "platform/Utf8.h"
#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

// Runs a Python script (Debian's interpreter, which the workbook modules are
// installed for) with the folder as its argument.
void runPython(const ScratchFolder& folder, const std::string& script)
{
    folder.store("make.py", script);
    const std::string command = "/usr/bin/python3 '" + (folder.path() / "make.py").string() + "' '" +
                                folder.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// An Office Open XML workbook of one sheet whose sheetData is rowsXml.
void writeXlsx(const ScratchFolder& folder, const std::string& name, const std::string& rowsXml)
{
    folder.store("rows.xml", rowsXml);
    runPython(folder, R"(
import sys, zipfile
root = sys.argv[1]
rows = open(root + '/rows.xml').read()
with zipfile.ZipFile(root + '/)" + name + R"(', 'w') as z:
    z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="Main" id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/s.xml"/></Relationships>')
    z.writestr('xl/worksheets/s.xml', '<worksheet><sheetData>' + rows + '</sheetData></worksheet>')
)");
}

std::string inlineCell(const std::string& reference, const std::string& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

std::vector<unsigned char> bytesOf(const std::filesystem::path& file)
{
    const std::string text = readFileBytes(file);
    return {text.begin(), text.end()};
}

// Every mutant is read or refused; a read one holds its cells.
void readWorkbookMutants(const ScratchFolder& folder, const std::string& name, unsigned count, unsigned seed)
{
    const std::vector<unsigned char> valid = bytesOf(folder.path() / name);
    ASSERT_FALSE(valid.empty());
    const std::wstring path = folder.wide(L"/mutant");
    readEachMutant(valid, count, seed, std::size_t{16} << 20, [&](const std::vector<unsigned char>& bytes) {
        folder.store("mutant", std::string(bytes.begin(), bytes.end()));
        std::vector<Workbook::Sheet> sheets;
        std::wstring error;
        if (!Workbook::read(path, sheets, error)) {
            EXPECT_TRUE(sheets.empty());
            EXPECT_FALSE(error.empty());
        }
    }, std::chrono::milliseconds(30000));
}

TEST(DamagedWorkbookTest, SheetSpanningFarMoreCellsThanItHoldsIsRefusedAtOnce)
{
    ScratchFolder folder;
    // 60 rows each with one cell in the last column there is: dense, that is
    // nearly a million cells for 60.
    std::string wide;
    for (int row = 1; row <= 60; ++row)
        wide += "<row r=\"" + std::to_string(row) + "\">" + inlineCell("XFD" + std::to_string(row), "x") + "</row>";
    writeXlsx(folder, "wide.xlsx", wide);
    // Column ZZZZ lies past the format's last column.
    writeXlsx(folder, "beyond.xlsx", "<row r=\"1\">" + inlineCell("ZZZZ1", "x") + "</row>");
    // One far cell, and a table whose notes lie to the right, still read.
    writeXlsx(folder, "far.xlsx", "<row r=\"1\">" + inlineCell("A1", "Depth") + inlineCell("XFD1", "note") + "</row>");

    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    LargestAllocation heap;
    EXPECT_FALSE(Workbook::read(folder.wide(L"/wide.xlsx"), sheets, error));
    EXPECT_NE(error.find(L"the sheet Main spans far more cells"), std::wstring::npos) << error;
    EXPECT_FALSE(Workbook::read(folder.wide(L"/beyond.xlsx"), sheets, error));
    if (LargestAllocation::available()) {
        EXPECT_LT(heap.bytes(), std::size_t{8} << 20);
    }
    ASSERT_TRUE(Workbook::read(folder.wide(L"/far.xlsx"), sheets, error)) << error;
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 1u);
    ASSERT_EQ(sheets[0].rows[0].size(), 16384u);
    EXPECT_EQ(sheets[0].rows[0][0], L"Depth");
    EXPECT_EQ(sheets[0].rows[0][16383], L"note");
}

TEST(DamagedWorkbookTest, PlacesFollowTheCellsHeld)
{
    Workbook::Sheet sheet{L"S", {}};
    SheetCells::Room room;
    SheetCells place(sheet, room);
    EXPECT_TRUE(place.put(0, SheetCells::kAllowance - 2, L"a"));
    EXPECT_FALSE(place.put(1, SheetCells::kAllowance, L"b")) << "past the allowance for two cells";
    EXPECT_EQ(sheet.rows.size(), 1u);
    EXPECT_FALSE(place.row(static_cast<std::size_t>(-1)));
    EXPECT_FALSE(place.put(0, static_cast<std::size_t>(-1), L"c"));
    // A dense table of any length fits.
    Workbook::Sheet table{L"T", {}};
    SheetCells::Room tableRoom;
    SheetCells rows(table, tableRoom);
    for (std::size_t row = 0; row < 100000; ++row)
        ASSERT_TRUE(rows.put(row, 0, L"English") && rows.put(row, 1, L"Translated")) << row;
}

// A workbook's members are held to what the XML classes hold every file to:
// a shared string of one entity of 64k referenced 999 times (65 million
// characters once read) is refused at once, naming the member; the same
// entity referenced a few times reads whole. So is a member naming more
// processing instructions' targets than any file may hold distinct names.
TEST(DamagedWorkbookTest, SharedStringsExpandingPastTheBoundAreRefused)
{
    ScratchFolder folder;
    // strings: the Python expression of the shared strings' text.
    auto write = [&](const std::string& name, const std::string& strings) {
        runPython(folder, R"(
import sys, zipfile
root = sys.argv[1]
strings = )" + strings + R"(
with zipfile.ZipFile(root + '/)" + name + R"(', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="Main" id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/s.xml"/></Relationships>')
    z.writestr('xl/sharedStrings.xml', strings)
    z.writestr('xl/worksheets/s.xml', '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>')
)");
    };
    auto expanding = [](int references) {
        return "'<!DOCTYPE sst [<!ENTITY e \"' + 'x' * 65536 + '\">]><sst><si><t>' + '&e;' * " + std::to_string(references)
             + " + '</t></si></sst>'";
    };
    write("long.xlsx", expanding(999));
    write("short.xlsx", expanding(3));
    write("names.xlsx", "'<sst>' + ''.join('<?t%d?>' % i for i in range(100000)) + '<si><t>x</t></si></sst>'");
    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    // The work is bounded in this thread's processor time, which a busy
    // machine does not stretch.
    const auto start = kvztest::threadProcessorTime();
    EXPECT_FALSE(Workbook::read(folder.wide(L"/long.xlsx"), sheets, error));
    EXPECT_LT(kvztest::threadProcessorTime() - start, std::chrono::seconds(5));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L"xl/sharedStrings.xml is refused: its entities and attribute defaults expand to more than"),
              std::wstring::npos)
        << platform::toUtf8(error);

    error.clear();
    ASSERT_TRUE(Workbook::read(folder.wide(L"/short.xlsx"), sheets, error)) << platform::toUtf8(error);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rows[0][0], std::wstring(3 * 65536, L'x'));

    sheets.clear();
    error.clear();
    EXPECT_FALSE(Workbook::read(folder.wide(L"/names.xlsx"), sheets, error));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L"xl/sharedStrings.xml is refused: it uses more than 100000 distinct names"), std::wstring::npos)
        << platform::toUtf8(error);
}

// Every cell taking a shared string holds a copy of its own: a long string
// taken by a few cells reads whole, taken by many past what the parts come
// to it is refused, naming the sheet, before the copies are made.
TEST(DamagedWorkbookTest, ASharedStringTakenByManyCellsIsCountedForEach)
{
    ScratchFolder folder;
    auto write = [&](const std::string& name, int cells) {
        runPython(folder, R"(
import sys, zipfile
root = sys.argv[1]
cells = '<c t="s"><v>0</v></c>' * )" + std::to_string(cells) + R"(
with zipfile.ZipFile(root + '/)" + name + R"(', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="Main" id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/s.xml"/></Relationships>')
    z.writestr('xl/sharedStrings.xml', '<sst><si><t>' + 's' * 300000 + '</t></si></sst>')
    z.writestr('xl/worksheets/s.xml', '<worksheet><sheetData><row r="1">' + cells + '</row></sheetData></worksheet>')
)");
    };
    write("few.xlsx", 3);
    write("many.xlsx", 8);
    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    ASSERT_TRUE(Workbook::read(folder.wide(L"/few.xlsx"), sheets, error)) << platform::toUtf8(error);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 1u);
    ASSERT_EQ(sheets[0].rows[0].size(), 3u);
    EXPECT_EQ(sheets[0].rows[0][2], std::wstring(300000, L's'));

    sheets.clear();
    EXPECT_FALSE(Workbook::read(folder.wide(L"/many.xlsx"), sheets, error));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L": the sheet Main takes more than "), std::wstring::npos) << platform::toUtf8(error);
    EXPECT_NE(error.find(L" characters of shared strings"), std::wstring::npos) << platform::toUtf8(error);

    // Each within the bound, sheets naming one part again and again would
    // copy it as often: a part is read for one sheet only.
    runPython(folder, R"(
import sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(root + '/again.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook><sheets>' + '<sheet name="Main" id="rId1"/>' * 2 + '</sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/s.xml"/></Relationships>')
    z.writestr('xl/worksheets/s.xml', '<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>a</t></is></c></row></sheetData></worksheet>')
)");
    sheets.clear();
    EXPECT_FALSE(Workbook::read(folder.wide(L"/again.xlsx"), sheets, error));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L"xl/worksheets/s.xml is refused: a second sheet names it"), std::wstring::npos)
        << platform::toUtf8(error);
}

// The bounds on the places made and on the shared strings taken are the
// workbook's: sheets of their own parts, each within a bound of its own,
// are refused together at the sheet that passes the workbook's.
TEST(DamagedWorkbookTest, TheSheetsOfAWorkbookShareItsBounds)
{
    ScratchFolder folder;
    runPython(folder, R"(
import sys, zipfile
root = sys.argv[1]
def book(name, sheet, shared):
    with zipfile.ZipFile(root + '/' + name, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/workbook.xml', '<workbook><sheets>' + ''.join('<sheet name="S%d" id="r%d"/>' % (i, i) for i in range(3)) + '</sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships>' + ''.join('<Relationship Id="r%d" Target="worksheets/s%d.xml"/>' % (i, i) for i in range(3)) + '</Relationships>')
        if shared:
            z.writestr('xl/sharedStrings.xml', '<sst><si><t>' + 's' * 300000 + '</t></si></sst>')
        for i in range(3):
            z.writestr('xl/worksheets/s%d.xml' % i, '<worksheet><sheetData>' + sheet + '</sheetData></worksheet>')
book('far.xlsx', '<row r="40000"><c r="A40000" t="inlineStr"><is><t>x</t></is></c></row>', False)
book('strings.xlsx', '<row r="1">' + '<c t="s"><v>0</v></c>' * 3 + '</row>', True)
)");
    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    EXPECT_FALSE(Workbook::read(folder.wide(L"/far.xlsx"), sheets, error));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L": the sheet S1 spans far more cells than the 1 its workbook holds"), std::wstring::npos)
        << platform::toUtf8(error);
    EXPECT_FALSE(Workbook::read(folder.wide(L"/strings.xlsx"), sheets, error));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L": the sheet S1 takes more than "), std::wstring::npos) << platform::toUtf8(error);
    EXPECT_NE(error.find(L" characters of shared strings with the sheets before it"), std::wstring::npos)
        << platform::toUtf8(error);
}

// A damaged dimension record may claim rows, up to the most there can be,
// and no columns: the sheet holds no cells, and reads as empty at once.
TEST(DamagedWorkbookTest, AnExcel97SheetClaimingRowsButNoColumnsReadsEmpty)
{
    ScratchFolder folder;
    runPython(folder, R"(
import sys, struct, xlwt
root = sys.argv[1]
book = xlwt.Workbook()
book.add_sheet('Main')
book.save(root + '/plain.xls')
data = bytearray(open(root + '/plain.xls', 'rb').read())
at = data.find(b'\x00\x02\x0e\x00')
assert at >= 0
data[at + 4:at + 18] = struct.pack('<IIHHH', 0, 4294967295, 0, 0, 0)
open(root + '/rows.xls', 'wb').write(data)
)");
    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    ASSERT_TRUE(Workbook::read(folder.wide(L"/rows.xls"), sheets, error)) << platform::toUtf8(error);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, L"Main");
    EXPECT_TRUE(sheets[0].rows.empty());
}

TEST(DamagedWorkbookTest, DamagedWorkbooksOfBothKindsAreReadOrRefused)
{
    ScratchFolder folder;
    runPython(folder, R"(
import sys, xlwt, openpyxl
root = sys.argv[1]
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Main')
for r, (a, b) in enumerate([('English', 'Translated'), ('Depth', 'Dybde'), ('Fr\u00e6s', '\u00c6ble'), ('Tab\there', 'x')]):
    sheet.write(r, 0, a)
    sheet.write(r, 1, b)
book.add_sheet('Menus').write(2, 1, 'Frys')
book.save(root + '/book.xls')
book = openpyxl.Workbook()
book.active.append(['English', 'Translated'])
book.active.append(['Depth', 'Dybde'])
book.save(root + '/book.xlsx')
)");
    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    ASSERT_TRUE(Workbook::read(folder.wide(L"/book.xls"), sheets, error)) << error;
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows[2][1], L"\u00c6ble");
    EXPECT_EQ(sheets[0].rows[3][0], L"Tab\there");
    EXPECT_EQ(sheets[1].name, L"Menus");
    EXPECT_EQ(sheets[1].rows[2][1], L"Frys");

    // Each damaged .xls starts a reader of its own: fewer mutants.
    readWorkbookMutants(folder, "book.xls", 40, 98);
    readWorkbookMutants(folder, "book.xlsx", 200, 980);
}

} // namespace
