/*
 * Fills and reads the controls that obstetric pages have in common, keeping no state of its own.
 * The kind of start date travels as the item data of a combo box entry, not as its position:
 * FillStartKinds writes it there, and SelectStartKind and SelectedStartKind look it up again.
 */
#include "Patient/ObstetricFields.h"

#include "Patient/Patient.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"
#include "widgets/CQrmDateEdit.h"

namespace ObstetricFields {

void FillStartKinds(CComboBox& kinds)
{
    // The keys must stand in the order of the OBStartDate values, because the loop index becomes
    // the item data: index 2 is both patient.obdate.day3 and Day3Transfer.
    constexpr const char* kKeys[4] = {"patient.obdate.lmp", "patient.obdate.oocyte", "patient.obdate.day3",
                                      "patient.obdate.day5"};
    kinds.ResetContent();
    for (int kind = 0; kind < 4; ++kind)
        kinds.SetItemData(kinds.AddString(GetStr(kKeys[kind]).str().c_str()), static_cast<std::uintptr_t>(kind));
    kinds.SetCurSel(0);
}

void SelectStartKind(CComboBox& kinds, OBStartDate kind)
{
    for (int entry = 0; entry < kinds.GetCount(); ++entry) {
        if (static_cast<int>(kinds.GetItemData(entry)) == kind) {
            kinds.SetCurSel(entry);
            return;
        }
    }
    kinds.SetCurSel(-1);
}

OBStartDate SelectedStartKind(const CComboBox& kinds)
{
    const int entry = kinds.GetCurSel();
    return entry < 0 ? LMP : static_cast<OBStartDate>(kinds.GetItemData(entry));
}

void PrepareDates(CQrmDateEdit& start, CQrmDateEdit& other)
{
    const int year = COleDateTime::GetCurrentTime().GetYear();
    start.SetRange(COleDateTime(1900, 1, 1, 0, 0, 0), COleDateTime(year, 12, 31, 0, 0, 0));
    for (CQrmDateEdit* field : {&start, &other}) {
        field->ModifyFlags(CQrmEdit::DateBehavior::ShowTemplateWhenEmpty, 0);
        // A field that already has text keeps it; the template would overwrite it.
        if (field->GetWindowText().empty())
            field->ShowTemplate();
    }
}

void ShowStartDate(CQrmDateEdit& field, const COleDateTime& lmp, OBStartDate kind)
{
    COleDateTime shown = lmp;
    // An LMP of 1 March 2024 shown as Day3Transfer becomes 18 March, 17 days on.
    if (lmp.GetStatus() == COleDateTime::valid && lmp.GetYear() > 1900)
        Patient::LMPToStartDate(lmp, kind, shown);
    field.SetDate(shown);
}

bool IsUnfinished(const CQrmDateEdit& field)
{
    // The template is window text too, so without the last test an untouched field would count as
    // unfinished.
    return !field.GetWindowText().empty() && !field.IsValid() && !field.IsFormatVisible();
}

void ShowCount(CWnd* field, int count)
{
    if (field)
        field->SetWindowText(count == -1 ? L"" : std::to_wstring(count).c_str());
}

void LimitField(CWnd* field, int characters)
{
    if (field)
        field->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

} // namespace ObstetricFields
