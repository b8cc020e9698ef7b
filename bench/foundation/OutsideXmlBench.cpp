// Outside XML files of the shapes in OutsideXmlShapes.h, at scale 1 and 4,
// through each reader of this library: kvzXMLFile::open and checkDocument
// (xerces), CEntity::Load and a stylesheet's document() (libxml2). One read
// each; reports milliseconds (ms), the peak memory above what the process
// held before (MB), and whether the file was read whole (read, 1) or
// refused (0). Each reader should refuse a shape or read it within 0.5 s
// and 150 MB at both scales; a shape read whole should take about four
// times as long at scale 4, not sixteen.
#include "OutsideXmlShapes.h"

#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

std::filesystem::path folder()
{
    static const std::filesystem::path path = outsidexml::scratchFolder("kvzoutsidexml");
    return path;
}

using Reader = bool (*)(const std::wstring& path);

bool open(const std::wstring& path)
{
    kvzXMLFile file;
    return file.open(path, false);
}

bool check(const std::wstring& path)
{
    kvzXMLFile file;
    return file.checkDocument(path);
}

bool load(const std::wstring& path)
{
    CEntity entity;
    return entity.Load(path.c_str(), 0) == 1;
}

// A stylesheet counting the elements of the shape's file, read through
// document().
bool stylesheet(const std::wstring& path)
{
    const std::filesystem::path source = folder() / "source.xml";
    const std::filesystem::path xsl = folder() / "count.xsl";
    outsidexml::writeFile(source.string(), "<r/>");
    outsidexml::writeFile(xsl.string(),
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:template match=\"/\"><n><xsl:value-of select=\"count(document('"
                              + std::filesystem::path(path).filename().string()
                              + "')//*)\"/></n></xsl:template></xsl:stylesheet>");
    CEntity result = CEntity::Transform(source.wstring().c_str(), xsl.wstring().c_str());
    return result.IsValid() && result.GetText() != L"0" && result.GetText() != L"NaN";
}

struct Named {
    const char* name;
    Reader read;
};
const Named kReaders[] = {{"open", open}, {"checkDocument", check}, {"CEntity::Load", load},
                          {"document()", stylesheet}};

void BM_OutsideXml(benchmark::State& state, const outsidexml::Shape* shape, const Named* reader, std::size_t scale)
{
    const std::filesystem::path file = folder() / "shape.xml";
    outsidexml::writeFile(file.string(), shape->make(scale));
    state.counters["KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
    for (auto _ : state) {
        outsidexml::Quiet quiet;
        const outsidexml::Cost cost = outsidexml::measured([&] { return reader->read(file.wstring()); });
        outsidexml::record(state, cost);
    }
    std::filesystem::remove(file);
}

const bool g_registered = [] {
    for (const outsidexml::Shape& shape : outsidexml::kShapes)
        for (const Named& reader : kReaders)
            for (const std::size_t scale : {1, 4})
                benchmark::RegisterBenchmark((std::string(shape.name) + " x" + std::to_string(scale) + " / "
                                              + reader.name).c_str(),
                                             BM_OutsideXml, &shape, &reader, scale)
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
