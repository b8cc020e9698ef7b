#pragma once

#include "variables/CRange.h"

#include <memory>
#include <optional>
#include <vector>

// The ordered allowed ranges of a variable. The order is the order of
// stepping: through each interval, then on to the start of the next range,
// and from the last back to the first only when the caller wraps.
template <typename T>
class CRangeCollection {
public:
    using Traits = VariableValueTraits<T>;

    explicit CRangeCollection(const std::vector<RangeInfo>& infos)
    {
        m_ranges.reserve(20);
        for (const RangeInfo& info : infos) {
            if (!info.m_start.empty())
                m_ranges.push_back(std::make_unique<CRange<T>>(info));
        }
    }
    virtual ~CRangeCollection() = default;
    CRangeCollection(const CRangeCollection&) = delete;
    CRangeCollection& operator=(const CRangeCollection&) = delete;

    bool Contains(const T& value) const { return m_ranges.empty() || FindRange(value) >= 0; }

    bool Next(T& value, bool wrap) const { return Move(value, wrap, true); }

    // Where Next without wrap, repeated until it fails, ends; a whole
    // interval is passed in one go. False when the value lies in no range.
    bool Last(T& value) const
    {
        if (m_ranges.empty())
            return true;
        if (FindRange(value) < 0)
            return false;
        // Overlapping ranges can send the walk back to an earlier range; it
        // ends after as many jumps as could be needed without that.
        const int jumps = 2 * static_cast<int>(m_ranges.size()) + 2;
        for (int jump = 0; jump < jumps; ++jump) {
            const int i = FindRange(value);
            if (i < 0)
                return true;
            m_ranges[i]->StepToStop(value);
            if (!MoveToNeighbour(value, false, true, i))
                return true;
        }
        return true;
    }
    bool Previous(T& value, bool wrap) const { return Move(value, wrap, false); }

    bool GetRangeIndex(const T& value, int& index, int& count) const
    {
        count = static_cast<int>(m_ranges.size());
        if (m_ranges.empty()) {
            index = 0;
            return true;
        }
        index = FindRange(value);
        return index >= 0;
    }

    bool GetRangeMinMax(T& min, T& max) const
    {
        if constexpr (!Traits::kOrdered) {
            return false;
        } else {
            if (m_ranges.empty())
                return false;
            min = m_ranges.front()->GetStart();
            max = m_ranges.front()->GetTop();
            for (const auto& range : m_ranges) {
                if (max < range->GetTop())
                    max = range->GetTop();
                if (range->GetStart() < min)
                    min = range->GetStart();
            }
            return true;
        }
    }

    bool GetRangeStarts(std::vector<T>& starts, T& first, T& last) const
    {
        if (m_ranges.empty())
            return false;
        first = m_ranges.front()->GetStart();
        last = m_ranges.back()->GetStart();
        for (const auto& range : m_ranges)
            starts.push_back(range->GetStart());
        return true;
    }

    void Save(std::vector<RangeInfo>& infos) const
    {
        for (const auto& range : m_ranges) {
            RangeInfo info;
            range->Save(info);
            infos.push_back(std::move(info));
        }
    }

    bool IsEmpty() const { return m_ranges.empty(); }
    const CRange<T>& GetRange(std::size_t index) const { return *m_ranges[index]; }

private:
    int FindRange(const T& value) const
    {
        for (std::size_t i = 0; i < m_ranges.size(); ++i) {
            if (m_ranges[i]->Contains(value))
                return static_cast<int>(i);
        }
        return -1;
    }

    bool Move(T& value, bool wrap, bool up) const
    {
        const int n = static_cast<int>(m_ranges.size());
        if (n == 0)
            return false;
        const int i = FindRange(value);
        if (i >= 0) {
            if (up ? m_ranges[i]->StepUp(value) : m_ranges[i]->StepDown(value))
                return true;
            return MoveToNeighbour(value, wrap, up, i);
        }
        if constexpr (Traits::kNumeric) {
            // A value between the ranges goes to the nearest allowed value on
            // its side, and wraps round only when nothing lies that way.
            if (auto nearest = Nearest(value, up)) {
                value = *nearest;
                return true;
            }
            if (!wrap)
                return false;
            value = up ? m_ranges.front()->GetStart() : m_ranges.back()->GetTop();
            return true;
        } else {
            return MoveToNeighbour(value, wrap, up, n);
        }
    }

    // From range i (or n for none) to the start of the next range or the top
    // of the previous one.
    bool MoveToNeighbour(T& value, bool wrap, bool up, int i) const
    {
        const int n = static_cast<int>(m_ranges.size());
        if (up) {
            if (i >= n - 1 && !wrap)
                return false;
            value = m_ranges[(i + 1) % n]->GetStart();
            return true;
        }
        if (i < 1 && !wrap)
            return false;
        value = m_ranges[(n + i - 1) % n]->GetTop();
        return true;
    }

    std::optional<T> Nearest(const T& value, bool up) const
    {
        std::optional<T> best;
        for (const auto& range : m_ranges) {
            const T& candidate = up ? range->GetStart() : range->GetTop();
            const bool onItsSide = up ? value < candidate : candidate < value;
            if (!onItsSide)
                continue;
            if (!best || (up ? candidate < *best : *best < candidate))
                best = candidate;
        }
        return best;
    }

    std::vector<std::unique_ptr<CRange<T>>> m_ranges;
};
