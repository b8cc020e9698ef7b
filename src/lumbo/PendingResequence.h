#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class CVariableBase;
class Sequencer;

namespace lumbo {

class Displays;

// A parameter change that lays the acquisition out anew (depth, sector,
// pulse rates, focus) is noted here and carried out later: the setter
// returns at once, the value is in effect for every parameter getter at
// once. While imaging, the tables, the restart of imaging and the
// displays' settings follow once the changes have been quiet for kQuietMs,
// or at the latest kMostMs after the first change not carried out, with
// the newest values. While changes keep coming the thread restarts imaging
// again only once the last restart has shown its first picture (or
// kFirstPictureMs went by without one), and right after a change rather
// than into the next one. While imaging is stopped nothing is laid out
// until imaging needs it: lumboRunImage lays a change out first, unless a
// slider still moves (StillChanging), when it starts with the layout as it
// stands and leaves the change to this thread, as one made while imaging.
// The exports that read the layout (geometry, frames, cine, frame rate)
// carry nothing out: they answer for the layout made last. Other exports
// that set up or change what imaging runs carry a pending change out first
// (CompletePendingChanges). Its own thread carries it out when due, taking
// the SDK only when no other thread holds it (in turn, for a short while,
// once other threads' calls kept it from the SDK for twice kMostMs); it
// lets the SDK go once the displays have read their settings, and lays
// them out (under their own lock) while parameter calls go on. A call that
// reads or changes the displays waits for that layout first, without
// holding the SDK (AwaitLayoutUnheld), so that setters go on meanwhile.
//
// A restart's tables (the sequencer's layout, some milliseconds to some
// tens) are calculated without the SDK held: with it the thread marks the
// layout under way, stops the board and reads the values as they stand
// into the sequencer; it lets the SDK go to join the collector (the
// processing's last pass shown, its callback's calls) and lock the
// displays, and for the calculation, and takes it again to load the
// tables and restart imaging. Meanwhile the sequencer is the
// thread's own: a setter records its value and notes the change for the
// next layout, weighed once this one is done (one that lays the acquisition
// out anew has it calculated again before imaging restarts; a gain, or a
// value taken back, goes to the running board or is dropped as ever); the frame rates are
// those of the layout before; every other call that reads or changes
// imaging waits for the calculation, without the SDK held where it can
// (AwaitLayoutUnheld) or letting it go for the calls behind while it
// waits (the thread loads the layout, restarts imaging and lays the
// displays out, which stay locked from the stop until then).
//
// From the moment a change is noted the displays hold the old layout's
// pictures back (Displays::HoldBack) and the collector the old layout's
// raw frames (Collector::HoldRawFrames) until imaging restarts for it. A
// change that brings every value set since the last layout back to what
// it was laid out with (a slider moved back) is nothing to carry out: the
// displays and the collector let the running layout's pictures and frames
// through again.
class PendingResequence {
public:
    static constexpr int kQuietMs = 40;
    static constexpr int kMostMs = 80;
    static constexpr int kFirstPictureMs = 250;

    // The variable a setter set, and its value before.
    struct Setting {
        CVariableBase* variable;
        std::wstring before;
    };

    PendingResequence();
    // Joins the thread, leaving a pending change undone: called with the
    // SDK held, or with no export running.
    ~PendingResequence();
    PendingResequence(const PendingResequence&) = delete;
    PendingResequence& operator=(const PendingResequence&) = delete;

    // A change to carry out, with the SDK held: the setting made, or null
    // when the change came otherwise (it is then carried out whatever
    // follows).
    void Note(const Setting* setting);
    bool Pending() const;
    // Re-sequences and restarts imaging, then reloads every display's
    // settings; nothing when none is pending. With the SDK held.
    void Complete();
    // Returns once the displays this thread lays out are done: with the SDK
    // held, before a call that reads or changes them.
    void AwaitLayout() const;
    // The displays are being laid out after a restart (AwaitLayout would
    // wait). Any thread.
    bool LayingOut() const { return m_layingOut.load(); }
    // A layout is being calculated without the SDK held, or waits to be
    // loaded: the sequencer is the re-sequencing thread's. Any thread.
    bool Calculating() const;
    // A calculation that a call reading the sequencer waits for: one under
    // way, or one done that waits to be loaded; once the exit's end of the
    // SDK has begun none is loaded, and only one under way is waited for.
    bool CalculationAwaited() const;
    // Returns once a restart has joined the collector (which it does
    // without the SDK held, waiting for the SDK's threads), at once when
    // none does. Any thread.
    void AwaitCollectorJoined() const;
    // While Calculating: the frame rates (GetFR(false), GetFR(true)) of the
    // layout that ran before; false otherwise.
    bool RatesBefore(double& frameRate, double& dataRate) const;

