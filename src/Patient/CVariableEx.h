#pragma once

#include "variables/CVariable.h"

#include <string>

class CEntity;

// A patient variable whose text is read from the current patient or study
// record at a lookup path and formatted by its kind.
class CVariableEx : public CVariable<std::wstring> {
public:
    // 0 "DateTime", 1 "WeeksDays", 2 any other or no "extype".
    enum ExType { EX_DATETIME = 0, EX_WEEKSDAYS = 1, EX_TEXT = 2 };

    CVariableEx(const VarInfo& info, ESource source);
    ~CVariableEx() override;

    static ExType ExTypeFromText(const std::wstring& text);

    // The record is the collection's, which outlives the variable.
    void SetLookup(const CEntity* record, const std::wstring& lookup, ExType type);
    // The record's value at the lookup path: a date and time as the user's
    // locale writes it, a day count as "%02dw%dd" of weeks and days (empty
    // for 0 days or less), or the text as it stands; empty when absent.
    std::wstring GetLookupValue() const;
    // Takes the value from the record (empty without a record element)
    // through the checking setter, into changed when it differs.
    void Refresh(VariableChangeSet& changed);

private:
    const CEntity* m_record = nullptr;
    std::wstring m_lookup;
    ExType m_exType = EX_TEXT;
};
