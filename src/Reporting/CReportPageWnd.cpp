/*
 * Holds the controls of one report page: it creates them, finds them, fills their texts from tags,
 * copies them and colours them. Each control is a record in m_controls with its window at the same
 * index in m_windows, null for a line. AppendRecord and DeleteControl keep the two lists in step,
 * while RememberRecord and ForgetRecord keep the lookups by id and by window handle in step with
 * the lists. CreateWnd must succeed before controls with windows can be added, since their Add
 * methods refuse to work without a page handle. Destroying the page window takes the controls with
 * it through OnDestroy.
 */
#include "Reporting/CReportPageWnd.h"

#include "Reporting/CColoredButton.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/ReportColours.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <stdexcept>

namespace {

// Lines have no id of their own from the caller, so AddLine numbers them upwards from here.
constexpr int kFirstLineId = 301;
constexpr const wchar_t* kRadioToggle = L"[RADIO_TOGGLE]";

// "[TITLE]" names the institution as the settings ask.
CString pageTitleValue(const CString& value)
{
    // The control's value is the default, so without a configured name the institution equals the
    // value. Mode 2 then shows it once instead of twice; with "City Clinic" configured and the
    // value "Growth" it gives "City Clinic - Growth". Modes other than 0 and 2 leave the value
    // alone.
    const std::wstring institution = sysutil::GetProfileStringW(L"Settings", L"InstitutionName", value);
    const int mode = sysutil::GetProfileIntW(L"Settings", L"ReportTitleFrom", 0);
    if (mode == 0)
        return CString(institution);
    if (mode == 2 && institution != value.str())
        return CString(institution + L" - " + value.str());
    return value;
}

} // namespace

CReportPageWnd::CReportPageWnd(const COLORREF colours[4])
    : m_colours{colours[0], colours[1], colours[2], colours[3]}, m_backgroundBrush(colours[kPageBackgroundColour]),
      m_controlBrush(colours[kPageControlColour]), m_lineIdsTakenBelow(kFirstLineId)
{
}

// The second call covers a page whose window was never created or is already gone. A derived class
// is already destroyed at this point, so its overrides no longer run.
CReportPageWnd::~CReportPageWnd()
{
    DestroyWindow();
    RemoveControls();
}

BOOL CReportPageWnd::CreateWnd(CWnd* report)
{
    // Stored before the handle check, so a repeated call still updates the report although it
    // returns false. A parent that is not a CReportWnd leaves this null.
    m_report = dynamic_cast<CReportWnd*>(report);
    if (GetSafeHwnd())
        return false;
    // Created without WS_VISIBLE, so the page stays hidden until it is shown.
    if (!CreateEx(0, L"KvzReportPage", L"", WS_CHILD, CRect(0, 0, kPageWidth, kPageHeight), report, 0)) {
        kvzLogger::kvzLogHelper("src/Reporting/ReportPageWnd", "CReportPageWnd::CreateWnd", __LINE__,
                                kvzLogger::LOG_ERROR, 0)(L"CreateWnd failed.");
        return false;
    }
    return true;
}

// The base page reserves no ids. A derived page overrides this to list the ids it keeps for its
// own controls, and CheckReservedID asks it each time.
void CReportPageWnd::GetReservedControls(std::vector<UINT>&, CStringArray&) const {}

// True means the id is free to use, not that it is reserved.
bool CReportPageWnd::CheckReservedID(int id) const
{
    std::vector<UINT> ids;
    CStringArray names;
    GetReservedControls(ids, names);
    return std::find(ids.begin(), ids.end(), static_cast<UINT>(id)) == ids.end();
}

// Gives 1 for an unused id and 0 for one that a control on this page already has.
int CReportPageWnd::CheckID(int id) const
{
    return GetControlByID(id) ? 0 : 1;
}

// A page without a report counts as not being in a report document and so gets its button.
bool CReportPageWnd::ButtonWanted(int editMode) const
{
    return editMode == kEditModeButton && !(m_report && m_report->GetType() == kReportDocument);
}

