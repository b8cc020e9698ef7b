#pragma once

#include "platform/gui/CWnd.h"

#include <cstdint>
#include <string>

// A small painted bar that shows how much of a medium's capacity a set of
// files will use: a megabyte scale with ticks, the used space in blue, a
// dotted red line at the free space, a dark red segment where the used space
// exceeds it, and the part already completed in yellow. The scale adapts to
// the medium's size. Each mark is a byte count, -1 while unset. GUI thread
// only.
class CFreeSpaceBar : public CWnd {
public:
    CFreeSpaceBar() = default;

    void SetFreeMark(std::int64_t bytes);
    void SetUsedMark(std::int64_t bytes);
    void SetCompleteMark(std::int64_t bytes);
    // Add to a mark; an unset mark counts as 0.
    void AddUsed(std::int64_t bytes);
    void AddComplete(std::int64_t bytes);

    std::int64_t GetFreeMark() const { return m_freeMark; }
    std::int64_t GetUsedMark() const { return m_usedMark; }
    std::int64_t GetCompleteMark() const { return m_completeMark; }
    double GetFreeMB() const { return ToMegabytes(m_freeMark); }
    double GetUsedMB() const { return ToMegabytes(m_usedMark); }
    double GetCompleteMB() const { return ToMegabytes(m_completeMark); }

    // FALSE while the free mark is unset; else whether used exceeds free.
    BOOL IsOver() const;
    // "Free Space: ...\nUsed Space: ...\n", each "%.2fMB" or "unknown".
    std::wstring GetTooltip() const;

    // Megabytes per 25-pixel step of the scale for a capacity of capacityMB
    // megabytes on a bar width pixels wide.
    static double ScaleStep(double capacityMB, int width);
    // The label of the n-th tick for a step of q megabytes ("150MB", "1.12MB").
    static std::wstring ScaleLabel(int n, double q);

protected:
    void OnPaint() override;

private:
    static double ToMegabytes(std::int64_t bytes) { return double(bytes) * (1.0 / 1024) * (1.0 / 1024); }
    void SetMark(std::int64_t& mark, std::int64_t bytes);

    std::int64_t m_freeMark = -1;
    std::int64_t m_usedMark = -1;
    std::int64_t m_completeMark = -1;
};
