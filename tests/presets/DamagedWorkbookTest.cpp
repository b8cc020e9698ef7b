#include "Presets/SheetCells.h"
#include "Presets/Workbook.h"
#include "platform/ChildOutput.h"
#include "platform/MutationRun.h"
#include "platform/ScratchFolder.h"
#include "platform/Utf8.h"
#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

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
    // Each sheet adds its share: 300 sheets each with a note at the end of
    // theirs read, past the allowance; then a note as far again as
    // the allowance and the shares left is refused, making nothing.
    SheetCells::Room sparse;
    for (int count = 0; count < 300; ++count) {
        Workbook::Sheet each{L"S", {}};
        ASSERT_TRUE(SheetCells(each, sparse).put(SheetCells::kPlacesPerSheet - 1, 0, L"note")) << count;
    }
    EXPECT_GT(sparse.places, SheetCells::kAllowance);
    Workbook::Sheet far{L"F", {}};
    SheetCells farPlace(far, sparse);
    const std::size_t beyond = SheetCells::kAllowance + SheetCells::kPlacesPerSheet + 302 * SheetCells::kPlacesPerCell;
    EXPECT_FALSE(farPlace.put(beyond, 0, L"far"));
    EXPECT_TRUE(far.rows.empty());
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

// The bound on the shared strings taken is the workbook's: sheets of their
// own parts, each within it alone, are refused together at the sheet that
// passes it.
TEST(DamagedWorkbookTest, TheSheetsOfAWorkbookShareItsBoundOnSharedStrings)
{
    ScratchFolder folder;
    runPython(folder, R"(
import sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(root + '/strings.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook><sheets>' + ''.join('<sheet name="S%d" id="r%d"/>' % (i, i) for i in range(3)) + '</sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships>' + ''.join('<Relationship Id="r%d" Target="worksheets/s%d.xml"/>' % (i, i) for i in range(3)) + '</Relationships>')
    z.writestr('xl/sharedStrings.xml', '<sst><si><t>' + 's' * 300000 + '</t></si></sst>')
    for i in range(3):
        z.writestr('xl/worksheets/s%d.xml' % i, '<worksheet><sheetData><row r="1">' + '<c t="s"><v>0</v></c>' * 3 + '</row></sheetData></worksheet>')
)");
    std::vector<Workbook::Sheet> sheets;
    std::wstring error;
    EXPECT_FALSE(Workbook::read(folder.wide(L"/strings.xlsx"), sheets, error));
    EXPECT_TRUE(sheets.empty());
    EXPECT_NE(error.find(L": the sheet S1 takes more than "), std::wstring::npos) << platform::toUtf8(error);
    EXPECT_NE(error.find(L" characters of shared strings with the sheets before it"), std::wstring::npos)
        << platform::toUtf8(error);
}

