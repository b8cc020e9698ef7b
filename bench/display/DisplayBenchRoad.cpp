#include "DisplayBenchRoad.h"

#include "variables/CVariable.h"

#include <fstream>
#include <string>

namespace displaybench {

BenchVariables::BenchVariables(const char* pattern, const URect& window,
                               const std::vector<std::pair<const char*, int>>& ints, const std::vector<Typed>& others)
{
    std::string folder = pattern;
    m_folder = mkdtemp(folder.data());
    std::ofstream xml(m_folder / "display.xml");
    xml << "<display><variables>\n<variable id=\"Display Rectangle\" type=\"rectangle\"/>\n"
           "<variable id=\"Exists\" type=\"boolean\"/>\n";
    for (const auto& [id, value] : ints)
        xml << "<variable id=\"" << id << "\" type=\"integer\"/>\n";
    for (const Typed& v : others)
        xml << "<variable id=\"" << v.id << "\" type=\"" << v.type << "\"/>\n";
    xml << "</variables></display>\n";
    xml.close();
    m_file.open((m_folder / "display.xml").wstring(), true);
    m_assigned.Initialize(m_file.getRootElement(), {});
    setRect("Display Rectangle", window);
    setBool("Exists", true);
    for (const auto& [id, value] : ints)
        setInt(id, value);
}

BenchVariables::~BenchVariables()
{
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void BenchVariables::setInt(const char* id, int value)
{
    VariableChangeSet changed;
    if (auto* v = m_assigned.WriteInt(id))
        v->SetValue(value, changed);
}

void BenchVariables::setBool(const char* id, bool value)
{
    VariableChangeSet changed;
    if (auto* v = m_assigned.WriteBoolean(id))
        v->SetValue(value, changed);
}

void BenchVariables::setRect(const char* id, const URect& value)
{
    VariableChangeSet changed;
    if (auto* v = m_assigned.WriteRect(id))
        v->SetValue(value, changed);
}

void BenchVariables::setPoint(const char* id, const UPoint& value)
{
    VariableChangeSet changed;
    if (auto* v = m_assigned.WritePoint(id))
        v->SetValue(value, changed);
}

void BenchRing::size(std::size_t frameBytes, int frames)
{
    m_memory.resize(static_cast<std::size_t>(frames) * (frameBytes + 64));
    m_block.Resize(m_memory.data(), static_cast<unsigned>(m_memory.size()));
    m_block.SetupFrames().SetLines(1).SetLineSize(static_cast<unsigned>(frameBytes)).SetLastFrameId(16000);
}

void BenchRing::write(const void* frame, short hwid, short extra)
{
    CriticalSectionLock lock(m_block.GetCriticalSection());
    m_block.WriteFrame(static_cast<const unsigned char*>(frame), m_block.GetDataSize(), hwid, extra, false);
}

void countFrames(benchmark::State& state, std::int64_t items)
{
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace displaybench
