#pragma once

#include "variables/VariableChangeSet.h"

#include "foundation/CValue.h"
#include "sysutil/RangeInfo.h"
#include "sysutil/VarInfo.h"
#include "sysutil/VariableTypes.h"

#include <cstddef>
#include <string>
#include <vector>

class CVariableCollection;
class CVariableListener;

// One named setting of the store: its metadata, its source and the
// listeners told of each change. The value itself lives in CVariable<T>.
class CVariableBase {
public:
    CVariableBase(const VarInfo& info, ESource source);
    virtual ~CVariableBase();
    CVariableBase(const CVariableBase&) = delete;
    CVariableBase& operator=(const CVariableBase&) = delete;

    virtual std::wstring GetValueString() const = 0;
    virtual bool IsEquation() const = 0;
    virtual void LoadRanges(const std::vector<RangeInfo>& ranges) = 0;
    virtual void SaveRanges(std::vector<RangeInfo>& ranges) const = 0;
    virtual bool IsAlias() const { return false; }

    const std::string& GetID() const { return m_info.m_ID; }
    const std::wstring& GetName() const { return m_info.m_name; }
    EVariableType GetType() const { return m_info.m_type; }
    EPermissions GetWrite() const { return m_info.m_write; }
    EPermissions GetRead() const { return m_info.m_read; }
    CValue::UnitType GetUnit() const { return m_info.m_unit; }
    const std::wstring& GetDescription() const { return m_info.m_description; }
    const std::string& GetCategory() const { return m_info.m_category; }
    const std::string& GetSubCategory() const { return m_info.m_subCategory; }
    bool GetFastUpdate() const { return m_info.m_fastUpdate; }
    bool GetPreserveCine() const { return m_info.m_preserveCine; }
    const VarInfo& GetInfo() const { return m_info; }
    ESource GetSource() const { return m_source; }

protected:
    // The collection argument is used only by equations and aliases.
    virtual bool SetValueString(const std::wstring& text, const CVariableCollection* collection) = 0;
    virtual void ClearBoundaries() = 0;

    // Adds this variable to changed, then calls every listener with it.
    void NotifyListeners(VariableChangeSet& changed) const;

private:
    friend class CVariableListener;
    friend class CVariableCollection;

    void AddListener(CVariableListener* listener);
    void RemoveListener(CVariableListener* listener);

    std::vector<CVariableListener*> m_listeners;
    VarInfo m_info;
    ESource m_source;
    // Positions of the walks over m_listeners now running (notifications
    // nest); a removal before a walk's position moves it back, so that no
    // other listener is skipped.
    mutable std::vector<std::size_t*> m_walks;
};
