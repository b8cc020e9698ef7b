#pragma once

#include "Reporting/CReportPageWnd.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CWnd.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMeasurementCollection;
class CMeasurementControl;
class COBTable;
class CQPrint;
class IReportScreen;
class kvzXMLFile;
namespace platform {
class CArchive;
}

// Document types.
inline constexpr int kReportMasterTemplate = 1;
inline constexpr int kReportUserTemplate = 2;
inline constexpr int kReportDocument = 3;

// One report document: a hidden child window of the report screen with its
// header controls (printed atop every printed page), its pages, one shown at
// a time, the measurement-template pages that the measurement sections copy,
// and those sections. It owns them all. GUI thread.
class CReportWnd : public CWnd {
public:
    // The page kind that always goes at the end.
    static constexpr int kCommentPage = 6;
    // The id every header line carries.
    static constexpr int kHeaderLineId = 300;

    // The screen may be null: the report then has no exam. A report made
    // without the measurement collection has no measurement sections.
    CReportWnd(const COLORREF colours[4], IReportScreen* screen = nullptr);
    CReportWnd(CMeasurementCollection* collection, const COBTable& obTables, const COBTable& ratioTables,
               const COLORREF colours[4], IReportScreen* screen);
    ~CReportWnd() override;

    // "master template" 1, "user template" 2, "report" 3; texts in lower case.
    static const std::map<std::wstring, int> m_mapReportType;
    static const std::map<int, std::wstring> m_mapReportType2Str;

    // False when the report has a window or it cannot be made.
    BOOL CreateReport(const CString& name, int type, int appID, int id, CWnd* parent);
    void SetReportInfo(const CString& name, int appID, int id);
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetAppID() const { return m_appID; }
    void SetAppID(int appID) { m_appID = appID; }
    int GetID() const { return m_id; }
    const CString& GetExamPath() const { return m_examPath; }
    // Also every page's.
    void SetExamPath(const CString& path);
    // The exam folder two levels above the patient file named in the path.
    void SetExamPathFromStudyPath(const CString& path);
    const CString& GetWorksheetPath() const { return m_worksheetPath; }
    void SetWorksheetPath(const CString& path) { m_worksheetPath = path; }
    int GetCurPageIndex() const { return m_curPage; }
    int IsPagesLoaded() const { return m_pagesLoaded; }
    void SetPagesLoaded(int loaded) { m_pagesLoaded = loaded; }
    BOOL IsOpen() const { return GetSafeHwnd() && IsWindowVisible(); }

    // A page of that kind for this report, null for a kind it cannot make
    // (logged).
    virtual std::unique_ptr<CReportPageWnd> CreatePage(int kind);
    CReportPageWnd* AddPage(int kind);
    // Inserts a page so that it becomes the page at the index; an index
    // outside the pages is taken as the last page's, and comment pages are
    // appended. Null (logged) when the page cannot be made.
    CReportPageWnd* InsertPage(int kind, int index);
    void RemovePage(int index);
    // The header controls and every page; the template pages stay.
    void RemovePages();
    void MovePageUp(int index);
    void MovePageDown(int index);
    CReportPageWnd* GetPage(int index) const;
    // With all, every page; else those not marked as added or temporary.
    int GetPageCount(int all) const;

