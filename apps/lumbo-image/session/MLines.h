// The M lines as the collector hands them on: where along each the moving
// wall's echo lies, searched for about where the board puts the wall.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace lumbo_image {

// The depth of the strongest echo along an RF line of `samples` 16-bit
// samples, in samples: the peak of the echo's envelope (the rectified line
// averaged over a few samples), refined by the samples around it.
double strongestEcho(const std::int16_t* line, int samples);

// The depths of the strongest echo along M lines as they come, µm, one line
// period apart: every line of the newest ones, where the strip drops the
// lines that come while it draws and the cine memory keeps only the last
// second of them. Lines the collector never handed on (held up on a busy
// machine for longer than the acquisition memory holds, it takes up the
// newer lap) are told from the lines' counter and kept at their time, not
// a number, as the strip leaves them black: the lines read keep their
// times whatever the machine's pace.
class WallTrace {
public:
    // From now on, the lines of the cine block that starts at `mLines`,
    // each of which spans windowSize µm from windowStart; the echo is
    // looked for from searchFrom to searchTo µm: the whole window when both
    // are 0, nowhere when searchTo lies before searchFrom. The newest
    // `kept` lines are held, however long the run.
    void follow(const void* mLines, int frameBytes, int windowStart, int windowSize, std::size_t kept,
                double searchFrom = 0, double searchTo = 0);
    static void onFrame(void* user, void* data, int, unsigned tag);
    // Whether the lines are searched at all: the search lies in their window.
    bool searching() const;
    // Oldest first; not a number for a line lost.
    std::vector<double> depths() const;
    // The lines held, those lost among them: the newest, at most the
    // `kept` followed.
    std::size_t lines() const;
    // Lines lost since following began, each kept at its time while held.
    // (A stretch lost within which the counter wrapped is of no length the
    // counter tells: the lines before it are forgotten instead.)
    long lost() const;

private:
    void keep(double depth);

    mutable std::mutex m_mutex;
    const char* m_start = nullptr;
    int m_samples = 0;
    int m_windowStart = 0;
    double m_micronsPerSample = 0;
    int m_first = 0;
    int m_count = 0;
    std::size_t m_kept = 0;
    std::deque<double> m_depths;
    long m_lost = 0;
    int m_counter = -1;
};

} // namespace lumbo_image
