#pragma once

#include "sysutil/VarInfo.h"

class CVariableBase;

// The frozen value of one variable, refreshed on demand. The copy keeps its
// source's metadata as well, so that it can be read safely after a store
// replaced the source; only refreshing touches the source.
class VariableCopyBase {
public:
    explicit VariableCopyBase(const CVariableBase& source);
    VariableCopyBase(const VariableCopyBase& other) = default;
    VariableCopyBase& operator=(const VariableCopyBase&) = delete;
    virtual ~VariableCopyBase() = default;

    // Takes the source's current value.
    virtual void UpdateValue() = 0;

    const VarInfo& GetInfo() const { return m_info; }
    bool IsAlias() const { return m_isAlias; }

protected:
    // Null once the source is gone without a successor.
    const CVariableBase* Source() const { return m_source; }

private:
    friend class VariableCopyCollection;

    // Whether source can take the place of this copy's source: the same
    // kind of value.
    bool Fits(const CVariableBase& source) const;
    void Rebind(const CVariableBase* source);

    const CVariableBase* m_source;
    VarInfo m_info;
    bool m_isAlias;
};
