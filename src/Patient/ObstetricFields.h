#pragma once

#include "Patient/OBStartDate.h"
#include "platform/DateTime.h"
#include "platform/Message.h"

#include <string>

class CComboBox;
class CEntity;
class CQrmDateEdit;
class CWnd;

// What a page sends its parent after each validation: lParam 1 while one
// of its dates is unfinished or impossible, 0 once all are whole again.
inline constexpr UINT WM_PATIENT_VALUEERROR = WM_APP + 100;

// The fields that the obstetrics and gynaecology pages share.
namespace ObstetricFields {

// The four kinds of start date, item data 0 to 3, the first selected.
void FillStartKinds(CComboBox& kinds);
// The entry whose item data is the kind (none selected when none has it).
void SelectStartKind(CComboBox& kinds, OBStartDate kind);
// The selected entry's kind; LMP when none is selected.
OBStartDate SelectedStartKind(const CComboBox& kinds);
// The start date takes the days from 1 January 1900 to the end of this
// year; both dates show their grey template while empty.
void PrepareDates(CQrmDateEdit& start, CQrmDateEdit& other);
// The LMP as a start date of the kind when it is valid and after 1900,
// else the LMP itself (an invalid one empties the field).
void ShowStartDate(CQrmDateEdit& field, const COleDateTime& lmp, OBStartDate kind);
// Whether the field holds text that is no whole date in range.
bool IsUnfinished(const CQrmDateEdit& field);
// A count shown with "%d", empty for -1.
void ShowCount(CWnd* field, int count);
// Limits the field to that many characters.
void LimitField(CWnd* field, int characters);

} // namespace ObstetricFields
