#pragma once

#include "actions/ActionEnums.h"
#include "actions/IActionHandler.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CBitmapButton.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/CWnd.h"
#include "studyreview/CPatientInfoWnd.h"
#include "studyreview/CTGroupBox.h"
#include "studyreview/ReviewListCtrl.h"
#include "widgets/CFileQueue.h"
#include "widgets/CImageCollection.h"

#include <memory>
#include <set>

class CDicomPrint;
class CDicomStore;
class CImageViewWnd;
class CStarDiscBurn;
class CStudyreviewThumbnailWnd;
class IImagePrinter;
struct NMLISTVIEW;

// The review screen of the stored patients and their studies: the patient
// information header with the close button, the patient and study lists,
// the layout box, the export queue group, the image view of the selected
// study with its cine bar, and the thumbnail strip. Checked patients,
// studies and items collect in the export queue. The console reaches it as
// the handler of the review actions. GUI thread only.
class CStudyreviewWnd : public CWnd, public IActionHandler {
public:
    // Control ids.
    static constexpr UINT kLayoutGroupId = 2;
    static constexpr UINT kImageGroupId = 3;
    static constexpr UINT kCloseButtonId = 101;
    static constexpr UINT kStudyListId = 102;
    static constexpr UINT kThumbnailsId = 103;
    static constexpr UINT kImageViewId = 104;
    static constexpr UINT kLayoutComboId = 105;
    static constexpr UINT kPatientInfoId = 108;
    static constexpr UINT kPatientListId = 109;
    static constexpr UINT kTransferButtonId = 110;
    static constexpr UINT kClearButtonId = 111;
    static constexpr UINT kDeleteButtonId = 112;
    static constexpr UINT kFullScreenButtonId = 114;
    // To the main window.
    static constexpr UINT kDestroyedMessage = WM_APP + 21;
    static constexpr UINT kFocusMessage = WM_APP + 22;
    static constexpr UINT kQueueClearedMessage = WM_APP + 27;
    // The study list's columns.
    static constexpr int kDateColumn = 0;
    static constexpr int kExamTypeColumn = 1;
    static constexpr int kImageCountColumn = 2;
    static constexpr int kFolderColumn = 3;

    CStudyreviewWnd();
    ~CStudyreviewWnd() override;

    // Before CreateWnd: the burner's wiring and the review commands depend on it.
    void SetBurner(CStarDiscBurn* burner) { m_pBurner = burner; }
    // Non-zero when the window was made.
    int CreateWnd(CWnd* parent, const unsigned long colors[4]);
    void SetupGUI();

    void AddPatient(CString folder);
    void AddStudy(CString studyFolder);
    void ClearStudies();
    void SetCurrentPatient(CString folder, int selectRow, int checked);
    void LoadStudies(CString patientFolder, int checked);
    void SelectExam(int row);
    void SetComboLayout(int layout);
    void RefreshControls(int invalidateView);
    void CloseVideo();

    CString GetSelectedFilePath();
    CString GetSelectedPatientPath() { return m_patientPath; }
    CString GetSelectedReportPath();
    CString GetSelectedStudyPath();

    static CRect RatioToPixel(const CRect& ratio, const CSize& size);
    void OnFullscreenClosed(bool closed);

    // Carries out one review command while the commands are enabled.
    void DoCommand(ReviewCommand command);
    void EnableCommands(int enable) { m_commandsEnabled = enable; }
    bool IsGUIRunning() const;
    // The queue's total size in the queue group's second line; the queue
    // buttons are enabled while it is not 0.
    void UpdateQueueSize();
    bool IsBurning() const;

    // What the host sets directly after construction; not owned.
    CDicomStore* m_pDicomStore = nullptr;
    CDicomPrint* m_pDicomPrint = nullptr;
    IImagePrinter* m_pImagePrinter = nullptr;
    int m_exportReportPdf = 0;

    // The window's parts, for the host and the tests to look at.
    CListCtrl& PatientList() { return m_patientList; }
    CListCtrl& StudyList() { return m_studyList; }
    CComboBox& LayoutCombo() { return m_layoutCombo; }
    CTGroupBox& ImageGroup() { return m_imageGroup; }
    CPatientInfoWnd& PatientInfo() { return m_patientInfo; }
    CImageCollection& Images() { return m_images; }
    CFileQueue& FileQueue() { return m_fileQueue; }
    CImageViewWnd* ImageView() const { return m_pImageView.get(); }
    CImageViewWnd* FullScreenView() const { return m_pFullScreenView.get(); }
    CStudyreviewThumbnailWnd* Thumbnails() const { return m_pThumbnails.get(); }
    CButton& TransferButton() { return m_btnTransfer; }
    CButton& ClearButton() { return m_btnClear; }
    CButton& DeleteButton() { return m_btnDelete; }
    CBitmapButton& CloseButton() { return m_btnClose; }
    int CommandsEnabled() const { return m_commandsEnabled; }

protected:
    void HandleAction(int action, int param1, int param2) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnBtnImgFullScreen();
    void OnBtnExit();
    void OnBtnBurn();
    void OnBtnClearQueue();
    void OnBtnDeleteQueue();
    void OnPatientChanged(const NMLISTVIEW& change);
    void OnExamChanged(const NMLISTVIEW& change);
    void OnSelChangeCboLayout();
    LRESULT OnUpdateLayout(WPARAM wParam, LPARAM lParam);

private:
    // Posted to itself: the full-screen view is deleted once its own close
    // handling has returned.
    static constexpr UINT kDeleteFullScreenMessage = WM_APP + 100;

    // Installed process-wide, so it outlives the window: it takes nothing of it.
    static bool createThumbnail(CString videoPath, CString thumbnailPath, CSize size);
    static void registerWindowClass();
    void createList(CListCtrl& list, const CRect& rect, UINT id);
    void setUpPatientList();
    void setUpStudyList();
    void setUpLayoutBox(int& layout);
    void setUpQueueGroup(const CRect& rect);
    bool validPatientIndex(LPARAM data) const;
    void OnPatientCheckChanged(const NMLISTVIEW& change);
    void OnExamCheckChanged(const NMLISTVIEW& change);
    void DeleteCheckedFiles();
    void DeleteCheckedStudies();
    void DeleteCheckedPatients();
    // Every item of the collection checked or cleared.
    void checkAllImages(bool check);
    void checkAllStudies(bool check);
    void selectStudyRow(int row);
    // Moves through the collection's items (commands 0 and 1).
    void browseImage(bool forward);
    void deleteFullScreenView();

    CFileQueue m_fileQueue;
    CString m_patientPath;
    CBitmapButton m_btnClose;
    CButton m_btnTransfer;
    CButton m_btnClear;
    CButton m_btnDelete;
    CButton m_btnFullScreen;
    ReviewListCtrl m_studyList;
    ReviewListCtrl m_patientList;
    CStringArray m_patientPaths;
    CImageCollection m_images;
    CPatientInfoWnd m_patientInfo;
    CComboBox m_layoutCombo;
    CTGroupBox m_imageGroup;
    CTGroupBox m_layoutGroup;
    std::unique_ptr<CStudyreviewThumbnailWnd> m_pThumbnails;
    std::unique_ptr<CImageViewWnd> m_pImageView;
    std::unique_ptr<CImageViewWnd> m_pFullScreenView;
    bool m_fullScreenOpen = false;
    CFont m_font;
    int m_commandsEnabled = 1;
    std::set<CString> m_studyFilter;
    CStarDiscBurn* m_pBurner = nullptr;
    int m_notifyOnClose = 0;
    unsigned long m_colors[4];
};
