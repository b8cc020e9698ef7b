#pragma once

#include "Measurements/COBTable.h"
#include "Reporting/IReportScreen.h"
#include "actions/IActionHandler.h"
#include "foundation/CEntity.h"
#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CBitmapButton.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiTypes.h"
#include "widgets/CImageCollection.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMeasurementCollection;
class CModeVariableCollection;
class CReportThumbnailWnd;
class CReportWnd;
class ShowCursorHelper;
struct NMLISTVIEW;
namespace Gdiplus {
class Bitmap;
}

// The report screen: one popup window over the host's main window that
// shows the report of the current study. It keeps every report template,
// the open report, the study's images with their thumbnail strip, the
// application list and the exit button; it handles the report actions
// (action type 4) and publishes the state of the report keys under the
// sender "Report". Each application (and each fetus of an obstetric one)
// has one report file in the study folder, saved on every way out.
//
// GUI thread only; no locks. The closing flag guards against re-entry
// through the message loops of the save dialog and the message boxes.
class CReportOverlay : public CWnd, public IActionHandler, public IReportScreen {
public:
    // To the host's main window.
    static constexpr UINT kReportClosedMessage = WM_APP + 25;
    static constexpr UINT kEmedTemplateMessage = WM_APP + 60;
    // Child windows and commands.
    static constexpr UINT kThumbnailsId = 1;
    static constexpr UINT kSelectAllId = 2;
    static constexpr UINT kClearAllId = 3;
    static constexpr UINT kAppListId = 4;
    static constexpr UINT kFindCommandId = 5;
    static constexpr UINT kExitButtonId = 101;
    // The exit button's pictures in this library's resources.
    static constexpr UINT kExitBitmapUp = 2008;
    static constexpr UINT kExitBitmapDown = 2009;
    static constexpr UINT kExitBitmapFocus = 2010;
    // Page kinds that the report keys look for.
    static constexpr int kGraphPage = 1;
    static constexpr int kAnatomyPage = 2;
    // The report actions that print or write a PDF.
    static constexpr int kPrintAction = 3;
    static constexpr int kSavePdfAction = 4;
    static constexpr int kPrintDefaultAction = 5;

    CReportOverlay();
    ~CReportOverlay() override;

    // Both must be set before CreateWnd; neither is owned.
    void SetMeasurementCollection(CMeasurementCollection* collection) { m_pMeasurements = collection; }
    void SetModeVariables(CModeVariableCollection* modes) { m_pModeVariables = modes; }

    // Creates the hidden window, or moves it and its controls when it
    // exists; the templates load on the first creation only. colours may be
    // null.
    BOOL CreateWnd(CWnd* parent, const COLORREF colours[4], bool showBackground, int fullScreen, int loadFull);
    void DestroyWnd();
    int IsOpen() const;
    int IsEmedTemplate() const { return m_closeBlocked; }
    bool IsReportClosing() const { return m_closing != 0; }
    void EnableCommands(int enable) override { m_commandsEnabled = enable; }
    void ShowImageButtons(int show);
    void EnableImageButtons(int enable);
    void ShowAppList(int show);
    const std::wstring& GetName() const { return m_name; }
    std::vector<CRect> GetPatientInfoRects() const;

    // Study and patient.
    void SetStudyPath(const CString& path, int loadImages);
    CString GetStudyPath() const override { return m_studyPath; }
    void SetPatientEntity(const CEntity& patient);
    CEntity GetPatientEntity() const override { return m_patient; }
    void SetStudyreview(CWnd* review) { m_pStudyreview = review; }
    void SetPopStudy(int pop) { m_popStudy = pop; }
    void ResetOnNewStudy() { m_pageMemory.clear(); }
    void GetSelectedImages(CStringArray& images) const override;
    void SelectAllThumbnails(int check);

    // Applications.
    void SetCurAppID(int app) override;
    int GetCurAppID() const override { return m_curAppID; }
    CString GetAppName(int app) const;
    void LoadApps(int selected);
    void AppListAdd(int app);
    void AppListReset();
    CListCtrl& AppList() { return m_appList; }

    // Reports. The opening forms give 1 when a report is open afterwards.
    int OpenReport(int app, int ignored, int show, int detailed);
    int OpenReport(const CString& path, int ignored, int show, int detailed);
    void OpenEmedMasterTemplate(int templateId);
    void ReloadReport(int app, int detailed, bool saveFirst);
    virtual void CloseReport();
    void GenerateData(int detailed);
    CReportWnd* GetCurrentReport() const { return m_pReport; }
    int GetPage(int key) const;
    void SetPage(int key, int page);
    // The key of a report's remembered page: its id plus the current fetus.
    int PageKey(int reportId) const;
    int DoCommand(int action);
    CReportThumbnailWnd* GetThumbnails() const { return m_pThumbnails.get(); }
    CBitmapButton& ExitButton() { return m_exitButton; }