// Fills the fields that the control types share. The caller adds those of its own type, and
// AppendRecord sets the window pointer.
std::unique_ptr<_controlData> CReportPageWnd::NewRecord(int type, int id, const CRect& rect, const CString& tag,
                                                        const CString& tag2, int editMode, int generated,
                                                        int printSetting) const
{
    auto record = std::make_unique<_controlData>();
    record->type = type;
    record->id = id;
    record->rect = rect;
    record->tag = tag;
    record->tag2 = tag2;
    record->editMode = editMode;
    record->generated = generated;
    record->printSetting = printSetting;
    return record;
}

_controlData* CReportPageWnd::AppendRecord(std::unique_ptr<_controlData> record, std::unique_ptr<CWnd> window)
{
    // The pointer must be set before RememberRecord, which reads the window handle through it.
    // Both lists then grow together, a null window included, so that one index serves both.
    record->wnd = window.get();
    RememberRecord(record.get());
    m_controls.push_back(std::move(record));
    m_windows.push_back(std::move(window));
    return m_controls.back().get();
}

// Takes the parent as an argument and makes no record, so the label it returns belongs to the
// caller alone. Null means the window could not be created.
std::unique_ptr<CCustomStatic> CReportPageWnd::MakeStatic(CWnd* parent, COLORREF background, int id,
                                                          const CRect& rect, const CString& caption, int fontSize,
                                                          int align)
{
    auto label = std::make_unique<CCustomStatic>(background);
    label->SetPointSize(fontSize);
    label->SetAlignment(align);
    if (!label->Create(L"", WS_CHILD | WS_VISIBLE, rect, parent, static_cast<UINT>(id)))
        return nullptr;
    label->SetText(caption);
    return label;
}

CCustomStatic* CReportPageWnd::AddStatic(int id, const CRect& rect, const CString& caption, const CString& tag,
                                         const CString& tag2, int editMode, int fontSize, int align, int generated,
                                         int printSetting)
{
    // Creation stops here for a page without a window, a used id or a reserved one, and the caller
    // gets null.
    if (!GetSafeHwnd() || !CheckID(id) || !CheckReservedID(id))
        return nullptr;
    auto label = MakeStatic(this, m_colours[kPageBackgroundColour], id, rect, caption, fontSize, align);
    if (!label)
        return nullptr;
    auto record = NewRecord(eReportStatic, id, rect, tag, tag2, editMode, generated, printSetting);
    record->fontSize = fontSize;
    record->align = align;
    return Append(std::move(record), std::move(label));
}

// An align of 1 means right, 2 means centred and anything else left. Like MakeStatic it leaves
// recording to the caller.
std::unique_ptr<CCustomEdit> CReportPageWnd::MakeEdit(CWnd* parent, int id, const CRect& rect, const CString& caption,
                                                     int align, int readOnly, int multiline, bool visible,
                                                     bool pickerButton)
{
    DWORD style = WS_CHILD | WS_BORDER | (visible ? WS_VISIBLE : 0);
    if (align == 1)
        style |= ES_RIGHT;
    else if (align == 2)
        style |= ES_CENTER;
    if (readOnly)
        style |= ES_READONLY;
    // A multiline field scrolls vertically and takes the Enter key as a line break; a single-line
    // one scrolls sideways.
    style |= multiline ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP : ES_AUTOHSCROLL;
    // A text wider than the field would lose its start to the right edge.
    if (CFont::defaultFont().textExtent(caption.str()).cx > rect.Width())
        style &= ~ES_RIGHT;
    auto edit = std::make_unique<CCustomEdit>();
    edit->SetPickerButton(pickerButton);
    if (!edit->Create(style, rect, parent, static_cast<UINT>(id)))
        return nullptr;
    edit->SetWindowText(caption.str());
    return edit;
}

CCustomEdit* CReportPageWnd::AddEdit(int id, const CRect& rect, const CString& caption, const CString& tag,
                                     const CString& tag2, int editMode, int align, int readOnly, int multiline,
                                     int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id))
        return nullptr;
    auto edit = MakeEdit(this, id, rect, caption, align, readOnly, multiline, true, ButtonWanted(editMode));
    if (!edit)
        return nullptr;
    auto record = NewRecord(eReportEdit, id, rect, tag, tag2, editMode, generated, printSetting);
    record->readOnly = readOnly;
    record->multiline = multiline;
    return Append(std::move(record), std::move(edit));
}

