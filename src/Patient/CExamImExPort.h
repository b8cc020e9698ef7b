#pragma once

#include "Patient/CStudyLUT.h"
#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/DriveTable.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBoxEx.h"
#include "widgets/CCustomDialog.h"
#include "widgets/CFileQueue.h"
#include "widgets/CMultSelectTreeCtrl.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CPatientLUT;
class CStarDiscBurn;

// The exam import and export dialog: moves checked patients and exams
// between the local patient store and removable media, network drives,
// discs or a browsed folder. A medium holds its patients under
// "PatientInfo" beside an ExportIndex.mdb that lists them. The tree shows
// the source's patients and exams, grouped by patient or by month; exactly
// one of source and destination is the local store, which decides the mode.
class CExamImExPort : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 20;
    static constexpr UINT kTreeId = 1234;
    static constexpr UINT kGroupById = 1239;
    static constexpr UINT kDateId = 1237;
    static constexpr UINT kPatientId = 1238;
    static constexpr UINT kSourceId = 1175;
    static constexpr UINT kDestinationId = 1176;
    static constexpr UINT kDeleteGroupId = 1243;
    static constexpr UINT kDeleteAllId = 1242;
    static constexpr UINT kDeleteExamsId = 1244;
    static constexpr UINT kRunId = 1165;
    static constexpr UINT kCheckStateMessage = WM_APP + 100;
    static constexpr std::uintptr_t kDriveTimerId = 1;
    static constexpr unsigned kDriveTimerElapse = 1000;

    // The exam's display text and its study identifier.
    using ExamEntry = std::pair<std::wstring, std::wstring>;
    // The patient's display text and the path of its patient.xml.
    using PatientKey = std::pair<std::wstring, std::wstring>;
    struct MonthRecord {
        COleDateTime month;
        std::map<PatientKey, std::vector<ExamEntry>> patients;
    };
    // Patient folder (ending in a separator) to the study folders a run took.
    using HandledExams = std::map<std::wstring, std::vector<std::wstring>>;

    // The folder the operator picks for the browse entry; empty when
    // cancelled. The default is Qt's folder dialog; tests answer it.
    using FolderChooser = std::function<std::wstring(HWND owner)>;
    static FolderChooser SetFolderChooser(FolderChooser chooser);
    static const FolderChooser& ExamFolderChooser();

    explicit CExamImExPort(CWnd* parent = nullptr);
    ~CExamImExPort() override;

    int DoModal() override;

    // "(%s)", "%s(%s)" or "%s, %s(%s)" of the trimmed names and the MasterID.
    static std::wstring FormatPatientName(const std::wstring& masterId, const std::wstring& lastName,
                                          const std::wstring& firstName);

    // The exam type of an exam text "%s : %s" (study time, exam type): what
    // follows the last colon and its blank, so colons of the time stay out.
    static std::wstring ExamTypeOfText(const std::wstring& text);

    // Set by the opener before the run; not owned.
    CStarDiscBurn* m_burner = nullptr;
    // Set when local data changed; read by the opener afterwards.
    int m_changed = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(std::uintptr_t id) override;
    void OnDestroy() override;

private:
    using TablePair = std::pair<std::shared_ptr<CPatientLUT>, std::shared_ptr<CStudyLUT>>;
    struct TransferFolders {
        std::wstring source;
        std::wstring destination;
    };

    // Drives and selections (CExamImExPortDrives.cpp).
    void FillDriveLists();
    // Adds the entry at index of both boxes; path empty: no path.
    void InsertEntry(int index, const std::wstring& text, int image, const std::wstring& path);
    void DeleteEntry(int index);
    std::wstring EntryPath(CComboBoxEx& box, int index) const;
    void SetEntryPath(CComboBoxEx& box, int index, const std::wstring& path);
    std::wstring SelectedPath(CComboBoxEx& box) const;
    std::vector<platform::Drive> UsableDrives() const;
    std::wstring BrowseForFolder(CComboBoxEx& box);
    void OnDestinationChanged();
    void OnSourceChanged();
    void RefreshDrives();
    void EnableDeleteBoxes(bool enable);
    void SetRunLabel(bool exportMode);

    // Indexes and the tree (CExamImExPortTree.cpp).
    std::wstring PrepareImportFolder(const std::wstring& folder);
    void OpenImportIndex(const std::wstring& folder);
    void SetDestinationTables(int exportMode);
    int SetSourceTables(int force);
    void ReloadTree();
    void BuildExamLists();
    void FillTree();
    HTREEITEM InsertTreeItem(const std::wstring& text, HTREEITEM parent, int children, const void* data);
    void OnGroupingChanged(int grouping);

    // Runs (CExamImExPortRun.cpp).
    void OnRun();
    void PrepareExportIndex();
    void DoImportExport();
    void EnableRunControls(bool enable);
    // The folder the exams come from and the one they go to (both ending
    // in a separator): the source table's folder, or the local store root
    // for the main index; the destination likewise, except that an export
    // goes to "PatientInfo" under the destination's path.
    TransferFolders GetTransferFolders(const std::wstring& destinationRoot) const;
    int CollectCheckedExams(HandledExams& handled);
    int HandlePatientExamNode(HTREEITEM patientItem, HandledExams& handled, const std::wstring& sourceRoot,
                              const std::wstring& destinationRoot);
    void DeletePatientData(const HandledExams& handled, bool examsOnly);
    // The burner copies the queue below destination, each file's place
    // under the source folder kept under the destination folder.
    bool CopyQueue(const std::wstring& destination, const TransferFolders& folders);
    int Box(const std::wstring& text, UINT type) const;
    void DeleteLocalExportIndex() const;
    std::wstring LocalExportIndexPath() const;
    void DeleteAfterExport(const HandledExams& handled);

    CMultSelectTreeCtrl m_tree;
    CComboBoxEx m_source;
    CComboBoxEx m_destination;
    CButton m_deleteAll;
    CButton m_deleteExams;
    int m_grouping = 1;

    std::map<COleDateTime, MonthRecord> m_months;
    int m_localIndex = 0;
    int m_browseIndex = -1;
    std::wstring m_browseText;
    int m_mode = 1;
    TablePair m_sourceTables;
    TablePair m_destinationTables;
    TablePair m_importTables;
    TablePair m_exportTables;
    CFileQueue m_queue;
    // One string per combo entry with a path; the items point at them.
    std::set<std::unique_ptr<std::wstring>> m_paths;
    bool m_busy = false;
};
