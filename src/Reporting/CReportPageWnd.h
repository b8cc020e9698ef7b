#pragma once

#include "Reporting/_controlData.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CWnd.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CBitmap;
class CDC;
class CFont;
class CButton;
class CColoredButton;
class CListCtrl;
class CQPrint;
class CVxgGraph;
class kvzXMLNode;
struct ReportControlFile;
class ReportFileLists;
namespace platform {
class CArchive;
}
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
    // The windows of an edit and a static text, as the page and the
    // report's header make them; null when they cannot be made.
    static std::unique_ptr<CCustomEdit> MakeEdit(CWnd* parent, int id, const CRect& rect, const CString& caption,
                                                 int align, int readOnly, int multiline, bool visible,
                                                 bool pickerButton);
    static std::unique_ptr<CCustomStatic> MakeStatic(CWnd* parent, COLORREF background, int id, const CRect& rect,
                                                     const CString& caption, int fontSize, int align);
    // A list with a check box on every row.
    CListCtrl* AddListbox(int id, const CRect& rect, const CString& tag, const CString& tag2, int editMode,
                          int readOnly, int generated, int printSetting);
    // The record is kept even when the chart cannot be made.
    CVxgGraph* AddChart(int id, const CRect& rect, int generated, int printSetting);
    // A picture from the file at the path (none for an empty path).
    CWnd* AddBitmap(int id, const CRect& rect, const CString& path, int generated, int printSetting);
    // A line from one point to the other; its id is the first free one
    // above 300.
    _controlData* AddLine(const CPoint& from, const CPoint& to, int generated, int printSetting);
    // A copy of a record of this or another page, with the current text,
    // check state or items of its window. False for a null record or a kind
    // the page cannot make; true otherwise, also when the id is taken.
    BOOL AddControl(const _controlData* source);
    // Copies a template page's controls onto this page; false for null.
    BOOL CopyPage(const CReportPageWnd* source);

    // The page as a "Page" element of the report file, and back; reading
    // makes the page's window under the report first and reads every child
    // element as a control, its combo boxes' shared lists taken from lists
    // (without them, gathered from the page's file). Writing, its combo
    // boxes share the lists the file has written so far (without them, the
    // page's own).
    void serialize(bool load, CWnd* report, kvzXMLNode& page, ReportFileLists* lists = nullptr);
    // The page record of the archive form; reading raises the archive
    // exception at the end of the file. The page's controls are taken out
    // of the room the file has left for controls (without one, the most a
    // report holds) before any of them is made; a page that does not fit
    // raises the exception too.
    void serialize(platform::CArchive& archive, CWnd* report, int* controlRoom = nullptr);
    // A control from its file form, not generated; false when it cannot be
    // made. An "[HR]" edit with a text sets the page's heart rate.
    bool AddFromFile(ReportControlFile file);

    // Orders the records by top, then left; equal places keep their order.
    void SortControls();
    // The print flags as the report file's visibility and font texts, and
    // back; a flag without a font bit leaves the font text as it was.
    static void ParsePrintSetting(int flags, CString& visibility, CString& font);
    static int ParsePrintSetting(const CString& visibility, const CString& font);

    // Edits become read-only, check boxes and radio buttons disabled.
    void SetReadOnly(_controlData* control, int readOnly);
    // Makes the combo box again as a list-only or an editable one, with its
    // items and selection.
    void SetListOnlyCombo(_controlData* control, int listOnly);

    BOOL DeleteControl(int id);
    void RemoveControls();
    // Destroys the windows of a list of controls (a page's, the report
    // header's) and empties it, in time linear in their number.
    static void DestroyWindows(std::vector<std::unique_ptr<CWnd>>& windows);
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    // The index must lie within the page; std::invalid_argument otherwise.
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
    // Appends the rectangles of the "[Name]" and "[MasterID]" controls.
    void AddPatientInfoRects(std::vector<CRect>& rects) const;

    // Fills every control whose tag holds the tag text with its tag, the
    // tag text replaced by the value; a static text takes the value as its
    // tool tip instead when asTooltip is set. True when any control holds
    // the tag.
    BOOL ReplaceTag(const CString& tag, const CString& value, int asTooltip);
    // The same for one record, wherever it lives (the report's header).
    static bool ReplaceTagIn(_controlData& record, const CString& tag, const CString& value, int asTooltip);
    // The text of the first control with a window whose tag holds "[name]".
    CString GetTagData(const CString& name) const;
    // The same over any list of records (the report's header).
    static CString TagDataIn(const std::vector<std::unique_ptr<_controlData>>& records, const CString& name);
    // A static's own text, else the window text; empty without a window.
    static CString GetControlText(const _controlData& control);

    const COLORREF* GetColours() const { return m_colours; }
    int GetPageType() const { return m_pageType; }
    void ChangePageType(int type) { m_pageType = type; }
    int GetMmtTemplate() const { return m_mmtTemplate; }
    void SetMmtTemplate(int number) { m_mmtTemplate = number; }
    int IsTempPage() const { return m_tempPage; }
    void SetTempPage(int temporary) { m_tempPage = temporary; }
    int GetReportHR() const { return m_reportHR; }
    // Also the report's heart rate.
    void SetReportHR(int heartRate);
    const CString& GetExamPath() const { return m_examPath; }
    void SetExamPath(const CString& path) { m_examPath = path; }

    // The font a control prints in: its font bit, else the strong set for
    // large static texts, else the regular face.
    static CFont* PrintFont(CQPrint& print, const _controlData& control, int regularSet, int strongSet);

    // Page kinds that print themselves say so and print here.
    virtual void GeneratePrintOutput(CQPrint& print);
    virtual void GenerateXMLOutput(kvzXMLNode& node);
    virtual int HasCustomPrintOutput() const { return m_customPrint; }
    // A page kind's fixed control; the base makes none.
    virtual CWnd* AddReservedControl(int id, const CRect& rect);

    // Draws one line control: black, with a grey shadow below and right.
    static void DrawLine(CDC* dc, int x1, int y1, int x2, int y2);
    BOOL PreTranslateMessage(MSG* msg) override;

    int m_customPrint = 0;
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
    // Notifications of the page's controls; the measurement sections' ids
    // go to the report's sections.
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnSectionCommand(int id, int code, CWnd* window);
    void OnButtonClicked(const _controlData& control);
    void OnComboKillFocus(CWnd* window);
    void SetButtonGroup(const CString& tag, const CString& value);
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
    CString m_examPath;
    COLORREF m_colours[4];
    CBrush m_backgroundBrush;
    CBrush m_controlBrush;
    // Enters the record into the indexes by id and by window, and takes it
    // out of them; the caller keeps the lists.
    void RememberRecord(_controlData* record);
    void ForgetRecord(const _controlData* record);

    std::vector<std::unique_ptr<_controlData>> m_controls;
    // The windows of the records, in the same order; null for lines.
    std::vector<std::unique_ptr<CWnd>> m_windows;
    // The records by id and by window, so that a page of many controls
    // checks each new id, and finds the control of each notification, in
    // constant time.
    std::unordered_map<int, _controlData*> m_byId;
    std::unordered_map<HWND, _controlData*> m_byWindow;
    // Every id from the first line id up to this one is taken: a page of
    // many lines finds each line's id without counting up from the first.
    int m_lineIdsTakenBelow;
};