    // Whether a change is pending and a slider still moves: the last two
    // setter calls that noted a change set the same parameter less than
    // kQuietMs apart, the last less than kQuietMs ago. A program setting
    // several parameters up one after the other moves no slider.
    bool StillChanging() const;
    // Imaging started: a change left pending while it was stopped is now
    // due as one made while imaging.
    void ImagingStarted();
    // Returns once no display layout of this thread is under way, waiting
    // at most kFirstPictureMs: for a program's thread that holds no export
    // yet, so that the wait holds no setter up. Any thread, any time (also
    // without an SDK started).
    static void AwaitLayoutUnheld();

private:
    using Clock = std::chrono::steady_clock;
    void run();
    // The pending change carried out up to the displays' layout, left to
    // the caller once it let the SDK go; with the SDK held. The displays to
    // lay out (locked), or null.
    Displays* completeToLayout();
    // Imaging restarted on these displays, with the SDK held.
    void restartedOn(Displays& displays);
    // With the SDK held, while imaging: stops the board for a layout to
    // calculate without the SDK; false, changing nothing, where the change
    // needs no such layout.
    bool startCalculation();
    // Without the SDK held, after startCalculation: joins the collector,
    // lets the last pass end and locks the displays.
    void stopCollecting();
    // The calculation, without the SDK held; the displays stay locked until
    // they are laid out for it.
    void calculate();
    // With the SDK held: the layout calculated loaded and imaging restarted;
    // the displays to lay out (locked), or null. A layout superseded by a
    // change meanwhile is left to calculate again (calculationUnderWay).
    Displays* publishCalculated();
    bool calculationUnderWay() const;
    // publishCalculated once this thread has the SDK in turn; null, the
    // displays unlocked, when the thread stops meanwhile.
    Displays* publishInTurn();
    // The variables read and written as they are again once the layout
    // calculated is loaded; with the SDK held.
    static void thaw();
    // The displays' layout after a restart, with the SDK held or not.
    void layOut(Displays* displays);
    // The last restart has shown no picture yet and may still; under m_mutex.
    bool awaitingFirstPicture(Clock::time_point now) const;
    // When the pending change is due; under m_mutex.
    Clock::time_point dueAt(Clock::time_point now) const;
    // Every value set since the last layout is back to what it was laid
    // out with, or those that are not the running board takes (a gain):
    // the sequencer then marks only what they change. With the SDK held.
    bool backToLaidOut();
    // The pending change dropped: the running layout is that of the values
    // as set, what is still marked loaded into the running board. With the
    // SDK held.
    void dropPending();
    // Lets the held pictures and frames through; with the SDK held.
    static void releaseHolds();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_pending = false;
    bool m_stop = false;
    // Counts the changes noted and the starts of imaging: a thread that
    // found imaging stopped waits for the next.
    unsigned m_wakes = 0;
    // The setter call that noted a change last, when, the first variable it
    // set, and whether it set the one the call before set, soon after;
    // kept when a change is taken back.
    unsigned m_lastCall = 0;
    Clock::time_point m_lastCallAt;
    const CVariableBase* m_lastCallSet = nullptr;
    bool m_sliding = false;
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
    // The values the variables set since the last layout had then; with
    // the SDK held. m_unknown: a change came with no setting to compare.
    std::map<CVariableBase*, std::wstring> m_laidOut;
    bool m_unknown = false;
    // The calculation without the SDK: under way, done and waiting to be
    // loaded, or none; under m_mutex.
    enum class Calculation { None, UnderWay, Done };
    Calculation m_calculation = Calculation::None;
    bool m_calculated = false;
    // Set from the stop of the board until the collector has been joined.
    bool m_joiningUnheld = false;
    Sequencer* m_calculating = nullptr;
    Displays* m_calculatingUnder = nullptr;
    double m_ratesBefore[2] = {0.0, 0.0};
    std::thread m_thread;
};

} // namespace lumbo
