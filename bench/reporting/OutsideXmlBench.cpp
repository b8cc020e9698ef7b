// Reading XML from outside (reports, patient records, presets, workbooks)
// through each reader the system has, as each shape of damaged or hostile
// file comes: every size of a shape is four times the one before it, and
// should be refused or read whole within 1 s and 250 MB, its time growing
// no more than 4.5 times; plain XML of 2.5 and 10 MB without a DTD is read
// in linear time. The shapes whose cost lies in names, declarations and
// the nodes of defaults rather than in characters (distinct names, many
// notations or attribute lists, defaults copied at each attribute list, a
// shared string taken by many cells, parameter-entity references, an
// entity naming itself) should be refused or read within 0.5 s and 150 MB,
// their time growing no more than 5 times.
//  - "xml file": kvzXMLFile::open; "entity": CEntity::Load (libxml2);
//    "workbook": Workbook::read of an .xlsx whose shared strings hold it.
//  - read: 1 where the file was read, 0 where refused; file_KB its size;
//    peak_MB the most the process has held, to be read from a run of one
//    case alone beside "nothing read".
#include "Presets/Workbook.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"

#include "../../tests/foundation/XmlEntityText.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

enum class Reader { XmlFile, Entity, Workbook };

std::string times(const std::string& text, std::size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string declared(const std::string& value)
{
    return "<!ENTITY e \"" + value + "\">";
}

struct Input {
    const char* name;
    Reader reader;
    std::function<std::string(std::size_t)> document;
    std::vector<std::size_t> sizes;
    // A workbook's sheet; none gives one cell taking the first string.
    std::function<std::string(std::size_t)> sheet = nullptr;
};

std::string distinctElements(std::size_t n)
{
    return "<r>" + numbered("<e", "/>", n) + "</r>";
}

std::string distinctAttributes(std::size_t n)
{
    return "<r>" + numbered("<e a", "=\"\"/>", n) + "</r>";
}

std::string notations(std::size_t n)
{
    return "<!DOCTYPE r [" + numbered("<!NOTATION n", " SYSTEM \"x\">", n) + "]><r/>";
}

std::string attributeListsOfElements(std::size_t n)
{
    return "<!DOCTYPE r [" + numbered("<!ATTLIST e", " a CDATA \"\">", n) + "]><r/>";
}

// 256 one-attribute lists of each of n elements, beside n / 43 MB of text.
std::string defaultsCopied(std::size_t n)
{
    std::string lists;
    for (std::size_t e = 0; e < n; ++e)
        lists += numbered("<!ATTLIST e" + std::to_string(e) + " a", " CDATA \"\">", 256);
    return "<!DOCTYPE r [" + lists + "]><r>" + std::string(n * (std::size_t{1} << 20) / 43, 't') + "</r>";
}

std::string parameterReferences(std::size_t n)
{
    return "<!DOCTYPE r [<!ENTITY % p \"\">" + times("%p;", n) + "]><r/>";
}

// Entities each naming the next ten times, the last naming last, beside
// n KB of text.
std::string nestedReference(std::size_t n, const std::string& last)
{
    std::string entities;
    for (int level = 1; level < 6; ++level)
        entities += "<!ENTITY e" + std::to_string(level) + " \"" + times("&e" + std::to_string(level + 1) + ";", 10)
                  + "\">";
    entities += "<!ENTITY e6 \"&" + last + ";\">";
    return "<!DOCTYPE r [" + entities + "]><r>&e1;" + std::string(n * 1024, 't') + "</r>";
}

std::string plainDistinct(std::size_t n)
{
    std::string out = "<r>";
    for (std::size_t i = 0; out.size() < n * 1024; ++i) {
        const std::string k = std::to_string(i);
        out += "<item" + k + " id" + k + "=\"" + k + "\" name" + k + "=\"abcdefgh\">text of the item " + k + "</item" + k
             + ">\n";
    }
    return out + "</r>";
}

std::vector<Input> inputs()
{
    return {
        {"patient in ISO-8859-16, 999 references to an entity of N", Reader::Entity,
         [](std::size_t n) {
             return "<?xml version=\"1.0\" encoding=\"ISO-8859-16\"?><!DOCTYPE patient [" + declared(std::string(n, 'x'))
                  + "]><patient><last>" + times("&e;", 999) + "</last></patient>";
         },
         {16384, 65536}},
        {"default of 64k taken by N elements written in an entity", Reader::XmlFile,
         [](std::size_t n) {
             return "<!DOCTYPE r [<!ATTLIST a d CDATA \"" + std::string(65536, 'x') + "\">" + declared("<a/>") + "]><r>"
                  + times("&e;", n) + "</r>";
         },
         {999, 3996}},
        {"N attribute lists of one element", Reader::XmlFile,
         [](std::size_t n) {
             std::string lists;
             for (std::size_t i = 0; i < n; ++i)
                 lists += "<!ATTLIST r a" + std::to_string(i) + " CDATA \"" + std::string(40, 'v') + "\">";
             return "<!DOCTYPE r [" + lists + "]><r/>";
         },
         {625, 2500, 10000}},
        {"N entity declarations", Reader::XmlFile,
         [](std::size_t n) {
             std::string entities;
             for (std::size_t i = 0; i < n; ++i)
                 entities += "<!ENTITY e" + std::to_string(i) + " \"" + std::string(40, 'v') + "\">";
             return "<!DOCTYPE r [" + entities + "]><r/>";
         },
         {50000, 200000}},
        {"N references to an empty entity", Reader::XmlFile,
         [](std::size_t n) { return "<!DOCTYPE r [" + declared("") + "]><r>" + times("&e;", n) + "</r>"; },
         {12500, 50000, 750000, 3000000}},
        {"N elements each referencing an empty entity", Reader::XmlFile,
         [](std::size_t n) { return "<!DOCTYPE r [" + declared("") + "]><r>" + times("<a a=\"&e;\"/>", n) + "</r>"; },
         {200000, 800000}},
        {"shared strings of N references to an entity of 64k", Reader::Workbook,
         [](std::size_t n) {
             return "<!DOCTYPE sst [" + declared(std::string(65536, 'x')) + "]><sst><si><t>" + times("&e;", n)
                  + "</t></si></sst>";
         },
         {999, 3996}},
        {"N private-use characters beside an entity of 2048", Reader::XmlFile,
         [](std::size_t n) {
             return "<!DOCTYPE r [" + declared(std::string(2048, 'y')) + "]><r a=\"" + times("\xEE\x80\x80", n / 2)
                  + "\">" + times("\xEE\x80\x80", n) + "</r>";
         },
         {600, 2400}},
        {"N distinct element names, no DTD", Reader::XmlFile, distinctElements, {200000, 800000}},
        {"N distinct element names, no DTD", Reader::Entity, distinctElements, {200000, 800000}},
        {"N elements of a distinct attribute name each", Reader::XmlFile, distinctAttributes, {200000, 800000}},
        {"N elements of a distinct attribute name each", Reader::Entity, distinctAttributes, {200000, 800000}},
        {"N notations", Reader::XmlFile, notations, {100000, 400000}},
        {"N notations", Reader::Entity, notations, {100000, 400000}},
        {"attribute lists of N elements", Reader::XmlFile, attributeListsOfElements, {50000, 200000}},
        {"attribute lists of N elements", Reader::Entity, attributeListsOfElements, {50000, 200000}},
        {"256 attribute lists of each of N elements beside N/43 MB of text", Reader::XmlFile, defaultsCopied, {43, 172}},
        {"256 attribute lists of each of N elements beside N/43 MB of text", Reader::Entity, defaultsCopied, {43, 172}},
        {"a shared string of a million characters taken by N cells", Reader::Workbook,
         [](std::size_t) { return "<sst><si><t>" + std::string(1000000, 's') + "</t></si></sst>"; },
         {256, 1024},
         [](std::size_t n) {
             return "<worksheet><sheetData><row r=\"1\">" + times("<c t=\"s\"><v>0</v></c>", n)
                  + "</row></sheetData></worksheet>";
         }},
        {"N references to an empty parameter entity", Reader::XmlFile, parameterReferences, {200000, 800000}},
        {"N references to an empty parameter entity", Reader::Entity, parameterReferences, {200000, 800000}},
        {"nested entities, one naming itself, beside N KB", Reader::XmlFile,
         [](std::size_t n) { return nestedReference(n, "e6"); }, {2560, 10240}},
        {"nested entities, one naming itself, beside N KB", Reader::Entity,
         [](std::size_t n) { return nestedReference(n, "e6"); }, {2560, 10240}},
        {"nested entities, one naming an undeclared one, beside N KB", Reader::XmlFile,
         [](std::size_t n) { return nestedReference(n, "nowhere"); }, {2560, 10240}},
        // The most nodes a plain file's bytes make: read within the memory
        // budget of the file.
        {"N empty elements", Reader::XmlFile, [](std::size_t n) { return "<r>" + times("<a/>", n) + "</r>"; },
         {625000, 2500000}},
        {"N empty elements", Reader::Entity, [](std::size_t n) { return "<r>" + times("<a/>", n) + "</r>"; },
         {625000, 2500000}},
        {"plain XML of N KB of distinct names", Reader::XmlFile, plainDistinct, {2560, 10240}},
        {"plain XML of N KB of distinct names", Reader::Entity, plainDistinct, {2560, 10240}},
        {"plain XML of N KB", Reader::XmlFile,
         [](std::size_t n) {
             return "<r>" + times("<item id=\"12\" name=\"abcdefgh\">text of the item</item>\n", n * 1024 / 57) + "</r>";
         },
         {2560, 10240}},
    };
}

std::string workbookScript(const std::filesystem::path& strings, const std::filesystem::path& sheet,
                           const std::filesystem::path& book)
{
    return "/usr/bin/python3 -c \"import sys, zipfile\n"
           "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
           "z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name=\\\"Main\\\" id=\\\"r1\\\"/></sheets></workbook>')\n"
           "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id=\\\"r1\\\" "
           "Target=\\\"worksheets/s.xml\\\"/></Relationships>')\n"
           "z.write(sys.argv[1], 'xl/sharedStrings.xml')\n"
           "z.write(sys.argv[3], 'xl/worksheets/s.xml')\n"
           "z.close()\" '"
         + strings.string() + "' '" + book.string() + "' '" + sheet.string() + "'";
}

bool readWith(Reader reader, const std::filesystem::path& path)
{
    switch (reader) {
    case Reader::XmlFile: {
        kvzXMLFile file;
        return file.open(path.wstring(), false);
    }
    case Reader::Entity: {
        CEntity entity;
        return entity.Load(path.wstring().c_str(), 0) == 1;
    }
    case Reader::Workbook: {
        std::vector<Workbook::Sheet> sheets;
        std::wstring error;
        return Workbook::read(path.wstring(), sheets, error);
    }
    }
    return false;
}

void readInput(benchmark::State& state, const Input& input, std::size_t size)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "bench_outside_" + std::to_string(::getpid());
    std::filesystem::path path = folder / (stem + ".xml");
    std::ofstream(path, std::ios::binary) << input.document(size);
    double bytes = static_cast<double>(std::filesystem::file_size(path));
    if (input.reader == Reader::Workbook) {
        const std::filesystem::path book = folder / (stem + ".xlsx");
        const std::filesystem::path sheet = folder / (stem + ".sheet");
        std::ofstream(sheet, std::ios::binary)
            << (input.sheet ? input.sheet(size)
                            : std::string("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                          "</sheetData></worksheet>"));
        if (std::system(workbookScript(path, sheet, book).c_str()) != 0) {
            state.SkipWithError("no workbook made");
            return;
        }
        path = book;
    }
    bool read = false;
    for (auto _ : state)
        read = readWith(input.reader, path);
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_KB"] = bytes / 1024.0;
    state.counters["read"] = read ? 1 : 0;
    std::error_code ignored;
    std::filesystem::remove(folder / (stem + ".xml"), ignored);
    std::filesystem::remove(folder / (stem + ".xlsx"), ignored);
    std::filesystem::remove(folder / (stem + ".sheet"), ignored);
}

void nothingRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const bool registered = [] {
    benchmark::RegisterBenchmark("outside XML: nothing read", nothingRead)->Iterations(1);
    for (const Input& input : inputs()) {
        const char* kind = input.reader == Reader::XmlFile ? "xml file" : input.reader == Reader::Entity ? "entity" : "workbook";
        for (std::size_t size : input.sizes) {
            const std::string name = std::string("outside XML (") + kind + "): " + input.name + ", N = " + std::to_string(size);
            benchmark::RegisterBenchmark(name.c_str(), [input, size](benchmark::State& state) { readInput(state, input, size); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    return true;
}();

} // namespace
