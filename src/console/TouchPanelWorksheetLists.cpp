// The worksheet's section lists: how a section becomes a list, what the
// list's notifications write into the study, and the All Negative command.

#include "console/TouchPanelWorksheet.h"

#include "commonui/StringParse.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleSounds.h"
#include "platform/gui/CClientDC.h"
#include "widgets/CXListCtrl.h"

#include <algorithm>
#include <set>

namespace {

constexpr COLORREF kWorksheetTextColour = 0xC8C8C8;
constexpr UINT kHeaderCentred = 5;
constexpr int kDefaultRowHeight = 30;

int defaultColumns(const std::wstring& style)
{
    if (style == L"CheckBox")
        return 2;
    if (style == L"DropList")
        return 4;
    if (style == L"Edit")
        return 1;
    return 3;
}

std::wstring withoutQuotes(std::wstring text)
{
    if (!text.empty() && text.front() == L'"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == L'"')
        text.pop_back();
    return text;
}

// The item's choices: its option attribute split at every comma, then the
// texts of its child elements that are not empty.
std::vector<std::wstring> choicesOf(const kvzXMLNode& item, bool trimChildren)
{
    std::vector<std::wstring> choices;
    CStringArray pieces;
    StringParse::GetAllWords(CString(item.getAttribute(L"option", L"")), pieces, L',');
    for (int i = 0; i < pieces.GetSize(); ++i)
        choices.push_back(pieces[i].str());
    for (kvzXMLNode child = item.getFirstChild(); child.isValid(); ++child) {
        CString text(child.getValue());
        if (trimChildren)
            text.Trim();
        if (!text.IsEmpty())
            choices.push_back(text.str());
    }
    return choices;
}

} // namespace

void CTouchPanelWorksheet::AddSection(const kvzXMLNode& section)
{
    const std::wstring name = section.getAttribute(L"name", L"");
    const std::wstring style = section.getAttribute(L"style", L"");
    if (section.getChildCount() == 0 && style != L"Edit")
        return;
    const int index = static_cast<int>(m_lists.size());
    auto owned = std::make_unique<CXListCtrl>();
    CXListCtrl& list = *owned;
    list.Create(WS_CHILD | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_REPORT, m_listArea, this,
                static_cast<UINT>(index + 1));
    m_lists.push_back(std::move(owned));
    m_sectionNames[index] = name;

    // A radio or drop-down item needs a label column beside its choices.
    int columns = std::max(section.getAttributeInt(L"columns", defaultColumns(style)), 1);
    if (style == L"RadioButton" || style == L"DropList")
        columns = std::max(columns, 2);
    const int rowHeight = section.getAttributeInt(L"rowHeight", kDefaultRowHeight);
    list.SetItemHeight(rowHeight);
    list.SetHighlightSelection(false);
    list.SetBkColor(GetBkColor());
    list.ShowWindow(SW_SHOWNA);

    const int width = m_listArea.Width() / columns;
    CClientDC dc(&list);
    const std::size_t lines = utilsOrvena::WrapStr(&dc, CString(name), width).size();
    std::vector<std::wstring> headings;
    if (style == L"DropList") {
        for (int c = 0; c < columns; c += 2) {
            headings.push_back(name);
            headings.push_back(L"Options");
        }
    } else {
        for (int c = 0; c < columns; ++c)
            headings.push_back(style == L"RadioButton" && c > 0 ? L"Option" : name);
    }
    const int format = style == L"Edit" ? LVCFMT_LEFT : LVCFMT_CENTER;
    int used = 0;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        const bool last = c + 1 == headings.size();
        const int columnWidth = last ? std::max(m_listArea.Width() - used, width) : width;
        list.InsertColumn(static_cast<int>(c), headings[c].c_str(), format, columnWidth);
        used += width;
    }
    list.SetExtendedStyle(LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    if (lines > 1)
        list.SetHeaderHeightInLines(static_cast<int>(lines));
    list.SetHeaderAlignment(kHeaderCentred);
    list.AllowDeselectRadio(true);
    list.SetTextColor(kWorksheetTextColour);
    list.SetTextBkColor(GetBkColor());

    if (style == L"CheckBox")
        addCheckCells(list, section, columns);
    else if (style == L"RadioButton")
        addRadioCells(list, section, columns);
    else if (style == L"DropList")
        addDropCells(list, section, static_cast<int>(headings.size()));
    else if (style == L"Edit")
        addNotesCell(list, section, rowHeight);
    list.ShowWindow(SW_HIDE);
}

void CTouchPanelWorksheet::addCheckCells(CXListCtrl& list, const kvzXMLNode& section, int columns)
{
    int n = 0;
    for (kvzXMLNode item = section.getFirstChild(); item.isValid(); ++item, ++n) {
        const int row = n / columns;
        const int column = n % columns;
        const std::wstring label = item.getAttribute(L"name", L"");
        const bool typed = label == L"<new>";
        const wchar_t* text = typed ? L"" : label.c_str();
        if (column == 0)
            list.InsertItem(row, text);
        else
            list.SetItemText(row, column, text);
        if (typed)
            list.SetEdit(row, column, true);
        else
            list.SetCheckbox(row, column, item.getAttributeInt(L"check", 0));
        setCellElement(list, row, column, item);
    }
}

void CTouchPanelWorksheet::addRadioCells(CXListCtrl& list, const kvzXMLNode& section, int columns)
{
    const int perRow = columns - 1;
    int group = 0;
    for (kvzXMLNode item = section.getFirstChild(); item.isValid(); ++item) {
        const std::vector<std::wstring> choices = choicesOf(item, false);
        if (choices.empty())
            continue;
        const int firstRow = list.GetItemCount();
        const std::wstring value = item.getAttribute(L"value", L"");
        for (std::size_t k = 0; k < choices.size(); ++k) {
            const int row = firstRow + static_cast<int>(k) / perRow;
            const int column = static_cast<int>(k) % perRow + 1;
            if (column == 1)
                list.InsertItem(row, row == firstRow ? item.getAttribute(L"name", L"").c_str() : L"");
            const std::wstring shown = withoutQuotes(choices[k]);
            list.SetItemText(row, column, shown.c_str());
            list.SetRadio(row, column, group, shown == value ? 1 : 0);
            setCellElement(list, row, column, item);
        }
        ++group;
    }
}

void CTouchPanelWorksheet::addDropCells(CXListCtrl& list, const kvzXMLNode& section, int columns)
{
    int row = -1;
    int column = 0;
    for (kvzXMLNode item = section.getFirstChild(); item.isValid(); ++item) {
        const std::vector<std::wstring> choices = choicesOf(item, true);
        if (choices.empty())
            continue;
        auto options = std::make_unique<CStringArray>();
        for (const std::wstring& choice : choices)
            options->Add(CString(choice));
        if (column == 0)
            row = list.InsertItem(list.GetItemCount(), item.getAttribute(L"name", L"").c_str());
        else
            list.SetItemText(row, column, item.getAttribute(L"name", L"").c_str());
        list.SetComboBox(row, column + 1, true, options.get(), 200 + static_cast<int>(choices.size()), 0, false);
        list.SetItemText(row, column + 1, item.getAttribute(L"value", L"").c_str());
        setCellElement(list, row, column + 1, item);
        m_optionLists.push_back(std::move(options));
        column = column + 1 >= columns - 1 ? 0 : column + 2;
    }
}

void CTouchPanelWorksheet::addNotesCell(CXListCtrl& list, kvzXMLNode section, int rowHeight)
{
    const CString notes = Share(false);
    section.removeAllChildren();
    section.setValue(notes.str().c_str());
    list.InsertItem(0, notes.str().c_str());
    list.SetEdit(0, 0, true);
    list.SetSubItemAlignment(0, 0, DT_WORDBREAK);
    const int visibleRows = rowHeight > 0 ? (m_listArea.Height() - list.GetHeaderHeight()) / rowHeight : 1;
    list.SetItemHeightInLines(std::max(visibleRows - 1, 1));
    setCellElement(list, 0, 0, section);
}

void CTouchPanelWorksheet::setCellElement(CXListCtrl& list, int row, int column, const kvzXMLNode& element)
{
    m_cellElements.push_back(element.toTreeItem());
    list.SetSubItemData(row, column, static_cast<DWORD>(m_cellElements.size()));
}

kvzXMLNode CTouchPanelWorksheet::cellElement(const CXListCtrl& list, int row, int column) const
{
    const DWORD data = list.GetSubItemData(row, column);
    if (data == 0 || data > m_cellElements.size() || !m_template.isValid())
        return {};
    return kvzXMLNode(m_template.getImplementation(), reinterpret_cast<void*>(m_cellElements[data - 1]));
}

LRESULT CTouchPanelWorksheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_XLISTCTRL_EDIT_END:
    case WM_XLISTCTRL_COMBO_SELECTION:
    case WM_XLISTCTRL_CHECKBOX_CLICKED:
    case WM_XLISTCTRL_RADIO_CLICKED:
        return listNotification(message, static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
    default: return CTouchPanel::WindowProc(message, wParam, lParam);
    }
}

