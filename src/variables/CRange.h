#pragma once

#include "variables/VariableValueTraits.h"

#include "sysutil/RangeInfo.h"

#include <type_traits>

// One allowed interval (start to stop by step) or one allowed value of a
// variable. Only numbers step; other types compare with start alone.
template <typename T>
class CRange {
public:
    using Traits = VariableValueTraits<T>;

    explicit CRange(const RangeInfo& info)
    {
        if (!info.m_start.empty())
            m_start = Traits::FromText(info.m_start);
        if (!info.m_stop.empty()) {
            m_stop = Traits::FromText(info.m_stop);
            m_hasStop = true;
        }
        if (!info.m_step.empty())
            m_step = Traits::FromText(info.m_step);
        if constexpr (Traits::kNumeric) {
            // A step that is not positive would never reach the stop: such an
            // interval still holds its values but does not step.
            m_canStep = m_hasStop && m_step > T{};
        }
    }
    virtual ~CRange() = default;

    virtual bool Contains(const T& value) const
    {
        if constexpr (Traits::kNumeric) {
            if (m_hasStop)
                return m_start <= value && value <= m_stop;
        }
        return value == m_start;
    }

    virtual bool StepUp(T& value) const
    {
        if constexpr (Traits::kNumeric) {
            if (!m_canStep || value == m_stop)
                return false;
            const Wide next = Wide(value) + Wide(m_step);
            return moveTo(value, next < Wide(m_stop) ? static_cast<T>(next) : m_stop);
        }
        return false;
    }

    virtual bool StepDown(T& value) const
    {
        if constexpr (Traits::kNumeric) {
            if (!m_canStep || value == m_start)
                return false;
            const Wide next = Wide(value) - Wide(m_step);
            return moveTo(value, next > Wide(m_start) ? static_cast<T>(next) : m_start);
        }
        return false;
    }

    // Where StepUp repeated until it fails ends: the stop of an interval
    // that steps.
    bool StepToStop(T& value) const
    {
        if constexpr (Traits::kNumeric) {
            if (m_canStep)
                return moveTo(value, m_stop);
        }
        (void)value;
        return false;
    }

    const T& GetStart() const { return m_start; }
    const T& GetTop() const { return m_hasStop ? m_stop : m_start; }
    bool HasStop() const { return m_hasStop; }

    void Save(RangeInfo& info) const
    {
        info.m_start = Traits::ToText(m_start);
        info.m_stop.clear();
        info.m_step.clear();
        if (!m_hasStop)
            return;
        info.m_stop = Traits::ToText(m_stop);
        info.m_step = Traits::ToText(m_step);
    }

private:
    // Integer steps are summed without overflow; floats step in float.
    using Wide = std::conditional_t<std::is_integral_v<T>, long long, T>;

    // A float step too small to change a large value makes no progress;
    // that counts as no step, so loops over steps always end.
    static bool moveTo(T& value, const T& next)
    {
        if (next == value)
            return false;
        value = next;
        return true;
    }

    T m_start{};
    T m_stop{};
    T m_step{};
    bool m_hasStop = false;
    bool m_canStep = false;
};