// A disabled combo is remembered in the record's readOnly field, which AddControl hands back as
// disabled when it copies the control.
CCustomCombo* CReportPageWnd::AddCombo(int id, const CRect& rect, const CString& tag, const CString& tag2,
                                       int editMode, int disabled, int dropList, int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id))
        return nullptr;
    auto combo = std::make_unique<CCustomCombo>(m_colours[kPageControlColour]);
    combo->SetDeleteButton(ButtonWanted(editMode));
    // The window is made taller than the visible box to give the drop-down list its room. The
    // record keeps the original rect, so a copy made from it does not grow by kComboListRoom
    // again.
    const CRect withList(rect.left, rect.top, rect.right, rect.bottom + kComboListRoom);
    const DWORD style = WS_CHILD | WS_VISIBLE | (dropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    if (!combo->Create(style, withList, this, static_cast<UINT>(id)))
        return nullptr;
    if (disabled)
        combo->EnableWindow(false);
    auto record = NewRecord(eReportCombo, id, rect, tag, tag2, editMode, generated, printSetting);
    record->fontSize = 90;
    record->readOnly = disabled;
    record->dropList = dropList;
    return Append(std::move(record), std::move(combo));
}

// Shared by checkboxes and radios; the type goes into the record and the button style into the
// window. As with combos, disabled is stored as readOnly.
CButton* CReportPageWnd::AddButtonControl(int type, DWORD buttonStyle, int id, const CRect& rect,
                                          const CString& caption, const CString& tag, const CString& tag2,
                                          int editMode, int disabled, int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id))
        return nullptr;
    auto button = std::make_unique<CButton>();
    if (!button->CreateEx(0, L"Button", caption, WS_CHILD | WS_VISIBLE | buttonStyle, rect, this,
                          static_cast<UINT>(id)))
        return nullptr;
    if (disabled)
        button->EnableWindow(false);
    auto record = NewRecord(type, id, rect, tag, tag2, editMode, generated, printSetting);
    record->readOnly = disabled;
    return Append(std::move(record), std::move(button));
}

CButton* CReportPageWnd::AddCheckbox(int id, const CRect& rect, const CString& caption, const CString& tag,
                                     const CString& tag2, int editMode, int disabled, int generated, int printSetting)
{
    return AddButtonControl(eReportCheckbox, BS_AUTOCHECKBOX, id, rect, caption, tag, tag2, editMode, disabled,
                            generated, printSetting);
}

CButton* CReportPageWnd::AddRadio(int id, const CRect& rect, const CString& caption, const CString& tag,
                                  const CString& tag2, int editMode, int disabled, int generated, int printSetting)
{
    // A toggling radio is checked and cleared by the page itself.
    const bool toggle = tag.str() == kRadioToggle || tag2.str() == kRadioToggle;
    // By the Win32 rule WS_GROUP starts a new group, so each radio stands in a group of its own.
    return AddButtonControl(eReportRadio, WS_GROUP | (toggle ? BS_RADIOBUTTON : BS_AUTORADIOBUTTON), id, rect,
                            caption, tag, tag2, editMode, disabled, generated, printSetting);
}

CColoredButton* CReportPageWnd::AddButton(int id, const CRect& rect, const CString& caption, const CString& tag,
                                          const CString& tag2, int editMode, int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id))
        return nullptr;
    auto button = std::make_unique<CColoredButton>(m_colours[kPageControlColour]);
    if (!button->Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, static_cast<UINT>(id)))
        return nullptr;
    return Append(NewRecord(eReportButton, id, rect, tag, tag2, editMode, generated, printSetting), std::move(button));
}

