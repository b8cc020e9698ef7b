#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class CineBlock;

// Pairs opto-acoustic frames with the B-mode cine by arrival time: every
// frame of both kinds is recorded with its time, so a cine position turns
// into a time and the time into the B frame and the opto-acoustic frame
// that belong to it.
class OACine {
public:
    // Nanoseconds of a steady clock.
    using Clock = std::function<int64_t()>;

    OACine();
    explicit OACine(Clock clock);
    ~OACine();
    OACine(const OACine&) = delete;
    // Takes over the other's frames and frame period, but neither its block
    // nor its time origin; detaches from its own block first.
    OACine& operator=(const OACine& other);

    // Attaches to the B-mode cine (null detaches); called while no frames
    // are written.
    void assignBlock(CineBlock* block);
    void addBFrame(short hwId, bool ringFull);
    void addOAFrame(int64_t id);

    unsigned bFrameIndexForTime(int index);
    std::optional<int64_t> oaFrameIDForTime(int index);
    int timerFrameCount();
    int getFrameCount();
    void reset();

private:
    struct OAFrame {
        int64_t id;
        int64_t time;
    };
    struct BFrame {
        short hwId;
        int64_t time;
    };

    static void notify(void* self, short hwId, bool dropped);
    int64_t now() const;
    int64_t timeFromIndex(int index) const;
    void detach();

    mutable std::mutex m_lock;
    int64_t m_origin = 0;
    std::deque<OAFrame> m_oaFrames;
    std::deque<BFrame> m_bFrames;
    uint64_t m_framePeriod = 0;
    CineBlock* m_block = nullptr;
    Clock m_clock;
};
