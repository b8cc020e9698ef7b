#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumbo {

class Displays;

// A parameter change that lays the acquisition out anew (depth, sector,
// pulse rates, focus), made while imaging, is noted here and carried out
// later: the value is in effect for every getter at once, and the tables,
// the restart of imaging and the displays' settings follow once the
// changes have been quiet for kQuietMs, or at the latest kMostMs after the
// first change not carried out. A slider or a sweep thus restarts imaging a
// few times a second, and pictures come between the restarts. Every export
// but the parameter setters and getters carries a pending one out first
// (CompletePendingChanges), so that none reads a layout half changed. Its
// own thread carries it out once due when no export does, taking the SDK
// only when no other thread holds it; it lets the SDK go once the displays
// have read their settings, and lays them out (under their own lock) while
// parameter calls go on. Every other export waits for that layout first.
// While changes keep coming, the thread restarts imaging again only once
// the last restart has shown its first picture (or kFirstPictureMs went by
// without one), so that a slider never keeps the screen without pictures
// from one restart to the next.
//
// From the moment a change is noted the displays hold the old layout's
// pictures back (Displays::HoldBack) until they are laid out for it. A
// setter called while the last restart's first picture is still to come
// waits for that picture, and kShownMs more (a program's timer that polls
// the picture finds it), letting other calls in meanwhile, before it sets
// anything: a slider then shows the picture of each restart, and the next
// restart follows kMostMs after the last one.
class PendingResequence {
public:
    static constexpr int kQuietMs = 40;
    static constexpr int kMostMs = 150;
    static constexpr int kFirstPictureMs = 250;
    static constexpr int kShownMs = 50;

    PendingResequence();
    // Joins the thread, leaving a pending change undone: called with the
    // SDK held, or with no export running.
    ~PendingResequence();
    PendingResequence(const PendingResequence&) = delete;
    PendingResequence& operator=(const PendingResequence&) = delete;

    // A change to carry out; carried out at once, with the SDK held, when
    // the first one pending has waited twice kMostMs (calls back to back
    // left the thread no moment to take the SDK).
    void Note();
    // Whether the last restart's first picture is still to come, or came
    // less than kShownMs ago; never past kFirstPictureMs after the restart,
    // nor while a change is pending (its layout holds pictures back).
    bool AwaitingShownRestart();
    bool Pending() const;
    // Re-sequences and restarts imaging, then reloads every display's
    // settings; nothing when none is pending. With the SDK held.
    void Complete();
    // Returns once the displays this thread lays out are done: with the SDK
    // held, before a call that reads or changes them.
    void AwaitLayout() const;

private:
    using Clock = std::chrono::steady_clock;
    void run();
    // The pending change carried out up to the displays' layout, left to
    // the caller once it let the SDK go; with the SDK held. The displays to
    // lay out (locked), or null.
    Displays* completeToLayout();
    // Imaging restarted on these displays, with the SDK held.
    void restartedOn(Displays& displays);
    // The last restart has shown no picture yet and may still; under m_mutex.
    bool awaitingFirstPicture(Clock::time_point now) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_pending = false;
    bool m_stop = false;
    // Set, with the SDK held, while this thread lays the displays out.
    std::atomic<bool> m_layingOut{false};
    // The first change not carried out, or the restart before it when that
    // was within kMostMs: the due time counts from it.
    Clock::time_point m_first;
    // The first change not carried out, for the forced completion.
    Clock::time_point m_firstNoted;
    Clock::time_point m_last;
    // The displays of the last restart (marked with it) and their count of
    // frames shown then.
    Displays* m_restarted = nullptr;
    unsigned m_shownAtRestart = 0;
    Clock::time_point m_restartedAt;
    std::thread m_thread;
};

} // namespace lumbo
