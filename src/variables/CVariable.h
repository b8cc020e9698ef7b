#pragma once

#include "variables/CEquation.h"
#include "variables/CRangeCollection.h"
#include "variables/CVariableBase.h"
#include "variables/VariableValueTraits.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// A variable holding a value of type T, restricted and stepped by its
// optional ranges, tested by an optional validation callback and, for int
// and float, optionally computed by an equation over other variables.
template <typename T>
class CVariable : public CVariableBase {
public:
    using Traits = VariableValueTraits<T>;
    using ValidationCallback = bool (*)(const T&);

    CVariable(const VarInfo& info, ESource source) : CVariableBase(info, source) {}
    // The equation and ranges go before the base unregisters the listeners.
    ~CVariable() override
    {
        m_equation.reset();
        m_ranges.reset();
    }

    const T& GetValue() const { return m_value; }

    // True when the value is acceptable, whether or not it changed; an equal
    // value notifies nobody.
    bool SetValue(const T& value, VariableChangeSet& changed)
    {
        if (!CanSetValue(value))
            return false;
        SetValueNoCheck(value, changed);
        return true;
    }

    bool CanSetValue(const T& value) const { return !m_equation && PassesTests(value); }

    bool Increment(bool wrap, VariableChangeSet& changed) { return StoreIfChanged(TestIncrement(wrap), changed); }
    bool Decrement(bool wrap, VariableChangeSet& changed) { return StoreIfChanged(TestDecrement(wrap), changed); }
    T TestIncrement(bool wrap) const { return Step(wrap, true); }
    T TestDecrement(bool wrap) const { return Step(wrap, false); }

    // Moves to the last allowed value; a value outside every range stays.
    bool MaximizeValue(VariableChangeSet& changed)
    {
        if (!m_ranges)
            return false;
        T candidate = m_value;
        if (m_ranges->Last(candidate))
            StoreIfChanged(candidate, changed);
        return true;
    }

    bool GetRangeIndex(int& index, int& count) const
    {
        return m_ranges && m_ranges->GetRangeIndex(m_value, index, count);
    }
    bool GetRangeMinMax(T& min, T& max) const { return m_ranges && m_ranges->GetRangeMinMax(min, max); }
    bool GetRangeStarts(std::vector<T>& starts, T& first, T& last) const
    {
        return m_ranges && m_ranges->GetRangeStarts(starts, first, last);
    }

    CValue GetValueClass() const
    {
        if constexpr (std::is_same_v<T, std::string>)
            return CValue(0.0, CValue::UNIT_NONE);
        else if constexpr (std::is_arithmetic_v<T>)
            return CValue(static_cast<double>(m_value), GetUnit());
        else
            return CValue(0.0, GetUnit());
    }
    CValue GetValuePercent() const { return CValue(ToPercent(), CValue::UNIT_PERCENT); }

    bool operator==(T value) const { return m_value == value; }
    bool operator!=(T value) const { return !(m_value == value); }

    std::wstring GetValueString() const override { return Traits::ToText(m_value); }
    bool IsEquation() const override { return m_equation != nullptr; }

    void LoadRanges(const std::vector<RangeInfo>& ranges) override
    {
        m_ranges.reset();
        if (!ranges.empty())
            m_ranges = std::make_unique<CRangeCollection<T>>(ranges);
    }

    void SaveRanges(std::vector<RangeInfo>& ranges) const override
    {
        ranges.clear();
        if (m_ranges)
            m_ranges->Save(ranges);
    }

protected:
    friend class CVariableCollection;
    friend class CEquation;
    // Stepping stores past the tests, as an equation does.
    friend class VariableWriter;

    // Stores and notifies when the value differs; no test.
    void SetValueNoCheck(const T& value, VariableChangeSet& changed) { StoreIfChanged(value, changed); }

    void RangelessIncrement(T& value) const { RangelessStep(value, true); }
    void RangelessDecrement(T& value) const { RangelessStep(value, false); }

    double ToPercent() const
    {
        if constexpr (Traits::kNumeric) {
            if (!m_ranges || m_ranges->IsEmpty())
                return 0.0;
            // The differences are taken in the value's type (ints without
            // overflow), the rest in double.
            using Wide = std::conditional_t<std::is_integral_v<T>, long long, T>;
            const CRange<T>& first = m_ranges->GetRange(0);
            const Wide span = Wide(first.GetTop()) - Wide(first.GetStart());
            if (span == Wide{})
                return 0.0;
            const Wide offset = Wide(m_value) - Wide(first.GetStart());
            return static_cast<double>(offset) * 100.0 / static_cast<double>(span);
        } else {
            return 0.0;
        }
    }

