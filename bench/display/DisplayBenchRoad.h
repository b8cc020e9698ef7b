#pragma once

// What the display benchmarks share: a display's variables in a description
// file of their own, the cine ring a road writes its frames into, the
// counters of a run, and the road itself (a frame acquired outside the
// timing, then the processing pass and, when asked, the drawing).

// First: the display's signal header before any of Qt's, whose keywords
// it would otherwise meet.
#include "Display/CDisplay.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "imgchain/DisplayInfo.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/CineBlock.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "variables/CAssignedVariableCollection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <vector>

namespace displaybench {

// The variables in a scratch folder that goes with them: the display
// rectangle of the window, "Exists", the given integers with their values
// and further variables of other types, set afterwards.
class BenchVariables {
public:
    struct Typed {
        const char* id;
        const char* type;
    };

    BenchVariables(const char* pattern, const URect& window, const std::vector<std::pair<const char*, int>>& ints,
                   const std::vector<Typed>& others = {});
    ~BenchVariables();
    BenchVariables(const BenchVariables&) = delete;
    BenchVariables& operator=(const BenchVariables&) = delete;

    CAssignedVariableCollection* assigned() { return &m_assigned; }
    void setInt(const char* id, int value);
    void setBool(const char* id, bool value);
    void setRect(const char* id, const URect& value);
    void setPoint(const char* id, const UPoint& value);

private:
    std::filesystem::path m_folder;
    kvzXMLFile m_file;
    CAssignedVariableCollection m_assigned;
};

// A cine block over memory of its own, frames of frameBytes each.
class BenchRing {
public:
    void size(std::size_t frameBytes, int frames = 4);
    // One frame of the block's size; hwid and extra as the acquisition
    // writes them.
    void write(const void* frame, short hwid = 0, short extra = 0);
    CineBlock& block() { return m_block; }

private:
    std::vector<unsigned char> m_memory;
    CineBlock m_block;
};

// A display of the kind made on the variables in parent, a window of the
// window's size.
template <typename Kind>
Kind* makeDisplay(CWnd& parent, CAssignedVariableCollection* variables, const CRect& window,
                  const DisplayInfo& info = DisplayInfo())
{
    parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, window, nullptr, 0);
    auto* display = new Kind;
    display->Create(info, variables, &parent);
    display->Update(true);
    return display;
}

// items each iteration, and the iterations as frames/s.
void countFrames(benchmark::State& state, std::int64_t items);

// The peer of a road measured with its drawing: the image chain alone, which
// draws nothing, runs a benchmark of its own and says so in its label.
template <void (*Chain)(benchmark::State&)>
void chainBesideDrawing(benchmark::State& state)
{
    Chain(state);
    state.SetLabel("different work: the image chain alone, nothing drawn");
}

// Stands for no step in runRoad.
struct NoStep {
    void operator()(int) const {}
};

// The display's road: acquire(n) outside the timing (none for NoStep), then
// deliver(n) inside it, and a pending frame processed (NeedsUpdate, Process,
// UpdateBuffers) and drawn when draw is set.
template <typename Display, typename Acquire, typename Deliver = NoStep>
void runRoad(benchmark::State& state, Display& display, Acquire acquire, bool draw, Deliver deliver = {})
{
    CClientDC dc(&display);
    int n = 0;
    for (auto _ : state) {
        if constexpr (!std::is_same_v<Acquire, NoStep>) {
            state.PauseTiming();
            acquire(n);
            state.ResumeTiming();
        }
        deliver(n++);
        if (!display.NeedsUpdate()) {
            state.SkipWithError("no pending frame");
            break;
        }
        display.Process();
        display.UpdateBuffers();
        if (draw)
            display.Draw(&dc);
        benchmark::ClobberMemory();
    }
}

} // namespace displaybench
