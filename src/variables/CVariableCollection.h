#pragma once

#include "variables/CAlias.h"
#include "variables/CVariable.h"
#include "variables/CVariableBase.h"
#include "variables/VariableIdLess.h"

#include "foundation/kvzXMLNode.h"
#include "platform/Message.h"
#include "sysutil/VariableTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The store of the variables of one or more sources: it creates them from
// their descriptions, owns them, finds them by id (through aliases), reads
// and sets them with type checks, loads and saves them, and delivers every
// batch of changes to the one window registered for the process.
//
// Used on the thread of the change loop only; the one hand-over between
// threads is a change set posted to the window.
class CVariableCollection {
public:
    enum VariableUpdateType { UPDATE_SEND = 0, UPDATE_POST = 1, UPDATE_NONE = 2 };

    using StringCallback = bool (*)(const std::wstring&);
    using IntCallback = bool (*)(const int&);

    CVariableCollection() = default;
    virtual ~CVariableCollection();
    CVariableCollection(const CVariableCollection&) = delete;
    CVariableCollection& operator=(const CVariableCollection&) = delete;

    virtual void RemoveAll();

    void AddCallback(const char* id, IntCallback callback);
    void AddCallback(const char* id, StringCallback callback);

    // Null for a null id, an id not stored, an alias that stands for nothing
    // and a chain of aliases that comes back on itself.
    CVariableBase* FindVariable(const char* id, bool followAliases) const;
    CVariableBase* GetVariable(int position) const;
    // -1 when there is no such variable.
    EVariableType GetVariableType(const char* id) const;
    std::wstring GetVariableValue(const std::string& id) const;

    CVariable<int>* FindIntVariable(const char* id) const { return Find<int>(id, VARTYPE_INTEGER); }
    CVariable<float>* FindFloatVariable(const char* id) const { return Find<float>(id, VARTYPE_FLOAT); }
    CVariable<std::wstring>* FindStringVariable(const char* id) const
    {
        return Find<std::wstring>(id, VARTYPE_STRING);
    }
    CVariable<UGainCurve>* FindGainVariable(const char* id) const { return Find<UGainCurve>(id, VARTYPE_GAINCURVE); }
    CVariable<URect>* FindRectVariable(const char* id) const { return Find<URect>(id, VARTYPE_RECTANGLE); }
    CVariable<UCurve>* FindCurveVariable(const char* id) const { return Find<UCurve>(id, VARTYPE_CURVE); }
    CVariable<UColor>* FindColorVariable(const char* id) const { return Find<UColor>(id, VARTYPE_COLOR); }
    CVariable<bool>* FindBooleanVariable(const char* id) const { return Find<bool>(id, VARTYPE_BOOLEAN); }
    CVariable<std::vector<int>>* FindArrayVariable(const char* id) const
    {
        return Find<std::vector<int>>(id, VARTYPE_ARRAY);
    }
    CVariable<UPoint>* FindPointVariable(const char* id) const { return Find<UPoint>(id, VARTYPE_POINT); }
    CVariable<UScanConvert>* FindScanConvertVariable(const char* id) const
    {
        return Find<UScanConvert>(id, VARTYPE_SCANCONVERT);
    }

    int GetIntVariable(const char* id, int fallback) const { return Get<int>(id, fallback, VARTYPE_INTEGER); }
    float GetFloatVariable(const char* id, float fallback) const { return Get<float>(id, fallback, VARTYPE_FLOAT); }
    std::wstring GetStringVariable(const char* id, const std::wstring& fallback) const
    {
        return Get<std::wstring>(id, fallback, VARTYPE_STRING);
    }
    UGainCurve GetGainVariable(const char* id, const UGainCurve& fallback) const
    {
        return Get<UGainCurve>(id, fallback, VARTYPE_GAINCURVE);
    }
    URect GetRectVariable(const char* id, const URect& fallback) const
    {
        return Get<URect>(id, fallback, VARTYPE_RECTANGLE);
    }
    UCurve GetCurveVariable(const char* id, const UCurve& fallback) const
    {
        return Get<UCurve>(id, fallback, VARTYPE_CURVE);
    }
    UColor GetColorVariable(const char* id, const UColor& fallback) const
    {
        return Get<UColor>(id, fallback, VARTYPE_COLOR);
    }
    bool GetBooleanVariable(const char* id, bool fallback) const { return Get<bool>(id, fallback, VARTYPE_BOOLEAN); }

    // True when the value was accepted, changed or not. Without a caller's
    // set the changes are delivered with type; with one they are only added
    // to it.
    bool SetVariable(const char* id, int value, VariableChangeSet* changed, VariableUpdateType type) const;
    bool SetVariable(const char* id, float value, VariableChangeSet* changed, VariableUpdateType type) const;
    bool SetVariable(const char* id, const std::wstring& value, VariableChangeSet* changed,
                     VariableUpdateType type) const;
    bool SetVariable(const char* id, const UGainCurve& value, VariableChangeSet* changed,
                     VariableUpdateType type) const;
    bool SetVariable(const char* id, const URect& value, VariableChangeSet* changed, VariableUpdateType type) const;
    bool SetVariable(const char* id, const UCurve& value, VariableChangeSet* changed, VariableUpdateType type) const;
    bool SetVariable(const char* id, const UColor& value, VariableChangeSet* changed, VariableUpdateType type) const;
    bool SetVariable(const char* id, bool value, VariableChangeSet* changed, VariableUpdateType type) const;
    bool SetVariable(const char* id, const std::vector<int>& value, VariableChangeSet* changed,
                     VariableUpdateType type) const;
    bool SetVariable(const char* id, const UPoint& value, VariableChangeSet* changed, VariableUpdateType type) const;

