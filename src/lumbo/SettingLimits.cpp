#include "lumbo/SettingLimits.h"

#include "lumbo/Collector.h"
#include "imgchain/IQProcessor.h"
#include "lumbo/LumboState.h"
#include "sysutil/CineBlock.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/CineMemory.h"
#include "seqbuild/Sequencer.h"
#include "seqbuild/SequencerBX.h"
#include "sysutil/VariableTypes.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <climits>
#include <cstring>
#include <vector>

namespace lumbo {

namespace {

constexpr int kAbsent = INT_MIN;

// A sample of RF is two bytes.
constexpr double kBytesPerSample = 2.0;

class SequencerReads {
public:
    SequencerReads(const Sequencer& sequencer, const CSequencerVariables& variables) : m_variables(variables)
    {
        sequencer.GetVariablesToAssign(m_names);
    }

    bool reads(const char* name) const
    {
        return std::any_of(m_names.begin(), m_names.end(),
                           [&](const varAssignments& a) { return a.name && std::strcmp(a.name, name) == 0; });
    }
    // The value the sequencer would read; kAbsent when it reads none.
    int value(const char* name, int fallback = kAbsent) const
    {
        if (!reads(name))
            return kAbsent;
        int read = fallback;
        int mask = 0;
        m_variables.getVarValue(name, read, mask, 0, fallback);
        return read;
    }

private:
    const CSequencerVariables& m_variables;
    std::vector<varAssignments> m_names;
};

std::wstring setting(const char* name, int value, const wchar_t* reason)
{
    return platform::wformat(L"\"%S\" is %d: %s", name, value, reason);
}

// The compound angle settings a sequence of `angles` sub-frames, `sides` of
// them side frames, steers by: the regular frames' pairs out from the
// centre by "BXIQ Angle 1" on, the side frames' by "BXIQ Angle New 1" on.
std::vector<std::string> compoundAnglesUsed(int angles, int sides)
{
    std::vector<std::string> names;
    const int regular = angles - sides;
    const int centre = regular / 2;
    for (int frame = 0; frame < angles; ++frame) {
        if (frame == centre && frame < regular)
            continue;
        const int entry = frame < regular ? std::min(std::abs(frame - centre) - 1, 4)
                                          : std::clamp(std::min(frame - sides, 2) + 4, 0, 6);
        const std::string name =
            entry < 4 ? "BXIQ Angle " + std::to_string(entry + 1) : "BXIQ Angle New " + std::to_string(entry - 3);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

std::wstring megabytes(double bytes)
{
    // A cine of a few bytes would read as "0 MB".
    if (bytes < 1024.0 * 1024.0)
        return platform::wformat(L"%.0f bytes", bytes);
    return platform::wformat(L"%.0f MB", bytes / (1024.0 * 1024.0));
}

} // namespace

std::wstring refusedSetting(const Sequencer& sequencer, const CSequencerVariables& variables, long long memoryBytes,
                            int mostSteering)
{
    const SequencerReads reads(sequencer, variables);
    for (const char* period : {"B Line Density", "Color PRP", "Dual: Color PRP", "PW PRP", "M LRP", "Color Ensemble"}) {
        const int value = reads.value(period);
        if (value != kAbsent && value <= 0)
            return setting(period, value,
                           std::strcmp(period, "B Line Density") == 0 ? L"a frame needs at least one line"
                           : std::strcmp(period, "Color Ensemble") == 0
                               ? L"a colour line needs at least one pulse"
                               : L"a pulse repetition period of no time repeats no pulse");
    }
    if (const int angles = reads.value("BXIQ Num Angles");
        angles != kAbsent && (angles < 1 || angles > SequencerBX::kMaxSubFrames))
        return setting("BXIQ Num Angles", angles,
                       platform::wformat(L"a compound frame takes 1 to %d angles", SequencerBX::kMaxSubFrames).c_str());
    // A compound angle past the probe's steering would be held to it.
    if (const int angles = reads.value("BXIQ Num Angles"); angles != kAbsent && mostSteering > 0) {
        const int sides = std::max(reads.value("BXIQ Num Side Frames", 0), 0);
        for (const std::string& name : compoundAnglesUsed(angles, std::min(sides, angles))) {
            const int angle = reads.value(name.c_str());
            if (angle != kAbsent && std::abs(angle) > mostSteering)
                return setting(name.c_str(), angle,
                               platform::wformat(L"the probe steers at most %d (%g degrees) either way", mostSteering,
                                                 mostSteering / 1000.0)
                                   .c_str());
        }
    }

    // The frame's size: its lines (the colour ones once per pulse of the
    // ensemble) of as many samples as the image's depth takes there and back.
    const int density = reads.value("B Line Density");
    if (density == kAbsent || memoryBytes <= 0)
        return {};
    const double lines = double(density) + std::max(0, reads.value("B Line Density (Adjust)", 0));
    const int depth = reads.value("B Image Depth", 0);
    const int velocity = reads.value("B Sound Velocity", 1540);
    const int sampling = reads.value("B Sampling Freq", 40000000);
    const double samples = velocity > 0 ? std::max(0, depth) * 1e-6 * 2.0 / velocity * std::max(0, sampling) : 0.0;
    const int ensemble = reads.value("Color Ensemble", 1);
    const double frameBytes = lines * std::max(1, ensemble == kAbsent ? 1 : ensemble) * samples * kBytesPerSample;
    if (frameBytes <= double(memoryBytes))
        return {};
    const char* name = ensemble != kAbsent && ensemble > 1 && lines * samples * kBytesPerSample <= double(memoryBytes)
                           ? "Color Ensemble"
                           : "B Line Density";
    const bool colour = ensemble != kAbsent && ensemble > 1;
    const std::wstring reason =
        platform::wformat(L"a frame of %.0f lines%s of %.0f samples takes %s, more than the %s the frames are "
                          L"collected into",
                          lines, colour ? L" (each sent once per pulse of the colour ensemble)" : L"", samples,
                          megabytes(frameBytes).c_str(), megabytes(double(memoryBytes)).c_str());
    return setting(name, reads.value(name), reason.c_str());
}

std::wstring refusedFrames(const Sequencer& sequencer, const CSequencerVariables& variables)
{
    const SequencerReads reads(sequencer, variables);
    for (unsigned i = 0; const CineBlock* block = sequencer.GetBlockByType(udtRF, i); ++i) {
        if (block->GetNumLines() <= static_cast<unsigned>(IQProcessor::maxLines))
            continue;
        const wchar_t* name = reads.reads("B Line Density") ? L"B Line Density" : L"";
        const std::wstring reason = platform::wformat(
            L"a frame of %u lines, more than the %d the image processing holds", block->GetNumLines(),
            IQProcessor::maxLines);
        if (!*name)
            return reason;
        return platform::wformat(L"\"%s\" is %d: %s", name, reads.value("B Line Density"), reason.c_str());
    }
    return {};
}

namespace {

bool logRefusal(const std::wstring& why)
{
    if (why.empty())
        return true;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"The settings cannot image: %s", why.c_str());
    return false;
}

} // namespace

bool framesCanBeProcessed(const Sequencer& sequencer, const CSequencerVariables& variables)
{
    return logRefusal(refusedFrames(sequencer, variables));
}

bool settingsCanImage(const Sequencer& sequencer, const CSequencerVariables& variables)
{
    LumboState& state = LumboState::Get();
    long long memoryBytes = 0;
    if (state.collector) {
        const long long dma = state.collector->GetDmaMemory().getSize();
        const long long cine = state.collector->GetCineMemory().GetSize();
        memoryBytes = dma > 0 && cine > 0 ? std::min(dma, cine) : std::max(dma, cine);
    }
    return logRefusal(
        refusedSetting(sequencer, variables, memoryBytes, std::abs(state.currentProbe.m_maxSteerAngle)));
}

} // namespace lumbo
