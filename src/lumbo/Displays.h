#pragma once

#include "foundation/kvzMutex.h"
#include "imgchain/DisplayInfo.h"
#include "variables/VariableChangeSet.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CAssignedVariableCollection;
class KvzProbe;

namespace lumbo {

class CDisplay;

// The SDK's displays of the current mode, built from the descriptions of
// displays.xml whose "Exists" binding is true. The lock is the hand-over
// between the collector and the processor: the processor holds it while it
// processes, the collector only probes it.
class Displays {
public:
    Displays();
    virtual ~Displays();
    Displays(const Displays&) = delete;
    Displays& operator=(const Displays&) = delete;

    // Appends the descriptions of displays.xml in the Settings folder, bound
    // to the SDK's mode variables; a missing file adds none. Always true.
    bool Load();
    // What the caller gave a display: its size and its callback, with the
    // description the display was made from.
    struct Given {
        const void* description;
        int width;
        int height;
        std::pair<void (*)(void*, int, int), void*> callback;
    };
    // What the caller gave each of the current displays.
    std::vector<Given> GivenByCaller() const;

    // Rebuilds the displays for the current variables; true when any exists.
    // In the compound modes no B display is made: the compound display
    // shows the B frames there.
    // A display made again from the description of one before keeps that
    // one's size and callback; RemoveAll forgets them. With `given`, the
    // displays take what that names in place of what those before had (a
    // mode set up again after another was refused).
    bool Create(int imagingMode, const KvzProbe* probe, const std::vector<Given>* given = nullptr);
    // The kinds of display the SDK makes.
    static bool CanMake(EDisplayType kind);
    // The newest frames of every display in index order; called with the
    // lock held.
    bool Process();
    // How many passes of Process have shown a new frame on some display;
    // read from any thread.
    unsigned FramesShown() const { return m_framesShown.load(); }
    // Marks a restart of imaging: FirstShownSinceMark gives when the first
    // pass after it showed a frame (none yet: nullopt). From any thread.
    void MarkRestart() { m_firstShownSinceMark = 0; }
    std::optional<std::chrono::steady_clock::time_point> FirstShownSinceMark() const;
    void RemoveAll();
    // Every display reloads its settings from the variables and lays itself
    // out for them (its scan tables, its processing's buffers).
    void UpdateAll();
    // Whether a display's settings read one of the changed variables: one
    // its description binds, or the depth and zoom its layout follows. Any
    // other change leaves every display as it is laid out. With the SDK held.
    bool ReadsAny(const VariableChangeSet& changed) const;
    // How many times the displays were laid out (UpdateAll or
    // LayOutAndUnlock); read from any thread.
    unsigned Layouts() const { return m_layouts.load(); }
    // UpdateAll in two steps, for a thread that lets the SDK go between
    // them: the settings are read, with the SDK held, and the lock is taken;
    // the layout, which reads no variable, follows, and the lock goes. No
    // processing pass sees a display between the two. A HoldBack made in
    // between (a change accepted meanwhile) outlasts the layout, which is
    // of the settings before it.
    void ReadSettingsAndLock();
    // As ReadSettingsAndLock, for a caller that holds the lock already.
    void ReadSettingsLocked();
    void LayOutAndUnlock();
    // From the moment a change that lays the acquisition out anew is
    // accepted until the displays are laid out for it (LayOutAndUnlock):
    // the frames still coming are of the old layout, so a processing pass
    // shows none of them, and every display's image counts as none (the
    // image getters refuse it). Once a setter has returned, no picture of
    // the settings before reaches a callback, a getter or the cine.
    void HoldBack();
    // The layout as it stands is that of the settings again (a change was
    // taken back): its frames are shown from the next pass on.
    void ReleaseHold() { m_heldBack = false; }
    bool HeldBack() const { return m_heldBack.load(); }

    int Count() const { return static_cast<int>(m_displays.size()); }
    CDisplay* At(int index) const;
    CDisplay* OfKind(EDisplayType kind, int n) const;
    std::size_t DescriptionCount() const { return m_descriptions.size(); }

    // With wait, waits without limit; else only tries.
    bool Lock(bool wait);
    void Unlock();

private:
    struct Description {
        DisplayInfo info;
        std::unique_ptr<CAssignedVariableCollection> variables;
    };
    static std::unique_ptr<CDisplay> Make(EDisplayType kind);
    void DestroyDisplays();

    std::vector<std::unique_ptr<CDisplay>> m_displays;
    // The description each display was made from, by index.
    std::vector<const Description*> m_madeFrom;
    std::vector<Description> m_descriptions;
    kvzMutex::Handle m_lock;
    std::atomic<unsigned> m_framesShown{0};
    std::atomic<bool> m_heldBack{false};
    // How many times HoldBack was called, and how many before the settings
    // being laid out were read; under m_holding, which a hold and the end
    // of a layout take.
    std::mutex m_holding;
    unsigned m_holds = 0;
    unsigned m_holdsWhenRead = 0;
    // Held while a display tells a picture (CDisplay::SetHoldBack).
    std::mutex m_telling;
    // steady_clock ticks of the first pass that showed a frame since the
    // mark; 0 for none.
    std::atomic<std::chrono::steady_clock::rep> m_firstShownSinceMark{0};
    std::atomic<unsigned> m_layouts{0};
};

} // namespace lumbo