// Needs no page window, because a line is only a record that OnPaint draws. The rect holds the
// start point in its left and top and the end point in its right and bottom, and it is not
// normalised, so a rising line keeps its direction.
_controlData* CReportPageWnd::AddLine(const CPoint& from, const CPoint& to, int generated, int printSetting)
{
    // Every id from kFirstLineId up to but not including m_lineIdsTakenBelow is in use, so the
    // search can start there. It still has to step over ids that other controls took higher up:
    // with the mark at 304 and 304 used by an edit, the line gets 305 and the mark moves to 306.
    int id = m_lineIdsTakenBelow;
    while (!CheckID(id))
        ++id;
    m_lineIdsTakenBelow = id + 1;
    return AppendRecord(NewRecord(eReportLine, id, CRect(from.x, from.y, to.x, to.y), CString(), CString(), 0,
                                  generated, printSetting),
                        nullptr);
}

// Rebuilds a control from its record, usually one of another page, and carries over its text and,
// for some types, its state. The result is false only for a null source or an unknown type; true
// does not prove that the control was made, since the results of the Add calls are not passed on.
BOOL CReportPageWnd::AddControl(const _controlData* source)
{
    if (!source)
        return false;
    const _controlData& s = *source;
    const CString text = GetControlText(s);
    switch (s.type) {
    case eReportEdit:
        AddEdit(s.id, s.rect, text, s.tag, s.tag2, s.editMode, 0, s.readOnly, s.multiline, s.generated,
                s.printSetting);
        return true;
    case eReportStatic:
        AddStatic(s.id, s.rect, text, s.tag, s.tag2, s.editMode, s.fontSize, s.align, s.generated, s.printSetting);
        return true;
    case eReportCheckbox:
    case eReportRadio: {
        CButton* button = s.type == eReportCheckbox
                              ? AddCheckbox(s.id, s.rect, text, s.tag, s.tag2, s.editMode, s.readOnly, s.generated,
                                            s.printSetting)
                              : AddRadio(s.id, s.rect, text, s.tag, s.tag2, s.editMode, s.readOnly, s.generated,
                                         s.printSetting);
        // The check state lives in the window and not in the record, so it is read from the source
        // button.
        if (const auto* old = dynamic_cast<const CButton*>(s.wnd); button && old)
            button->SetCheck(old->GetCheck());
        return true;
    }
    case eReportCombo: {
        CCustomCombo* combo =
            AddCombo(s.id, s.rect, s.tag, s.tag2, s.editMode, s.readOnly, s.dropList, s.generated, s.printSetting);
        auto* old = dynamic_cast<CComboBox*>(s.wnd);
        if (!combo || !old)
            return true;
        for (int i = 0; i < old->GetCount(); ++i) {
            const int at = combo->AddString(old->GetLBText(i).c_str());
            // The data goes to the index AddString returned, which need not be i. It is copied as
            // a plain number, so a pointer kept there is shared by both combos.
            combo->SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(at), old->SendMessage(CB_GETITEMDATA, i));
        }
        combo->SetCurSel(old->GetCurSel());
        return true;
    }
    case eReportButton:
        AddButton(s.id, s.rect, text, s.tag, s.tag2, s.editMode, s.generated, s.printSetting);
        return true;
    case eReportLine:
        // The source id is not passed on; the copy takes the next free line id of this page.
        AddLine(s.rect.TopLeft(), s.rect.BottomRight(), s.generated, s.printSetting);
        return true;
    case eReportList:
        // A copied check list starts empty.
        AddListbox(s.id, s.rect, s.tag, s.tag2, s.editMode, s.readOnly, s.generated, s.printSetting);
        return true;
    case eReportChart:
        AddChart(s.id, s.rect, s.generated, s.printSetting);
        return true;
    case eReportBitmap:
        AddBitmap(s.id, s.rect, s.tag, s.generated, s.printSetting);
        return true;
    default:
        return false;
    }
}

// Adds to whatever this page already holds and does not clear it. Create the page window first,
// otherwise the controls that need one are refused. The colours stay those given to the
// constructor.
BOOL CReportPageWnd::CopyPage(const CReportPageWnd* source)
{
    if (!source)
        return false;
    m_mmtTemplate = source->m_mmtTemplate;
    m_pageType = source->m_pageType;
    m_reportHR = source->m_reportHR;
    for (const auto& record : source->m_controls)
        AddControl(record.get());
    return true;
}

