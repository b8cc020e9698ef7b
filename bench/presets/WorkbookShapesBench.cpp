// Workbooks of the shapes outside XML takes inside a workbook, at scale 1
// and 4, through Workbook::read: Office Open XML parts of the shapes in
// OutsideXmlShapes.h, a long shared string taken by a few cells in each of
// many sheets, many sheets each with one cell far down and to the right,
// sparse sheets (a title in A1 and a note far below, on a few sheets or on
// many), and Excel 97-2003 workbooks whose dimension record claims a huge
// number of rows and no columns, or rows by columns past the cells the file
// holds. One read each; reports milliseconds (ms, the reader child's time
// within the read's), the peak memory above what the process held before
// (MB, this process's alone), and whether the workbook was read whole
// (read, 1) or refused (0). Each should be refused or read within 0.5 s and
// 150 MB.
#include "OutsideXmlShapes.h"

#include "Presets/Workbook.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::filesystem::path folder()
{
    static const std::filesystem::path path = [] {
        const auto made = std::filesystem::temp_directory_path() / ("kvzworkbookshapes" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

bool python(const std::string& script)
{
    const std::filesystem::path file = folder() / "make.py";
    outsidexml::writeFile(file.string(), script);
    const std::string command = "/usr/bin/python3 '" + file.string() + "' '" + folder().string() + "'";
    return std::system(command.c_str()) == 0;
}

using Parts = std::map<std::string, std::string>;

// A deflated zip of the parts, each written to a file first.
bool writeXlsx(const std::string& name, const Parts& parts)
{
    std::string listed;
    int index = 0;
    for (const auto& [part, text] : parts) {
        const std::string file = "part" + std::to_string(index++);
        outsidexml::writeFile((folder() / file).string(), text);
        listed += "('" + part + "', '" + file + "'),";
    }
    return python("import sys, zipfile\nroot = sys.argv[1]\nwith zipfile.ZipFile(root + '/" + name
                  + "', 'w', zipfile.ZIP_DEFLATED) as z:\n    for part, file in [" + listed
                  + "]:\n        z.write(root + '/' + file, part)\n");
}

// A workbook of the sheets given (their parts' texts), and shared strings.
Parts workbook(const std::vector<std::string>& sheets, const std::string& shared)
{
    std::string listed;
    std::string rels;
    Parts parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        listed += "<sheet name=\"S" + std::to_string(i) + "\" id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Target=\"worksheets/s" + std::to_string(i) + ".xml\"/>";
        parts["xl/worksheets/s" + std::to_string(i) + ".xml"] = sheets[i];
    }
    parts["xl/workbook.xml"] = "<workbook><sheets>" + listed + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = "<Relationships>" + rels + "</Relationships>";
    if (!shared.empty())
        parts["xl/sharedStrings.xml"] = shared;
    return parts;
}

std::string sheetOf(const std::string& cells)
{
    return "<worksheet><sheetData>" + cells + "</sheetData></worksheet>";
}

const std::string kOneCell = sheetOf("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>");

bool makeXlsx(const std::string& shape, std::size_t scale, const std::string& name)
{
    if (shape == "sheet: namespaces in scope")
        return writeXlsx(name, workbook({outsidexml::namespacesInScope(scale)}, ""));
    if (shape == "sheet: ordinary namespaces")
        return writeXlsx(name, workbook({outsidexml::ordinaryNamespaces(scale)}, ""));
    if (shape == "shared strings: names in an entity")
        return writeXlsx(name, workbook({kOneCell}, outsidexml::namesInAnEntity(scale)));
    if (shape == "shared strings: attributes in an entity")
        return writeXlsx(name, workbook({kOneCell}, outsidexml::attributesInAnEntity(scale)));
    if (shape == "shared strings: defaults of own elements")
        return writeXlsx(name, workbook({kOneCell}, outsidexml::defaultsOfOwnElements(scale)));
    if (shape == "shared strings: processing instructions")
        return writeXlsx(name, workbook({kOneCell}, outsidexml::processingInstructions(scale)));
    if (shape == "shared strings: element declarations")
        return writeXlsx(name, workbook({kOneCell}, outsidexml::elementDeclarations(scale)));
    if (shape == "a long shared string in many sheets") {
        const std::string cells = sheetOf("<row r=\"1\">" + outsidexml::repeated("<c t=\"s\"><v>0</v></c>", 4)
                                          + "</row>");
        return writeXlsx(name, workbook(std::vector<std::string>(64 * scale, cells),
                                        "<sst><si><t>" + std::string(1000000, 's') + "</t></si></sst>"));
    }
    if (shape == "a far cell in many sheets") {
        const std::string cells = sheetOf("<row r=\"49152\"><c r=\"XFD49152\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
        return writeXlsx(name, workbook(std::vector<std::string>(1024 * scale, cells), ""));
    }
    const auto sparse = [&](std::size_t sheets, int row) {
        const std::string note = std::to_string(row);
        const std::string cells =
            sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Title</t></is></c></row><row r=\"" + note
                    + "\"><c r=\"A" + note + "\" t=\"inlineStr\"><is><t>Note</t></is></c></row>");
        return writeXlsx(name, workbook(std::vector<std::string>(sheets, cells), ""));
    };
    if (shape == "sparse: a title and a far note on sheets")
        return sparse(2 * scale, 40000);
    if (shape == "sparse: a title and a note on many sheets")
        return sparse(1000 * scale, 200);
    return false;
}

// An Excel 97-2003 workbook of one sheet whose dimension record claims rows
// by columns; with columns, it holds a text in A1.
bool makeXls(std::uint32_t rows, std::uint16_t columns, const std::string& name)
{
    return python("import sys, struct, xlwt\nroot = sys.argv[1]\nbook = xlwt.Workbook()\n"
                  "book.add_sheet('Main')" + std::string(columns ? ".write(0, 0, 'Title')" : "") + "\n"
                  "book.save(root + '/plain.xls')\ndata = bytearray(open(root + '/plain.xls', 'rb').read())\n"
                  "at = data.find(b'\\x00\\x02\\x0e\\x00')\nassert at >= 0\n"
                  "data[at + 4:at + 18] = struct.pack('<IIHHH', 0, "
                  + std::to_string(rows) + ", 0, " + std::to_string(columns) + ", 0)\nopen(root + '/" + name
                  + "', 'wb').write(data)\n");
}

void BM_Workbook(benchmark::State& state, const std::string& shape, std::size_t scale)
{
    const std::string name = "book" + std::to_string(scale);
    // "xls: <rows> <columns>"
    std::size_t columns = 0;
    const std::size_t rows = shape.rfind("xls: ", 0) == 0 ? std::stoull(shape.substr(5), &columns) : 0;
    const bool made = rows != 0 ? makeXls(static_cast<std::uint32_t>(rows),
                                          static_cast<std::uint16_t>(std::stoul(shape.substr(5 + columns))), name)
                                : makeXlsx(shape, scale, name);
    if (!made) {
        state.SkipWithError("the workbook cannot be made");
        return;
    }
    const std::filesystem::path file = folder() / name;
    state.counters["KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
    for (auto _ : state) {
        std::vector<Workbook::Sheet> sheets;
        std::wstring error;
        const outsidexml::Cost cost =
            outsidexml::measured([&] { return Workbook::read(file.wstring(), sheets, error); });
        outsidexml::record(state, cost);
    }
}

const bool g_registered = [] {
    for (const char* shape : {"sheet: namespaces in scope", "sheet: ordinary namespaces",
                              "shared strings: names in an entity", "shared strings: attributes in an entity",
                              "shared strings: defaults of own elements", "shared strings: processing instructions",
                              "shared strings: element declarations", "a long shared string in many sheets",
                              "a far cell in many sheets", "sparse: a title and a far note on sheets",
                              "sparse: a title and a note on many sheets"})
        for (const std::size_t scale : {1, 4})
            benchmark::RegisterBenchmark((std::string(shape) + " x" + std::to_string(scale)).c_str(), BM_Workbook,
                                         std::string(shape), scale)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (const auto& [rows, columns] : {std::pair{"822083584", "0"}, {"3288334336", "0"}, {"4294967295", "0"},
                                        {"65536", "256"}, {"262144", "256"}})
        benchmark::RegisterBenchmark((std::string("xls: ") + rows + " rows by " + columns + " columns").c_str(),
                                     BM_Workbook, std::string("xls: ") + rows + " " + columns, 1)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(folder());
    return 0;
}
