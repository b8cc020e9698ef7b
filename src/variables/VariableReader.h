#pragma once

#include "variables/CVariableBase.h"

#include "platform/WinGeometry.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <string>
#include <vector>

class CAssignedVariableCollection;
class KvzProbe;

// Reads the variables assigned to a client, with defaults. The deriving
// class points m_assignedVariables at its own assigned collection; until it
// does, every read gives its default.
class VariableReader {
public:
    VariableReader() = default;
    VariableReader(const VariableReader&) = default;
    VariableReader& operator=(const VariableReader&) = default;
    virtual ~VariableReader() = default;

    // The value, or fallback when the variable cannot be read. When a value
    // read differs from previous, *changed and *changed2 are set (each when
    // given); they are never cleared.
    virtual int GetIntVariable(const char* id, int fallback, int previous, bool* changed, bool* changed2) const;
    bool GetBoolVariable(const char* id, bool fallback, bool previous, bool* changed) const;
    COLORREF GetColorVariable(const char* id, COLORREF fallback) const;
    // out becomes the value, or the type's empty value.
    void GetCurveVariable(const char* id, UCurve& out) const;
    void GetGainVariable(const char* id, UGainCurve& out) const;
    UPoint GetPointVariable(const char* id, const UPoint& fallback) const;
    URect GetRectVariable(const char* id, const URect& fallback) const;
    // A null fallback counts as the empty text.
    std::wstring GetStringVariable(const char* id, const wchar_t* fallback) const;
    void GetArrayVariable(const char* id, std::vector<int>& out) const;
    std::vector<const CVariableBase*> GetListenVariables() const;

    // The probe in use, set by the imaging side when it selects a probe;
    // null until then. Re-pointed when the probe collection reloads.
    static const KvzProbe* m_probe;

protected:
    // Not owned; must stay valid while reads and writes happen.
    CAssignedVariableCollection* m_assignedVariables = nullptr;
};