    // An "eq:" text gives an int or float variable a new equation; any other
    // text is read by the type's rule and set through the tests. A refused
    // value keeps the variable as it was, its equation included.
    bool SetValueString(const std::wstring& text, const CVariableCollection* collection) override
    {
        if constexpr (Traits::kNumeric) {
            if (text.rfind(L"eq:", 0) == 0) {
                m_equation.reset();
                const std::string expression = static_cast<const char*>(kvzString(text.substr(3)));
                m_equation = std::make_unique<CEquation>(expression, this, collection);
                return true;
            }
        }
        const T value = Traits::FromText(text);
        if (!PassesTests(value))
            return false;
        m_equation.reset();
        VariableChangeSet changed;
        SetValueNoCheck(value, changed);
        return true;
    }

    void ClearBoundaries() override { m_ranges.reset(); }

    // Stores without tests and without telling anyone.
    void StoreWithoutNotice(const T& value) { m_value = value; }

    // Sets the callback (the collection installs it).
    void SetValidationCallback(ValidationCallback callback) { m_callback = callback; }
    ValidationCallback GetValidationCallback() const { return m_callback; }

    // Stores directly and notifies when the value differs.
    bool StoreIfChanged(const T& value, VariableChangeSet& changed)
    {
        if (value == m_value)
            return false;
        m_value = value;
        NotifyListeners(changed);
        return true;
    }

private:
    // Bounds the searches of stepping and maximising, which a callback that
    // refuses every allowed value would otherwise run round for ever.
    static constexpr int kMaxSteps = 100000;

    bool PassesTests(const T& value) const
    {
        if (m_ranges && !m_ranges->Contains(value))
            return false;
        return !m_callback || m_callback(value);
    }

    T Step(bool wrap, bool up) const
    {
        T candidate = m_value;
        if (!m_ranges) {
            RangelessStep(candidate, up);
            return candidate;
        }
        std::optional<T> first;
        for (int steps = 0; steps < kMaxSteps; ++steps) {
            if (!(up ? m_ranges->Next(candidate, wrap) : m_ranges->Previous(candidate, wrap)))
                return m_value;
            if (!m_callback || m_callback(candidate))
                return candidate;
            // Back where the search began: nothing is accepted.
            if (candidate == m_value || (first && candidate == *first))
                return m_value;
            if (!first)
                first = candidate;
        }
        return m_value;
    }

    // int steps by one and bool to true or false, when the callback agrees;
    // no other type steps without ranges.
    void RangelessStep(T& value, bool up) const
    {
        if constexpr (std::is_same_v<T, int>) {
            if (value == (up ? INT_MAX : INT_MIN))
                return;
            const int next = up ? value + 1 : value - 1;
            if (!m_callback || m_callback(next))
                value = next;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!m_callback || m_callback(up))
                value = up;
        } else {
            (void)value;
            (void)up;
        }
    }

    std::unique_ptr<CEquation> m_equation;
    std::unique_ptr<CRangeCollection<T>> m_ranges;
    T m_value{};
    ValidationCallback m_callback = nullptr;
};

// The variable as a CVariable<T> when it exists, is no alias and its
// metadata type is type; null otherwise. No run-time type information.
template <typename T>
CVariable<T>* VariableCast(CVariableBase* variable, EVariableType type)
{
    if (!variable || variable->IsAlias() || variable->GetType() != type)
        return nullptr;
    return static_cast<CVariable<T>*>(variable);
}

template <typename T>
const CVariable<T>* VariableCast(const CVariableBase* variable, EVariableType type)
{
    return VariableCast<T>(const_cast<CVariableBase*>(variable), type);
}

template <typename T>
const T& VariableValueOr(const CVariableBase* variable, const T& fallback, EVariableType type)
{
    const CVariable<T>* typed = VariableCast<T>(variable, type);
    return typed ? typed->GetValue() : fallback;
}

extern template class CVariable<int>;
extern template class CVariable<float>;
extern template class CVariable<std::wstring>;
extern template class CVariable<UGainCurve>;
extern template class CVariable<URect>;
extern template class CVariable<UCurve>;
extern template class CVariable<UColor>;
extern template class CVariable<bool>;
extern template class CVariable<std::vector<int>>;
extern template class CVariable<UPoint>;
extern template class CVariable<UScanConvert>;
extern template class CVariable<std::string>;