    // Templates and report files.
    CString GetReportPath() const;
    CString GetUserReportPath() const;
    // 1 when at least one file was found and all loaded; an unreadable file
    // is logged and skipped.
    int LoadTemplatesFromDisk(const CString& folder, int full);
    void ReloadTemplatesFromDisk();
    CReportWnd* AddTemplate(const CString& name, int app);
    int DeleteTemplate(int id);
    int RemoveTemplate(int id);
    void RemoveTemplates();
    // Throws std::invalid_argument for an index outside the list.
    CReportWnd* GetTemplate(int index) const;
    CReportWnd* GetTemplateByApp(int app) const;
    CReportWnd* GetTemplateByID(int id) const;
    int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }
    int GetDefaultReportID(int app) const;
    std::unique_ptr<CReportWnd> LoadReportFromStudyPath(const CString& path, int full, int app, int id);
    std::unique_ptr<CReportWnd> LoadReportFromStudy(int app, int id);
    int GetAppID(const CString& path);
    int SaveReport();
    int SaveReport(CReportWnd* report, const CString& path);
    int SaveTemplateToDisk(CReportWnd* report);
    int SaveTemplatesToDisk();

    // Printing and PDF output, by the report document itself or by the
    // report viewer program beside the host program.
    // "v40", "v35" or empty: the framework the viewer can run on.
    CString CheckDotNetFramework();
    // Also names the viewer program after the framework.
    bool IsDotNetReportViewerAvailable();
    const CString& GetViewerProgram() const { return m_viewerProgram; }
    // Where the viewer program is installed and runs: the host's
    // application folder unless another was set (empty goes back to it).
    void SetApplicationFolder(const CString& folder) { m_applicationFolder = folder; }
    CString ApplicationFolder() const;
    // The viewer's parameter text for a print or PDF action.
    CString ViewerParameters(int action) const;
    // Converts a stored report (a report file or a worksheet in study.xml)
    // without showing it: the PDF's path beside it, or empty. The screen's
    // study, patient, application and report are as before afterwards.
    CString GeneratePDF(CString reportPath, int blankPatient, int saveBack);
    // 1 when the stored report loaded and went to the default printer.
    int PrintDefault(const wchar_t* reportPath);
    // 0xFFFFFFFF when the file's status cannot be read.
    static unsigned long GetFileSize(const wchar_t* path);

    // The emergency-medicine flag: 1 while a template opened for editing
    // is shown. The console drops application actions while it is set.
    int m_closeBlocked = 0;
    // 1 while CloseReport runs.
    int m_closing = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void HandleAction(int action, int param1, int param2) override;
    void OnPaint() override;
    void OnDestroy() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    void OnShowWindow(BOOL show);
    void OnAppListChanged(const NMLISTVIEW& change);
    BOOL OnOverlayCommand(UINT id);
    void OnBtnExit() { CloseReport(); }
    void PublishButtonStates();
    void LayoutControls();
    void PlaceChild(CWnd& child, const CRect& rect);

    // A report object over the collection, the tables and the colours.
    std::unique_ptr<CReportWnd> NewReport();
    // The open report becomes the given one (owned), or a template of the
    // list (not owned); the one before is not touched.
    void SetCurrent(std::unique_ptr<CReportWnd> report);
    void SetCurrentTemplate(CReportWnd* report);
    // Closes the open report with page unloading, destroys its window and
    // deletes it unless the template list owns it; logs when asked.
    void DropCurrent(bool log);
    static void DestroyReport(CReportWnd& report);
    // The first template copy that can be made, as OpenReport chooses.
    std::unique_ptr<CReportWnd> ReportFromTemplates(int app, int defaultId, int templateApp);
    // Before every way in: image buttons, review window, cursor guard.
    void PrepareOpening(int show, bool freshCursorGuard);
    // The template save dialog at close; false when the operator cancels.
    bool CloseEmedTemplate();
    int ActiveApp() const;
    bool IsObApp(int app) const;
    void RestoreFetusAtOpen();
    // The print and PDF actions on the open report; 0 without one.
    int PrintAction(int action);
    // Writes the report output and starts the viewer; for a PDF, waits for
    // it and tells whether the PDF is there.
    int StartViewer(int action);
    static int LowestFreeId(const std::vector<std::unique_ptr<CReportWnd>>& templates);

    int m_fetusAtOpen = -1;
    CModeVariableCollection* m_pModeVariables = nullptr;
    CImageCollection m_images;
    std::unique_ptr<CReportThumbnailWnd> m_pThumbnails;
    CMeasurementCollection* m_pMeasurements = nullptr;
    std::unique_ptr<ShowCursorHelper> m_pCursorGuard;
    int m_openedVisibly = 1;
    int m_detailedView = 1;
    COBTable m_obTables;
    COBTable m_obRatioTables;
    CWnd* m_pStudyreview = nullptr;
    int m_fullScreen = 1;
    int m_listSetByProgram = 0;
    CListCtrl m_appList;
    CButton m_selectAll;
    CButton m_clearAll;
    int m_commandsEnabled = 1;
    int m_curAppID = -1;
    CString m_studyPath;
    CReportWnd* m_pReport = nullptr;
    std::unique_ptr<CReportWnd> m_ownedReport;
    std::vector<std::unique_ptr<CReportWnd>> m_templates;
    CEntity m_patient;
    CBitmapButton m_exitButton;
    int m_popStudy = 0;
    std::wstring m_name = L"Report";
    COLORREF m_colours[4];
    std::unique_ptr<Gdiplus::Bitmap> m_background;
    bool m_showBackground = true;
    std::map<int, int> m_pageMemory;
    CString m_viewerProgram;
    CString m_applicationFolder;
};
