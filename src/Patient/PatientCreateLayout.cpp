/*
 * Holds the patient create dialog as two tables, a template with the starting place of each
 * control and a list of rules for moving it when the dialog changes size. The control ids tie them
 * together: each of the 59 template items has one rule, so a control added to one table belongs in
 * the other too. RegisterPatientCreateTemplate files the template under the library's module, and
 * PatientCreateLayout hands out the rules. A rule names the left, top, right and bottom border in
 * that order.
 */
#include "Patient/PatientCreateLayout.h"

#include "Patient/CPatientCreateDlg.h"
#include "Patient/PatientModule.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/DialogTemplate.h"

#include <array>
#include <mutex>

namespace {

using D = CPatientCreateDlg;
using R = CResizer;

constexpr DWORD kEtchedFrame = 0x12;
// The low 16 style bits mean something else for each window class, so this belongs on buttons
// only; on an Edit the same bit is ES_NUMBER.
constexpr DWORD kMultiLine = 0x2000;
constexpr DWORD kFieldStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr DWORD kDropDown = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

void addTemplate()
{
    DialogTemplate dialog;
    dialog.cx = 468;
    dialog.cy = 391;
    dialog.fontName = L"Arial";
    dialog.pointSize = 8;
    dialog.style = WS_POPUP;
    // Each item gives class, text, id, x, y, width, height and style. A combo box's height covers
    // its opened list, not just the field, so the exam boxes all end at 329 (188 + 141, 204 + 125,
    // 219 + 110, 235 + 94). kList and kTabs share the corner 7, 254. End Exam and Delete start
    // disabled, and Process Queue starts hidden for want of WS_VISIBLE.
    dialog.items = {
        {L"Button", L"Patient Information", D::kPatientGroup, 7, 28, 395, 80, kGroup},
        {L"Static", L"Patient ID", D::kPatientIdLabel, 13, 41, 48, 8},
        {L"Edit", L"", D::kPatientId, 64, 39, 124, 12, kFieldStyle},
        {L"Static", L"Last Name", D::kLastNameLabel, 13, 58, 48, 8},
        {L"Edit", L"", D::kLastName, 64, 55, 124, 14, kFieldStyle},
        {L"Static", L"First Name", D::kFirstNameLabel, 13, 75, 48, 8},
        {L"Edit", L"", D::kFirstName, 64, 72, 124, 14, kFieldStyle},
        {L"Static", L"Middle Name", D::kMiddleNameLabel, 13, 92, 48, 8},
        {L"Edit", L"", D::kMiddleName, 64, 89, 124, 14, kFieldStyle},
        {L"Static", L"DOB (mm/dd/yyyy)", D::kDobLabel, 194, 41, 62, 8},
        {L"Edit", L"", D::kDob, 257, 38, 48, 14, kFieldStyle},
        {L"Static", L"Age", D::kAgeLabel, 312, 41, 14, 8},
        {L"Edit", L"", D::kYears, 334, 38, 21, 14, kFieldStyle | ES_NUMBER},
        {L"Static", L"y", D::kYearsLabel, 357, 41, 8, 8},
        {L"Edit", L"", D::kMonths, 365, 38, 21, 14, kFieldStyle | ES_NUMBER},
        {L"Static", L"m", D::kMonthsLabel, 388, 41, 8, 8},
        {L"Static", L"Sex", D::kSexLabel, 195, 58, 22, 8},
        {L"ComboBox", L"", D::kSex, 256, 56, 58, 67, kDropList},
        {L"Static", L"Accession #", D::kAccessionLabel, 194, 75, 62, 8},
        {L"Edit", L"", D::kAccession, 257, 72, 137, 14, kFieldStyle},
        {L"Static", L"Insurance #", D::kInsuranceLabel, 194, 92, 62, 8},
        {L"Edit", L"", D::kInsurance, 257, 89, 137, 14, kFieldStyle},
        {L"Static", L"Application", D::kApplicationLabel, 13, 121, 90, 8},
        {L"ComboBox", L"", D::kApplication, 13, 132, 90, 68, kDropList | CBS_SORT},
        {L"Button", L"Application Information", D::kApplicationGroup, 7, 111, 395, 64, kGroup},
        {L"Static", L"", D::kPlaceholder, 118, 121, 277, 52, WS_VISIBLE | kEtchedFrame},
        {L"Button", L"Exam Information", D::kExamGroup, 7, 178, 395, 74, kGroup},
        {L"Static", L"Attending Physician", D::kAttendingLabel, 13, 190, 72, 8},
        {L"ComboBox", L"", D::kAttending, 92, 188, 109, 141, kDropDown},
        {L"Static", L"Referring Physician", D::kReferringLabel, 13, 206, 72, 8},
        {L"ComboBox", L"", D::kReferring, 92, 204, 109, 125, kDropDown},
        {L"Static", L"Operator ID", D::kOperatorLabel, 13, 221, 72, 8},
        {L"ComboBox", L"", D::kOperator, 92, 219, 109, 110, kDropDown},
        {L"Static", L"Clinical Indication", D::kIndicationLabel, 13, 237, 72, 8},
        {L"ComboBox", L"", D::kIndication, 92, 235, 109, 94, kDropDown},
        {L"Static", L"Custom 1", D::kCustom1Label, 208, 190, 72, 8},
        {L"ComboBox", L"", D::kCustom1, 285, 188, 109, 141, kDropDown},
        {L"Static", L"Custom 2", D::kCustom2Label, 208, 206, 72, 8},
        {L"ComboBox", L"", D::kCustom2, 285, 204, 109, 125, kDropDown},
        {L"Static", L"Custom 3", D::kCustom3Label, 208, 221, 72, 8},
        {L"ComboBox", L"", D::kCustom3, 285, 219, 109, 110, kDropDown},
        {L"Static", L"Custom 4", D::kCustom4Label, 208, 237, 72, 8},
        {L"ComboBox", L"", D::kCustom4, 285, 235, 109, 94, kDropDown},
        {L"SysListView32", L"", D::kList, 7, 254, 382, 130,
         WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS},
        {L"SysTabControl32", L"", D::kTabs, 7, 254, 395, 130, WS_VISIBLE},
        {L"Button", L"&OK", IDOK, 405, 28, 56, 14, kButton | BS_DEFPUSHBUTTON},
        {L"Button", L"Cancel", IDCANCEL, 405, 44, 56, 14, kButton},
        {L"Button", L"&End Exam", D::kEndExam, 405, 77, 56, 14, kButton | WS_DISABLED},
        {L"Button", L"&Clear", D::kClear, 405, 94, 56, 14, kButton},
        {L"Button", L"Search &Worklist", D::kSearchWorklist, 405, 116, 56, 14, kButton},
        {L"Static", L"Symbol", D::kSymbolLabel, 405, 180, 24, 8},
        {L"ComboBox", L"", D::kSymbol, 434, 178, 27, 90, kDropList},
        {L"Button", L"&Insert", D::kInsert, 405, 194, 56, 14, kButton},
        {L"Button", L"Import/Export", D::kImportExport, 405, 238, 56, 14, kButton},
        {L"Button", L"&Review", D::kReview, 405, 254, 56, 14, kButton},
        {L"Button", L"&Delete", D::kDelete, 405, 270, 56, 14, kButton | WS_DISABLED},
        {L"Button", L"&Update Worklist", D::kUpdateWorklist, 405, 286, 56, 14, kButton},
        {L"Button", L"&Process Queue", D::kProcessQueue, 405, 303, 56, 14, WS_TABSTOP},
        {L"Button", L"S&how completed exams", D::kShowCompleted, 405, 363, 56, 21,
         kButton | BS_AUTOCHECKBOX | kMultiLine},
    };
    platform::gui::registerDialogTemplate(PatientModule(), D::kTemplateId, std::move(dialog));
}

// Id 0 stands for the dialog itself; any other id names a sibling control whose edge is the
// reference.
constexpr R::CBorder kLeftEdge{R::eFixed, 0, R::eLeft};
constexpr R::CBorder kTopEdge{R::eFixed, 0, R::eTop};
constexpr R::CBorder kRightEdge{R::eFixed, 0, R::eRight};
constexpr R::CBorder kBottomEdge{R::eFixed, 0, R::eBottom};
// Used as a right border, this keeps the control's width instead of tying the border to anything
// outside it; kKeepHeight does the same for a bottom border.
constexpr R::CBorder kKeepWidth{R::eWidth, 0, R::eLeft};
constexpr R::CBorder kKeepHeight{R::eHeight, 0, R::eTop};
// Lets the second column drift right in proportion as the dialog widens. The first column's fields
// end at its labels and its own fields begin after them, so both columns share the gain.
constexpr R::CBorder kProportional{R::eProportional, 0, R::eRight};

constexpr R::CBorder rightOf(int id)
{
    return {R::eFixed, id, R::eRight};
}

constexpr R::CBorder leftOf(int id)
{
    return {R::eFixed, id, R::eLeft};
}

// Both side margins stay fixed, so the width takes up the change: the patient group ends at 402 of
// 468, and in a dialog 100 wider it ends at 502, its width going from 395 to 495.
constexpr R::CBorderInfo stretched(int id)
{
    return {id, kLeftEdge, kTopEdge, kRightEdge, kKeepHeight};
}

constexpr R::CBorderInfo pinnedLeft(int id)
{
    return {id, kLeftEdge, kTopEdge, kKeepWidth, kKeepHeight};
}

constexpr R::CBorderInfo secondColumnLabel(int id)
{
    return {id, kProportional, kTopEdge, kKeepWidth, kKeepHeight};
}

// Controls can be chained this way: kYears hangs on kAgeLabel, which hangs on kDobLabel, so the
// whole age row shifts with the date label and keeps its gaps.
constexpr R::CBorderInfo besides(int id, int reference)
{
    return {id, rightOf(reference), kTopEdge, kKeepWidth, kKeepHeight};
}

// The field fills the room between its own label and the next column's. kPatientId runs from 64 to
// 188, 6 short of kDobLabel at 194; should that label move 50 right, the field ends at 238 and is
// 174 wide. Top and bottom border follow the same edge, which keeps the height.
constexpr R::CBorderInfo firstColumnField(int id, int label, int nextLabel)
{
    return {id, rightOf(label), kTopEdge, leftOf(nextLabel), kTopEdge};
}

constexpr R::CBorderInfo secondColumnField(int id, int label)
{
    return {id, rightOf(label), kTopEdge, kRightEdge, kTopEdge};
}

// The left border is measured from the dialog's right edge: OK starts at 405 of 468, so it stays
// 63 away from that edge at any width.
constexpr R::CBorderInfo pinnedRight(int id)
{
    return {id, kRightEdge, kTopEdge, kKeepWidth, kKeepHeight};
}

// Only these controls grow in height. The top stays 2 below the exam group (178 + 74 = 252 against
// 254) and the bottom 7 above the dialog's edge (384 of 391), so a dialog 50 taller makes them 180
// high instead of 130.
constexpr R::CBorderInfo belowExam(int id)
{
    return {id, kLeftEdge, {R::eFixed, D::kExamGroup, R::eBottom}, kRightEdge, kBottomEdge};
}

// A control must come after each control it refers to, so groups and labels stand before the
// fields, and kYears after kAgeLabel. The size is written out: too many entries fail to compile,
// while too few leave zeroed rules at the end.
constexpr std::array<R::CBorderInfo, 59> kLayout = {
    stretched(D::kPatientGroup),
    stretched(D::kApplicationGroup),
    stretched(D::kExamGroup),
    stretched(D::kPlaceholder),
    pinnedLeft(D::kPatientIdLabel),
    pinnedLeft(D::kLastNameLabel),
    pinnedLeft(D::kFirstNameLabel),
    pinnedLeft(D::kMiddleNameLabel),
    pinnedLeft(D::kApplicationLabel),
    pinnedLeft(D::kAttendingLabel),
    pinnedLeft(D::kReferringLabel),
    pinnedLeft(D::kOperatorLabel),
    pinnedLeft(D::kIndicationLabel),
    pinnedLeft(D::kApplication),
    secondColumnLabel(D::kDobLabel),
    secondColumnLabel(D::kSexLabel),
    secondColumnLabel(D::kAccessionLabel),
    secondColumnLabel(D::kInsuranceLabel),
    secondColumnLabel(D::kCustom1Label),
    secondColumnLabel(D::kCustom2Label),
    secondColumnLabel(D::kCustom3Label),
    secondColumnLabel(D::kCustom4Label),
    besides(D::kDob, D::kDobLabel),
    besides(D::kAgeLabel, D::kDobLabel),
    besides(D::kYearsLabel, D::kDobLabel),
    besides(D::kMonthsLabel, D::kDobLabel),
    besides(D::kYears, D::kAgeLabel),
    besides(D::kMonths, D::kYearsLabel),
    besides(D::kSex, D::kSexLabel),
    firstColumnField(D::kPatientId, D::kPatientIdLabel, D::kDobLabel),
    firstColumnField(D::kLastName, D::kLastNameLabel, D::kSexLabel),
    firstColumnField(D::kFirstName, D::kFirstNameLabel, D::kAccessionLabel),
    firstColumnField(D::kMiddleName, D::kMiddleNameLabel, D::kInsuranceLabel),
    firstColumnField(D::kAttending, D::kAttendingLabel, D::kCustom1Label),
    firstColumnField(D::kReferring, D::kReferringLabel, D::kCustom2Label),
    firstColumnField(D::kOperator, D::kOperatorLabel, D::kCustom3Label),
    firstColumnField(D::kIndication, D::kIndicationLabel, D::kCustom4Label),
    secondColumnField(D::kAccession, D::kAccessionLabel),
    secondColumnField(D::kInsurance, D::kInsuranceLabel),
    secondColumnField(D::kCustom1, D::kCustom1Label),
    secondColumnField(D::kCustom2, D::kCustom2Label),
    secondColumnField(D::kCustom3, D::kCustom3Label),
    secondColumnField(D::kCustom4, D::kCustom4Label),
    belowExam(D::kList),
    belowExam(D::kTabs),
    pinnedRight(IDOK),
    pinnedRight(IDCANCEL),
    pinnedRight(D::kEndExam),
    pinnedRight(D::kClear),
    pinnedRight(D::kSearchWorklist),
    pinnedRight(D::kSymbolLabel),
    pinnedRight(D::kSymbol),
    pinnedRight(D::kInsert),
    pinnedRight(D::kImportExport),
    pinnedRight(D::kReview),
    pinnedRight(D::kDelete),
    pinnedRight(D::kUpdateWorklist),
    pinnedRight(D::kProcessQueue),
    pinnedRight(D::kShowCompleted),
};

} // namespace

void RegisterPatientCreateTemplate()
{
    static std::once_flag once;
    // Later calls do nothing, and one made meanwhile on another thread waits for the first; should
    // addTemplate throw, the flag stays unset and the next call tries again.
    std::call_once(once, addTemplate);
}

std::span<const CResizer::CBorderInfo> PatientCreateLayout()
{
    // The span points into a constant with static storage, so it stays valid for the whole run.
    return kLayout;
}