BOOL CReportPageWnd::DeleteControl(int id)
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i]->id != id)
            continue;
        // Comes before DestroyWindow because the lookup entry is found by the window handle, which
        // is gone afterwards.
        ForgetRecord(m_controls[i].get());
        if (m_windows[i])
            m_windows[i]->DestroyWindow();
        // Both lists lose the same index, and the record goes last because it still points to the
        // window.
        m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
        m_controls.erase(m_controls.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

void CReportPageWnd::DestroyWindows(std::vector<std::unique_ptr<CWnd>>& windows)
{
    // Every window made since the event loop last ran has a polish request
    // waiting, and a widget that goes with events waiting searches the
    // thread's whole queue for them: a page of many controls would search
    // it once per control. Delivered first, they cost one pass.
    if (windows.size() > 1)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    // All handles go before any window object is freed, so a message sent during this pass still
    // finds the objects of its siblings.
    for (auto& window : windows)
        if (window)
            window->DestroyWindow();
    windows.clear();
}

// Can run twice, as it does when the page is destroyed: the second call finds empty lists. The
// windows go first, while the records that messages may look up still exist.
void CReportPageWnd::RemoveControls()
{
    DestroyWindows(m_windows);
    m_controls.clear();
    m_byId.clear();
    m_byWindow.clear();
    m_lineIdsTakenBelow = kFirstLineId;
}

// emplace keeps the first record when an id occurs twice, whereas a window handle always points to
// the latest record. A line has no handle and is entered by id only.
void CReportPageWnd::RememberRecord(_controlData* record)
{
    m_byId.emplace(record->id, record);
    if (HWND window = record->wnd ? record->wnd->GetSafeHwnd() : nullptr)
        m_byWindow[window] = record;
}

void CReportPageWnd::ForgetRecord(const _controlData* record)
{
    m_byId.erase(record->id);
    if (record->id >= kFirstLineId && record->id < m_lineIdsTakenBelow)
        m_lineIdsTakenBelow = record->id;
    if (!record->wnd)
        return;
    if (const auto it = m_byWindow.find(record->wnd->GetSafeHwnd()); it != m_byWindow.end() && it->second == record) {
        m_byWindow.erase(it);
        return;
    }
    // A window destroyed from outside the page has lost its handle.
    std::erase_if(m_byWindow, [record](const auto& entry) { return entry.second == record; });
}

// Throws for an index outside the page, whereas the lookups by id, window and tag answer null for
// a miss.
_controlData* CReportPageWnd::GetControl(int index) const
{
    if (index < 0 || index >= GetControlCount())
        throw std::invalid_argument("CReportPageWnd::GetControl: index outside the page");
    return m_controls[static_cast<std::size_t>(index)].get();
}

_controlData* CReportPageWnd::GetControlByID(int id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

_controlData* CReportPageWnd::GetControlByHWND(HWND window) const
{
    const auto found = m_byWindow.find(window);
    // A window its control no longer holds answers for no control.
    if (found == m_byWindow.end() || !found->second->wnd || found->second->wnd->GetSafeHwnd() != window)
        return nullptr;
    return found->second;
}

// The whole tag must match, unlike in ReplaceTag and GetTagData, where it is enough that the tag
// contains the name. With equal tags the first control added wins.
_controlData* CReportPageWnd::GetControlByTag(const wchar_t* tag) const
{
    for (const auto& record : m_controls)
        if (tag && record->tag.str() == tag)
            return record.get();
    return nullptr;
}

// A combo counts only with the height of its closed box, so its record's rect does not push the
// lowest point down. An empty page gives 0.
int CReportPageWnd::GetLowestControlPoint() const
{
    int lowest = 0;
    for (const auto& record : m_controls)
        lowest = std::max(lowest, record->type == eReportCombo ? record->rect.top + kComboLineHeight
                                                                : static_cast<int>(record->rect.bottom));
    return lowest;
}

// A CCustomStatic is asked through its own GetText, the others through the window text. A control
// without a window, such as a line, has an empty text.
CString CReportPageWnd::GetControlText(const _controlData& control)
{
    if (!control.wnd)
        return CString();
    if (const auto* label = dynamic_cast<const CCustomStatic*>(control.wnd))
        return label->GetText();
    return CString(control.wnd->GetWindowText());
}

// The tag is a template that stays unchanged in the record, and the new text is built from it
// rather than from the text on screen. A tag "GA: [GA]" therefore shows "GA: 20" for the value 20
// and later "GA: 21" for 21. The result tells whether the tag occurs here, even when there is no
// window to show it.
bool CReportPageWnd::ReplaceTagIn(_controlData& record, const CString& tag, const CString& value, int asTooltip)
{
    if (tag.IsEmpty() || record.tag.Find(tag) < 0)
        return false;
    if (!record.wnd)
        return true;
    CString text = record.tag;
    text.Replace(tag, tag.str() == L"[TITLE]" ? pageTitleValue(value) : value);
    if (auto* label = dynamic_cast<CCustomStatic*>(record.wnd)) {
        // The tooltip gets the bare value and the visible text stays as it was. Only a
        // CCustomStatic does this; other controls take the text either way.
        if (asTooltip)
            label->SetToolTipText(value);
        else
            label->SetText(text);
    } else {
        record.wnd->SetWindowText(text.str());
    }
    return true;
}

BOOL CReportPageWnd::ReplaceTag(const CString& tag, const CString& value, int asTooltip)
{
    bool found = false;
    // The call stands before the || so that it runs for every control; the other way round, the
    // first match would stop the replacing.
    for (const auto& record : m_controls)
        found = ReplaceTagIn(*record, tag, value, asTooltip) || found;
    return found;
}

CString CReportPageWnd::GetTagData(const CString& name) const
{
    return TagDataIn(m_controls, name);
}

// Gives the whole text of the first control whose tag contains the bracketed name, so "GA" looks
// for "[GA]" and may return "GA: 20" with the label in front.
CString CReportPageWnd::TagDataIn(const std::vector<std::unique_ptr<_controlData>>& records, const CString& name)
{
    const CString bracketed = L"[" + name + L"]";
    for (const auto& record : records)
        if (record->wnd && record->tag.Find(bracketed) >= 0)
            return GetControlText(*record);
    return CString();
}

LRESULT CReportPageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // OnCommand's result is not used, and the message still goes on to CWnd::WindowProc below.
    if (message == WM_COMMAND)
        OnCommand(wParam, lParam);
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORLISTBOX ||
        message == WM_CTLCOLORBTN) {
        // The control's own answer comes first.
        if (const LRESULT own = CWnd::WindowProc(message, wParam, lParam))
            return own;
        return ControlColour(wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CReportPageWnd::ControlColour(WPARAM dc, LPARAM control)
{
    const _controlData* record = GetControlByHWND(reinterpret_cast<HWND>(control));
    // The edit inside a combo box answers for its box.
    if (!record)
        if (CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(control)); window && window->GetParent())
            record = GetControlByHWND(window->GetParent()->GetSafeHwnd());
    // Edits, combos and lists get the control colour. Everything else, an unknown window included,
    // gets the page background and so blends in with it.
    const bool field =
        record && (record->type == eReportEdit || record->type == eReportCombo || record->type == eReportList);
    if (CDC* context = CDC::FromHandle(reinterpret_cast<HDC>(dc))) {
        context->SetTextColor(kReportTextColour);
        context->SetBkColor(m_colours[field ? kPageControlColour : kPageBackgroundColour]);
    }
    // The answer points to a brush that is a member of the page, so it is valid only while the
    // page exists.
    return reinterpret_cast<LRESULT>(field ? &m_controlBrush : &m_backgroundBrush);
}

void CReportPageWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The background must be filled first, or it would cover the lines drawn next. The lines have
    // no window that could paint them.
    dc.FillRect(client, &m_backgroundBrush);
    for (const auto& record : m_controls)
        if (record->type == eReportLine)
            DrawLine(&dc, record->rect.left, record->rect.top, record->rect.right, record->rect.bottom);
}

void CReportPageWnd::OnDestroy()
{
    // The controls go while the page still has its window, before the base class finishes its own
    // part.
    RemoveControls();
    CWnd::OnDestroy();
}