    // Measurement-template pages.
    CReportPageWnd* AddTemplate(int kind);
    CReportPageWnd* GetTemplate(int index) const;
    int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }

    // Shows the page at max(index, 0) modulo the page count.
    void OpenPage(int index);
    // Shows the report at the page, unless it is shown already.
    void OpenReport(int index);
    void OpenTemplate(int index);
    void CloseTemplates();
    // False when the report is not shown; with unload its pages go.
    BOOL CloseReport(int unload);
    void UnloadPages();

    // Reads the pages from the worksheet file: an archive unless its name
    // ends in ".xml". A file that does not open or parse, or an archive that
    // breaks off, leaves the document without pages.
    void LoadPages();
    // Writes the document as XML to the worksheet path, ".xml" appended
    // (also to the stored path) when it does not end so; false without a
    // path or when the file cannot be written.
    BOOL Save();
    // The report file, read or written. Reading makes the document's window
    // under the parent with the file's identity and marks the pages loaded;
    // the archive form raises the archive exception at the end of the file.
    void serialize(bool load, CWnd* parent, kvzXMLFile& file);
    void serialize(platform::CArchive& archive, CWnd* parent);
    // The identity alone; the pages stay unloaded.
    void serializeSettingOnly(kvzXMLFile& file, CWnd* parent);
    void serializeSettingOnly(platform::CArchive& archive, CWnd* parent);
    // The tags of the worksheet file and its name, building no page; true
    // when it was read as an archive.
    BOOL GetTagList(std::list<CString>& tags, CString& name);
    static void serializeTags(kvzXMLFile& file, std::list<CString>& tags, CString& name);
    static void serializeTags(platform::CArchive& archive, std::list<CString>& tags, CString& name);

    // Header controls; their ids are not checked.
    CCustomEdit* AddHeaderEdit(int id, const CRect& rect, const CString& text, const CString& tag, int align,
                               int readOnly, int multiline, int printSetting);
    CCustomStatic* AddHeaderStatic(int id, const CRect& rect, const CString& text, const CString& tag, int fontSize,
                                   int align, int printSetting);
    _controlData* AddHeaderLine(const CPoint& from, const CPoint& to, int printSetting);
    int GetHeaderCount() const { return static_cast<int>(m_header.size()); }
    _controlData* GetHeaderControl(int index) const;

    // The first control of the pages, in page order; null when none.
    _controlData* GetControl(int id) const;
    _controlData* GetControl(HWND window) const;
    // Exact match of the tag.
    _controlData* GetControl(const wchar_t* tag) const;
    // What a control shows: the text of an edit, check box, radio button
    // or static, a combo box's selected item; empty for the other kinds.
    static CString GetControlText(const _controlData& control);

    // The header's controls, then every page's in page order; true when any
    // holds the tag.
    BOOL ReplaceTag(const CString& tag, const CString& value, int asTooltip);
    // The first non-empty answer of the pages.
    CString GetTagData(const CString& name) const;
    // Wherever the report prints the tag: the pages' answer, else the
    // header controls'.
    CString GetPrintedTagData(const CString& name) const;
    // "Page i/n" into each page's "[PAGE]".
    void SetPageNumbers();

    // Tags from patient.xml and study.xml.
    BOOL LoadXMLData(const CEntity& entity);
    BOOL LoadPatientInfo(const CString& path);
    BOOL LoadStudyInfo(const CString& path);
    // True for an element with a day, a month and a year, which come out as
    // the user's short date orders them.
    static bool IsDateElement(const CEntity& element, CString& text);
    static bool HasChildElements(const CEntity& element) { return element.HasChildElements(); }

    // A copy of the patient record from the report screen; empty without one.
    CEntity GetPatientEntity() const;
    CString GetStudyPath() const;
    void GetSelectedImages(CStringArray& images) const;
    // The "[Name]" and "[MasterID]" places of the current page.
    std::vector<CRect> GetPatientInfoRects() const;

    void SetReportHR(int heartRate) { m_heartRate = heartRate; }
    int GetReportHR() const { return m_heartRate; }
    int GetMeasuredHR() const;
    // An ECG or measured rate, or the patient's default one.
    BOOL HasHR() const;
    CMeasurementControl* GetMeasurementControl() const { return m_sections.get(); }
    void PopulateMeasurements();
    void GenerateMmtData(int option);
    // The indications of the screen's study below the sections.
    void GenerateIndications();
    void EnableCommands(int enable);
    // A changed edit of a page: notes and "afc" fields go to the study.
    void OnChangeEdit(_controlData* control, const CString& text);

    // Copies the header, pages and template pages of the source.
    BOOL CopyReport(CReportWnd* source, int copyIdentity);
    // report_output.xml in the study folder for the report viewer.
    BOOL CreateReportOutput();
    BOOL Print(const CString& printer);
    BOOL PrintDefault();
    // The PDF printer "PDF995"; fails like a missing printer without it.
    BOOL PrintToPDF();
    // Whether the control prints; text becomes its text.
    static bool IsControlVisibleForPrint(const CReportPageWnd& page, const _controlData& control, CString& text);
    void LockReport();
    // Only the review fields stay changeable.
    void LockReportForReview();
    // Stores or reads the notes and "afc" fields in study.xml.
    void Share(bool store, const CString& name, const CString& text);

    const COLORREF* GetColours() const { return m_colours; }

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<CReportPageWnd> MakePage(int kind);
    CReportPageWnd* AppendPage(std::vector<std::unique_ptr<CReportPageWnd>>& pages, int kind);
    static CReportPageWnd* PageAt(const std::vector<std::unique_ptr<CReportPageWnd>>& pages, int index);
    void RemoveHeader();
    // The page record's tags, read past without making anything.
    static void serializePageTags(platform::CArchive& archive, std::list<CString>* tags);
    void ReadHeader(const kvzXMLNode& header);
    // A page of the kind read from the file, else a throwaway page that
    // takes its record so that the file is read on in step; its controls
    // are taken out of the room the file has left.
    void ReadArchivePage(platform::CArchive& archive, int kind, int& controlRoom);
    void KeepReadPage(std::unique_ptr<CReportPageWnd> page);
    void FinishReading();
    void LockControls(bool forReview);
    int CurrentAppID() const;
    CString CurrentAppName() const;
    int CurrentFetus() const;
    void PrintPage(CQPrint& print, CReportPageWnd& page, int bodySet, int strongSet, int drawWidth);
    void PrintImages(CQPrint& print, const CStringArray& images, int pageWidth, int margin);
    void PrintHeader(CQPrint& print);
    static void PrintHeaderFooter(CQPrint* print, int page, bool header, long userValue);

    COLORREF m_colours[4];
    IReportScreen* m_screen;
    std::unique_ptr<CMeasurementControl> m_sections;
    CString m_name;
    int m_type = 0;
    int m_appID = 0;
    int m_id = 0;
    int m_curPage = -1;
    CString m_examPath;
    CString m_worksheetPath;
    int m_pagesLoaded = 0;
    int m_heartRate = 0;
    // Of the print run under way: the drawable width in device pixels.
    int m_printDrawWidth = 0;
    std::vector<std::unique_ptr<_controlData>> m_header;
    std::vector<std::unique_ptr<CWnd>> m_headerWindows;
    std::vector<std::unique_ptr<CReportPageWnd>> m_pages;
    std::vector<std::unique_ptr<CReportPageWnd>> m_templates;
};