    // Hands a non-empty set to the registered window: sent (the call returns
    // once the window has handled it) or posted. The window then owns the set
    // and deletes it. In every other case, a failed post or send included,
    // the set is deleted here and the result is false.
    static bool UpdateVariables(std::unique_ptr<VariableChangeSet> changed, VariableUpdateType type);
    static void SetMessaging(HWND window, UINT message);
    // Returns the override that was in force; UPDATE_NONE means none.
    static VariableUpdateType SetUpdateOverride(VariableUpdateType type);

    void ValidateCallbacks(VariableChangeSet& changed) const;

    // Moves on whenever a variable is added, replaced or removed, and once
    // more after a replaced or removed one is deleted. A client that
    // resolved ids against the store resolves them again when it differs
    // from what it saw then, also when it looked from inside a dying
    // variable's notices.
    std::uint64_t GetGeneration() const { return m_generation; }

    void LockOptimizations() { m_optimizationsLocked = true; }
    void ClearBoundaries(ESource source);

    // The list and value files of a source in the PresetRoot folder.
    bool LoadVariablesList(ESource source, bool append, std::vector<CVariableBase*>* created);
    bool LoadVariables(const kvzXMLNode& root, ESource source, std::vector<CVariableBase*>* created);
    bool LoadDefaultValues(ESource source);
    bool LoadPresetValues(const kvzXMLNode& root, PresetType presetType);
    bool LoadVariableValue(const std::string& id, const std::wstring& value, const std::string& optimizationId,
                           const std::wstring& optimizationValue);
    bool SaveDefaultValues(ESource source);
    bool SavePresetValues(const kvzXMLNode& root, ESource source, const CVariableCollection* reference,
                          bool userPreset) const;

protected:
    virtual CVariableBase* CreateVariable(const kvzXMLNode& element, ESource source);
    // Takes ownership. A variable already stored under the id is deleted.
    void Add(CVariableBase* variable);
    static CVariableBase* NewVariable(const VarInfo& info, ESource source);

    // The variable that receives a value given for id under an optimization
    // variable and value (Algorithms of the value files).
    CVariableBase* FindVariable(const char* id, CVariableBase* optimizationVariable,
                                const std::wstring& optimizationValue, std::set<CAlias*>* aliases);

    void LoadVariableValue(const kvzXMLNode& element, PresetType presetType, CVariableBase* optimizationVariable,
                           const std::wstring& optimizationValue, std::set<CAlias*>* aliases);
    void LoadBoundary(CVariableBase* variable, const kvzXMLNode& element) const;
    static void SaveVariableValue(const kvzXMLNode& parent, const std::string& id, const std::wstring& value);
    static kvzXMLNode FindOptimizationNode(const kvzXMLNode& optimizations, const std::string& optimizationId,
                                          const std::wstring& optimizationValue);

    // The calls of the protected operations of variables that the
    // collection's derived stores may need.
    static bool SetValueString(CVariableBase* variable, const std::wstring& text,
                               const CVariableCollection* collection)
    {
        return variable->SetValueString(text, collection);
    }

private:
    // Builds its clients' variables the way the store builds its own.
    friend class CAssignedVariableCollection;

    using VariableMap = std::map<std::string, std::unique_ptr<CVariableBase>, VariableIdLess>;

    template <typename T>
    CVariable<T>* Find(const char* id, EVariableType type) const
    {
        return VariableCast<T>(FindVariable(id, true), type);
    }
    template <typename T>
    T Get(const char* id, const T& fallback, EVariableType type) const
    {
        return VariableValueOr<T>(FindVariable(id, true), fallback, type);
    }
    template <typename T>
    bool Set(const char* id, const T& value, EVariableType type, VariableChangeSet* changed,
             VariableUpdateType updateType) const;

    // "<source>.lst.xml" and "<source>.set.xml" in the PresetRoot folder.
    static std::wstring ListFilePath(ESource source);
    static std::wstring ValueFilePath(ESource source);

    void AttachCallbacks(CVariableBase* variable) const;
    CAlias* MakeOptimizable(CVariableBase* variable);
    static bool ReadPermitted(EPermissions permission, PresetType presetType);
    static bool WritePermitted(EPermissions permission, bool userPreset);

    // Deletes a variable already taken out of the store.
    void Delete(std::unique_ptr<CVariableBase> variable);

    VariableMap m_variables;
    std::map<std::string, StringCallback, VariableIdLess> m_stringCallbacks;
    std::map<std::string, IntCallback, VariableIdLess> m_intCallbacks;
    bool m_optimizationsLocked = false;
    std::uint64_t m_generation = 0;

    static HWND m_hwnd;
    static UINT m_message;
    static VariableUpdateType m_updateOverride;
};

// Sets the variable when it is a CVariable<T> of type; the set of the call's
// own (when changed is null) goes to UpdateVariables with updateType.
template <typename T>
bool SetVariableValue(CVariableBase* variable, const T& value, EVariableType type, VariableChangeSet* changed,
                      CVariableCollection::VariableUpdateType updateType)
{
    CVariable<T>* typed = VariableCast<T>(variable, type);
    if (!typed)
        return false;
    if (changed)
        return typed->SetValue(value, *changed);
    auto own = std::make_unique<VariableChangeSet>();
    if (!typed->SetValue(value, *own))
        return false;
    CVariableCollection::UpdateVariables(std::move(own), updateType);
    return true;
}
