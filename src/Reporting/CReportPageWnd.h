#pragma once

#include "Reporting/_controlData.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CWnd.h"

#include <memory>
#include <vector>

class CButton;
class CColoredButton;
class CCustomCombo;
class CCustomEdit;
class CCustomStatic;
class CReportWnd;

// The page colours, by index.
inline constexpr int kPageChartColour = 0;
inline constexpr int kPageControlColour = 1;
inline constexpr int kPageSecondChartColour = 2;
inline constexpr int kPageBackgroundColour = 3;

// One page of a report: a hidden child window of the report, 800 by 600,
// holding its control records in order and the windows made from them.
// Ids are unique on a page. GUI thread.
class CReportPageWnd : public CWnd {
public:
    static constexpr int kPageWidth = 800;
    static constexpr int kPageHeight = 600;
    // A combo box counts this far below its top for the lowest point.
    static constexpr int kComboLineHeight = 25;
    // How far a combo box's list reaches below its field.
    static constexpr int kComboListRoom = 150;
    // Edit modes that give edits and combo boxes their small button.
    static constexpr int kEditModeButton = 1;

    explicit CReportPageWnd(const COLORREF colours[4]);
    ~CReportPageWnd() override;

    // Makes the page's window under the report; false when it has one or it
    // cannot be made (logged).
    virtual BOOL CreateWnd(CWnd* report);
    CReportWnd* GetReport() const { return m_report; }

    // Each refuses an id in use (and AddStatic a reserved one): null, and the
    // page unchanged.
    CCustomStatic* AddStatic(int id, const CRect& rect, const CString& caption, const CString& tag,
                             const CString& tag2, int editMode, int fontSize, int align, int generated,
                             int printSetting);
    CCustomEdit* AddEdit(int id, const CRect& rect, const CString& caption, const CString& tag, const CString& tag2,
                         int editMode, int align, int readOnly, int multiline, int generated, int printSetting);
    CCustomCombo* AddCombo(int id, const CRect& rect, const CString& tag, const CString& tag2, int editMode,
                           int disabled, int dropList, int generated, int printSetting);
    CButton* AddCheckbox(int id, const CRect& rect, const CString& caption, const CString& tag, const CString& tag2,
                         int editMode, int disabled, int generated, int printSetting);
    CButton* AddRadio(int id, const CRect& rect, const CString& caption, const CString& tag, const CString& tag2,
                      int editMode, int disabled, int generated, int printSetting);
    CColoredButton* AddButton(int id, const CRect& rect, const CString& caption, const CString& tag,
                              const CString& tag2, int editMode, int generated, int printSetting);
    // A line from one point to the other; its id is the first free one
    // above 300.
    _controlData* AddLine(const CPoint& from, const CPoint& to, int generated, int printSetting);
    // A copy of a record of this or another page, with the current text,
    // check state or items of its window. False for a null record or a kind
    // the page cannot make; true otherwise, also when the id is taken.
    BOOL AddControl(const _controlData* source);
    // Copies a template page's controls onto this page; false for null.
    BOOL CopyPage(const CReportPageWnd* source);

    BOOL DeleteControl(int id);
    void RemoveControls();
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    _controlData* GetControl(int index) const;
    _controlData* GetControlByID(int id) const;
    _controlData* GetControlByHWND(HWND window) const;
    _controlData* GetControlByTag(const wchar_t* tag) const;
    // 1 when no control of the page has the id, else 0.
    int CheckID(int id) const;
    // True when the id is not one of the page kind's reserved controls.
    bool CheckReservedID(int id) const;
    // The largest bottom edge, a combo box counting as its top plus 25; 0
    // for an empty page.
    int GetLowestControlPoint() const;

    // Fills every control whose tag holds the tag text with its tag, the
    // tag text replaced by the value; a static text takes the value as its
    // tool tip instead when asTooltip is set. True when any control holds
    // the tag.
    BOOL ReplaceTag(const CString& tag, const CString& value, int asTooltip);
    // The text of the first control with a window whose tag holds "[name]".
    CString GetTagData(const CString& name) const;
    // A static's own text, else the window text; empty without a window.
    static CString GetControlText(const _controlData& control);

    const COLORREF* GetColours() const { return m_colours; }
    int m_pageType = 0;
    int m_mmtTemplate = 0;
    // Set on the pages the measurement sections insert.
    int m_addedPage = 0;
    int m_tempPage = 0;
    int m_reportHR = -1;

protected:
    // The page kind's fixed controls; the base has none.
    virtual void GetReservedControls(std::vector<UINT>& ids, CStringArray& names) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    // Edits and combo boxes in the control colour, everything else in the
    // page's, all with light text.
    LRESULT ControlColour(WPARAM dc, LPARAM control);
    bool ButtonWanted(int editMode) const;
    _controlData* AppendRecord(std::unique_ptr<_controlData> record, std::unique_ptr<CWnd> window);
    // Appends the record with its window and gives the window back.
    template <class Window>
    Window* Append(std::unique_ptr<_controlData> record, std::unique_ptr<Window> window)
    {
        Window* made = window.get();
        AppendRecord(std::move(record), std::move(window));
        return made;
    }
    CButton* AddButtonControl(int type, DWORD buttonStyle, int id, const CRect& rect, const CString& caption,
                              const CString& tag, const CString& tag2, int editMode, int disabled, int generated,
                              int printSetting);
    std::unique_ptr<_controlData> NewRecord(int type, int id, const CRect& rect, const CString& tag,
                                            const CString& tag2, int editMode, int generated,
                                            int printSetting) const;

    CReportWnd* m_report = nullptr;
    COLORREF m_colours[4];
    CBrush m_backgroundBrush;
    CBrush m_controlBrush;
    std::vector<std::unique_ptr<_controlData>> m_controls;
    // The windows of the records, in the same order; null for lines.
    std::vector<std::unique_ptr<CWnd>> m_windows;
};