LRESULT CTouchPanelWorksheet::listNotification(UINT message, int row, int column, int listId)
{
    CXListCtrl* list = currentList();
    if (!list || listId != m_currentPage + 1)
        return 0;
    PlayTouchSound(kConsolePressClick, 0);
    PlayTouchSound(kConsoleReleaseClick, 0);
    if (row < 0 || !m_study.isDocumentOpen())
        return 0;
    const kvzXMLNode element = cellElement(*list, row, column);
    if (!element.isValid())
        return 0;
    switch (message) {
    case WM_XLISTCTRL_EDIT_END: OnEditEnd(*list, row, column, element); break;
    case WM_XLISTCTRL_COMBO_SELECTION: OnComboSelection(*list, row, column, element); break;
    case WM_XLISTCTRL_CHECKBOX_CLICKED: OnCheckboxClicked(*list, row, column, element); break;
    default: OnRadioClicked(*list, row, column, element); break;
    }
    m_modified = true;
    return 0;
}

void CTouchPanelWorksheet::OnEditEnd(CXListCtrl& list, int row, int column, kvzXMLNode element)
{
    std::vector<kvzXMLNode> sections;
    m_template.getChildrenByName(sections, L"ExamSection", false);
    const std::wstring& name = m_sectionNames[m_currentPage];
    const auto section = std::find_if(sections.begin(), sections.end(),
                                      [&](const kvzXMLNode& s) { return s.getAttribute(L"name", L"") == name; });
    if (section != sections.end() && section->getAttribute(L"style", L"") == L"Edit") {
        element.removeAllChildren();
        element.removeValue();
        element.setValue(list.GetItemText(row, column).c_str());
    } else {
        element.setAttributeInt(L"check", list.GetCheckedState(row, column));
    }
}