// The room for empty places is the workbook's, with a share for each sheet:
// sparse sheets read whole, on a few sheets or on many, while many sheets
// each spanning far more than their share are refused a few sheets in. Each shape is written
// both as Office Open XML and as Excel 97-2003, whose columns end at IV.
TEST(DamagedWorkbookTest, SparseSheetsReadWholeAndFarCellsOnManySheetsAreRefused)
{
    struct Shape {
        const char* name;
        int sheets;
        std::vector<std::pair<int, int>> cells; // row and column of each, from 0
        bool reads;
    };
    const Shape shapes[] = {
        {"titles and far notes", 2, {{0, 0}, {39999, 0}}, true},
        {"titles and far notes on more sheets", 8, {{0, 0}, {39999, 0}}, true},
        {"titles and notes on many sheets", 1000, {{0, 0}, {199, 0}}, true},
        {"far notes to the right", 3, {{0, 0}, {2, 16383}}, true},
        {"far cells on many sheets", 1024, {{49151, 16383}}, false},
        {"cells far down on many sheets", 1024, {{65535, 0}}, false},
    };
    ScratchFolder folder;
    std::string layouts;
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        layouts += "(" + std::to_string(i) + ", " + std::to_string(shapes[i].sheets) + ", [";
        for (const auto& [row, column] : shapes[i].cells)
            layouts += "(" + std::to_string(row) + ", " + std::to_string(column) + "),";
        layouts += "]),";
    }
    runPython(folder, R"(
import sys, zipfile, xlwt
root = sys.argv[1]
def letters(column):
    text = ''
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        text = chr(65 + rest) + text
    return text
for index, count, cells in [)" + layouts + R"(]:
    with zipfile.ZipFile(root + '/%d.xlsx' % index, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/workbook.xml', '<workbook><sheets>' + ''.join('<sheet name="S%d" id="r%d"/>' % (i, i) for i in range(count)) + '</sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships>' + ''.join('<Relationship Id="r%d" Target="worksheets/s%d.xml"/>' % (i, i) for i in range(count)) + '</Relationships>')
        rows = ''.join('<row r="%d"><c r="%s%d" t="inlineStr"><is><t>%d</t></is></c></row>' % (r + 1, letters(c), r + 1, r) for r, c in cells)
        for i in range(count):
            z.writestr('xl/worksheets/s%d.xml' % i, '<worksheet><sheetData>' + rows + '</sheetData></worksheet>')
    book = xlwt.Workbook()
    for i in range(count):
        sheet = book.add_sheet('S%d' % i)
        for r, c in cells:
            sheet.write(r, min(c, 255), str(r))
    book.save(root + '/%d.xls' % index)
)");
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        const Shape& shape = shapes[i];
        for (const wchar_t* kind : {L".xlsx", L".xls"}) {
            SCOPED_TRACE(std::string(shape.name) + platform::toUtf8(kind));
            std::vector<Workbook::Sheet> sheets;
            std::wstring error;
            const bool read = Workbook::read(folder.wide(L"/" + std::to_wstring(i) + kind), sheets, error);
            ASSERT_EQ(read, shape.reads) << platform::toUtf8(error);
            if (!read) {
                EXPECT_TRUE(sheets.empty());
                EXPECT_NE(error.find(L"far more"), std::wstring::npos) << platform::toUtf8(error);
                continue;
            }
            ASSERT_EQ(sheets.size(), static_cast<std::size_t>(shape.sheets));
            for (const Workbook::Sheet& sheet : sheets) {
                for (const auto& [row, column] : shape.cells) {
                    const std::size_t at = std::wstring(kind) == L".xls" ? std::min(column, 255) : column;
                    ASSERT_GT(sheet.rows.size(), static_cast<std::size_t>(row));
                    ASSERT_GT(sheet.rows[row].size(), at);
                    EXPECT_EQ(sheet.rows[row][at], std::to_wstring(row));
                }
            }
        }
    }
}

// Excel 97-2003 workbooks whose dimension records claim rows by columns as
// given: empty.xls has one empty sheet; plain.xls a text in A1 and B2 of
// its first sheet and in B3 of its second; mini.xls the same workbook as a
// stream small enough for the compound file's mini stream, where other
// writers than xlwt put it; numbers.xls a text in A1 and 4,000 rows of 4
// numbers below.
// claims holds (base, record, rows, columns) for each, record counting the
// dimension records from 0.
void writeClaims(const ScratchFolder& folder, const std::string& claims)
{
    runPython(folder, R"(
import sys, struct, xlwt
root = sys.argv[1]
book = xlwt.Workbook()
book.add_sheet('Main')
book.save(root + '/empty.xls')
book = xlwt.Workbook()
first = book.add_sheet('Main')
first.write(0, 0, 'English')
first.write(1, 1, 'x')
book.add_sheet('Two').write(2, 1, 'Frys')
book.save(root + '/plain.xls')
stream = book.get_biff_data()
assert len(stream) < 4096
# Sectors of 512 bytes: the allocation table, the directory, the mini
# stream's table, then the mini stream, which holds the workbook stream.
minis = (len(stream) + 63) // 64
sectors = (minis * 64 + 511) // 512
free, end = 0xFFFFFFFF, 0xFFFFFFFE
table = [0xFFFFFFFD, end, end] + [4 + i for i in range(sectors - 1)] + [end]
mini_table = [i + 1 for i in range(minis - 1)] + [end]
def entry(name, kind, start, size):
    text = name.encode('utf-16-le')
    return (text.ljust(64, b'\0') + struct.pack('<HBB', len(text) + 2 if name else 0, kind, 1) +
            struct.pack('<III', free, free, 1 if kind == 5 else free) + bytes(36) +
            struct.pack('<III', start, size, 0))
header = (bytes.fromhex('D0CF11E0A1B11AE1') + bytes(16) + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + bytes(10) +
          struct.pack('<IIIIIIII', 1, 1, 0, 4096, 2, 1, end, 0) + struct.pack('<109I', 0, *([free] * 108)))
with open(root + '/mini.xls', 'wb') as out:
    out.write(header)
    out.write(struct.pack('<128I', *(table + [free] * (128 - len(table)))))
    out.write(entry('Root Entry', 5, 3, minis * 64) + entry('Workbook', 2, 0, len(stream)) + entry('', 0, free, 0) * 2)
    out.write(struct.pack('<128I', *(mini_table + [free] * (128 - len(mini_table)))))
    out.write(stream.ljust(sectors * 512, b'\0'))
book = xlwt.Workbook()
sheet = book.add_sheet('Main')
sheet.write(0, 0, 'English')
for r in range(1, 4001):
    for c in range(4):
        sheet.write(r, c, r + c)
book.save(root + '/numbers.xls')
for index, (base, record, rows, columns) in enumerate([)" + claims + R"(]):
    data = bytearray(open(root + '/' + base + '.xls', 'rb').read())
    at = -1
    for _ in range(record + 1):
        at = data.find(b'\x00\x02\x0e\x00', at + 1)
    assert at >= 0
    data[at + 4:at + 18] = struct.pack('<IIHHH', 0, rows, 0, columns, 0)
    open(root + '/claim%d.xls' % index, 'wb').write(data)
)");
}

