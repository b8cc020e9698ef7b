#pragma once

namespace lumbo {

// The lines a time strip never received, told from the hardware frame
// counter of the lines it draws: a line whose counter is more than one past
// the last one drawn follows lost lines, which the strip leaves blank at
// their time instead of closing up. A counter at 0 (a new run, or the
// counter starting again) or one behind the last (a stored line drawn
// again) follows none.
class LineGap {
public:
    // The lines lost before the line of `counter`, the counter running from
    // 0 to lastCounter; at most `width`, a whole strip.
    int Before(int counter, int lastCounter, int width);
    void Reset() { m_last = -1; }
    // Takes `frames` lines after the last one as told already (counted as
    // lost by the caller), the counter running from 0 to lastCounter.
    void Pass(int frames, int lastCounter);

private:
    int m_last = -1;
};

} // namespace lumbo
