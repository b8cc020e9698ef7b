#pragma once

#include "variables/CVariable.h"
#include "variables/VariableCopyBase.h"

// The frozen value of a CVariable<T>; for an alias (T std::string) the id
// of the variable it stood for.
template <typename T>
class VariableCopy : public VariableCopyBase {
public:
    explicit VariableCopy(const CVariable<T>& source) : VariableCopyBase(source), m_value(source.GetValue()) {}

    const T& GetValue() const { return m_value; }

    void UpdateValue() override
    {
        // The source's kind was checked when it was bound.
        if (const CVariableBase* source = Source())
            m_value = static_cast<const CVariable<T>*>(source)->GetValue();
    }

private:
    T m_value;
};