// The path of the workbook reader, which lies beside the library.
std::string readerProgram()
{
    // A function's address reaches dladdr as an object's, copied bit for bit
    // (a cast between the two kinds of pointer is only conditionally valid).
    const auto function = &Workbook::read;
    void* address = nullptr;
    std::memcpy(&address, &function, sizeof address);
    Dl_info info{};
    EXPECT_NE(dladdr(address, &info), 0);
    return (std::filesystem::path(info.dli_fname).parent_path() / "kvz-xls-reader").string();
}

// FreeXL allocates and visits every cell a sheet's dimension record claims
// as it opens the file: a claim past the cells the file's records hold is
// refused before, on any sheet; rows and no columns claim nothing and read
// empty; a wide claim beside as many cells as it needs reads.
TEST(DamagedWorkbookTest, AnExcel97SheetsClaimIsHeldToTheCellsItsFileHolds)
{
    struct Claim {
        const char* name;
        const char* base;
        int record;
        std::uint32_t rows;
        std::uint16_t columns;
        std::uint64_t besides; // what the other sheet claims
        bool reads;
    };
    const Claim claims[] = {
        {"rows and no columns", "empty", 0, 4294967295u, 0, 0, true},
        {"every cell the format has", "plain", 0, 65536, 256, 3 * 2, false},
        {"rows past the format's in one column", "plain", 0, 4294967295u, 1, 3 * 2, false},
        {"every cell the format has, on the second sheet", "plain", 1, 65536, 256, 2 * 2, false},
        {"a sheet's own claim in the mini stream", "mini", 0, 2, 2, 3 * 2, true},
        {"every cell the format has in the mini stream", "mini", 0, 65536, 256, 3 * 2, false},
        {"a wide claim beside many numbers", "numbers", 0, 6001, 256, 0, true},
    };
    ScratchFolder folder;
    std::string listed;
    for (const Claim& claim : claims)
        listed += std::string("('") + claim.base + "', " + std::to_string(claim.record) + ", "
                  + std::to_string(claim.rows) + ", " + std::to_string(claim.columns) + "),";
    writeClaims(folder, listed);
    for (std::size_t i = 0; i < std::size(claims); ++i) {
        SCOPED_TRACE(claims[i].name);
        std::vector<Workbook::Sheet> sheets;
        std::wstring error;
        const bool read = Workbook::read(folder.wide(L"/claim" + std::to_wstring(i) + L".xls"), sheets, error);
        ASSERT_EQ(read, claims[i].reads) << platform::toUtf8(error);
        if (read) {
            ASSERT_FALSE(sheets.empty());
            EXPECT_EQ(sheets[0].name, L"Main");
            if (claims[i].columns == 0)
                EXPECT_TRUE(sheets[0].rows.empty());
            else
                EXPECT_EQ(sheets[0].rows.at(0).at(0), L"English");
        } else {
            EXPECT_TRUE(sheets.empty());
            const std::uint64_t claimed = std::uint64_t{claims[i].rows} * claims[i].columns + claims[i].besides;
            EXPECT_NE(error.find(L": its sheets claim " + std::to_wstring(claimed)
                                 + L" cells, far more than the 3 its records hold"),
                      std::wstring::npos)
                << platform::toUtf8(error);
        }
    }
}

// A claim within the bound may still take more than the reader may have:
// the reader ends at its limit, with the status that says so.
TEST(DamagedWorkbookTest, TheWorkbookReaderEndsAtItsMemoryLimit)
{
    ScratchFolder folder;
    writeClaims(folder, "('numbers', 0, 6001, 256),");
    const std::string file = (folder.path() / "claim0.xls").string();
    const platform::ChildOutput limited = platform::runForOutput(readerProgram(), {"8", file}, 1 << 20, 30s);
    EXPECT_EQ(limited.outcome, platform::ChildOutput::Outcome::Exited);
    EXPECT_EQ(limited.exitCode, 3) << limited.output;
    const platform::ChildOutput whole = platform::runForOutput(readerProgram(), {"512", file}, 1 << 20, 30s);
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_EQ(whole.output, "S\tMain\nC\t0\t0\tEnglish\nEND\n");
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