void CTouchPanelWorksheet::OnComboSelection(CXListCtrl& list, int row, int column, kvzXMLNode element)
{
    CString text(list.GetItemText(row, column));
    text.Trim();
    if (text.IsEmpty())
        element.removeAttribute(L"value");
    else
        element.setAttribute(L"value", text.str());
}

void CTouchPanelWorksheet::OnCheckboxClicked(CXListCtrl& list, int row, int column, kvzXMLNode element)
{
    const int state = list.GetCheckedState(row, column);
    if (state != 0)
        element.setAttributeInt(L"check", state);
    else
        element.removeAttribute(L"check");
}

void CTouchPanelWorksheet::OnRadioClicked(CXListCtrl& list, int row, int column, kvzXMLNode element)
{
    const std::wstring text = list.GetItemText(row, column);
    element.setAttribute(L"value", text == element.getAttribute(L"value", L"") ? std::wstring() : text);
}

void CTouchPanelWorksheet::SetDefaults()
{
    if (m_lists.empty() || !m_study.isDocumentOpen())
        return;
    m_modified = true;
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        CXListCtrl& list = *m_lists[i];
        if (!list.GetSafeHwnd())
            continue;
        const kvzXMLNode section = m_template.findElementByAttribute(L"ExamSection", L"name",
                                                                     m_sectionNames[static_cast<int>(i)].c_str(), false);
        if (!section.isValid())
            continue;
        const std::wstring style = section.getAttribute(L"style", L"");
        const int columns = list.GetColumns();
        std::set<int> doneGroups;
        for (int row = 0; row < list.GetItemCount(); ++row)
            for (int column = 0; column < columns; ++column) {
                kvzXMLNode element = cellElement(list, row, column);
                if (!element.isValid() || !element.hasAttribute(L"default_value"))
                    continue;
                const std::wstring value = element.getAttribute(L"default_value", L"");
                if (style == L"CheckBox" && list.IsSubItemCheckbox(row, column)) {
                    const int state = element.getAttributeInt(L"default_value", 0);
                    list.SetCheckedState(row, column, state);
                    element.setAttributeInt(L"check", state);
                } else if (style == L"RadioButton" && list.IsSubItemRadio(row, column)) {
                    // The walk goes on after the group: its other cells name the same item.
                    if (!doneGroups.insert(list.GetRadioGroup(row, column)).second)
                        continue;
                    defaultRadioGroup(list, row, column, value);
                    element.setAttribute(L"value", value);
                } else if (style == L"DropList" && list.IsSubItemCombo(row, column)) {
                    list.SetItemText(row, column, value.c_str());
                    element.setAttribute(L"value", value);
                }
            }
    }
}

// Checks exactly the cells of the group that starts at (row, column) whose
// text is the value.
void CTouchPanelWorksheet::defaultRadioGroup(CXListCtrl& list, int row, int column, const std::wstring& value)
{
    const int group = list.GetRadioGroup(row, column);
    const int columns = list.GetColumns();
    while (row < list.GetItemCount() && list.IsSubItemRadio(row, column) && list.GetRadioGroup(row, column) == group) {
        list.SetCheckedState(row, column, list.GetItemText(row, column) == value ? 1 : 0);
        if (++column >= columns) {
            column = 1;
            ++row;
        }
    }
}
