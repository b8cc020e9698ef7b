#pragma once

#include "variables/CAlias.h"
#include "variables/CVariableCollection.h"

#include <string>
#include <vector>

inline VarInfo MakeInfo(const std::string& id, EVariableType type, bool alias = false)
{
    VarInfo info;
    info.m_ID = id;
    info.m_type = type;
    info.m_isAlias = alias;
    return info;
}

// One range record from its start, stop and step texts.
inline RangeInfo R(const std::wstring& start, const std::wstring& stop = L"", const std::wstring& step = L"")
{
    RangeInfo info;
    info.m_start = start;
    info.m_stop = stop;
    info.m_step = step;
    return info;
}

inline std::vector<RangeInfo> Ranges(std::initializer_list<RangeInfo> ranges)
{
    return std::vector<RangeInfo>(ranges);
}

template <typename T>
constexpr EVariableType TypeOf()
{
    if constexpr (requires { VariableValueTraits<T>::kType; })
        return VariableValueTraits<T>::kType;
    else
        return VARTYPE_STRING; // the narrow text of aliases has no type of its own
}

// Opens the protected operations that the store's own readers use.
template <typename T>
class TestVariable : public CVariable<T> {
public:
    explicit TestVariable(const std::string& id = "v")
        : CVariable<T>(MakeInfo(id, TypeOf<T>()), SOURCE_SYSTEM)
    {
    }
    using CVariable<T>::SetValueString;
    using CVariable<T>::SetValueNoCheck;
    using CVariable<T>::SetValidationCallback;
    using CVariable<T>::ToPercent;
    using CVariable<T>::ClearBoundaries;
};

class TestCollection : public CVariableCollection {
public:
    using CVariableCollection::Add;
    using CVariableCollection::FindVariable;
    using CVariableCollection::NewVariable;

    template <typename T>
    CVariable<T>* AddVariable(const std::string& id, ESource source = SOURCE_SYSTEM)
    {
        auto* variable = new CVariable<T>(MakeInfo(id, TypeOf<T>()), source);
        Add(variable);
        return variable;
    }

    CAlias* AddAlias(const std::string& id, const std::string& target, EVariableType type = VARTYPE_INTEGER)
    {
        auto* alias = new CAlias(MakeInfo(id, type, true), SOURCE_SYSTEM);
        Add(alias);
        SetText(id, target);
        return alias;
    }

    // Sets a value from text as the value files do, through aliases.
    bool SetText(const std::string& id, const std::wstring& text)
    {
        CVariableBase* variable = FindVariable(id.c_str(), false);
        return variable && SetValueString(variable, text, this);
    }
    bool SetText(const std::string& id, const std::string& text)
    {
        return SetText(id, std::wstring(text.begin(), text.end()));
    }
};

// Records each notification it receives.
class RecordingListener : public CVariableListener {
public:
    void OnVariableChanged(VariableChangeSet& changed) override
    {
        ++calls;
        lastSet = changed;
    }
    using CVariableListener::EndListening;

    int calls = 0;
    int unregistered = 0;
    VariableChangeSet lastSet;

protected:
    void OnUnregisterVariable(const CVariableBase*) override { ++unregistered; }
};
