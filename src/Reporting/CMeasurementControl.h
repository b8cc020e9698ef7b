#pragma once

#include "Reporting/MmtCtrlInfo.h"
#include "foundation/CEntity.h"
#include "foundation/CValue.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CCalculation;
class CCustomCombo;
class CCustomEdit;
class CCustomStatic;
class CMeasurementCollection;
class CMeasurementDescriptor;
class CMeasurementValue;
class COBTable;
class CPackage;
class CReportPageWnd;
class CReportWnd;
class CToolItem;
class CWnd;
struct _controlData;

// A list of row records; whether it owns them is the holder's business.
using MmtCtrlInfoArray = std::vector<MmtCtrlInfo*>;

// Builds the measurement sections of one report: files the study's results
// and calculations into row records and places their lines of page controls
// on the report's pages, adding pages when one is full. One belongs to each
// report window. GUI thread.
class CMeasurementControl {
public:
    // Page geometry shared by every builder.
    static constexpr int kLineHeight = 25;
    static constexpr int kLineStep = 30;
    static constexpr int kPageBottom = 570;
    static constexpr int kFirstControlId = 500;
    // Print settings of rows and of headings and titles.
    static constexpr int kRowPrint = 0x11;
    static constexpr int kHeadingPrint = 0x21;
    static constexpr COLORREF kTitleBlue = 0xF6CE6A;
    static constexpr COLORREF kTitleGrey = 0xF0F0F0;

    CMeasurementControl(CMeasurementCollection* collection, const COBTable& obTables, const COBTable& ratioTables);
    CMeasurementControl(const CMeasurementControl&) = delete;
    CMeasurementControl& operator=(const CMeasurementControl&) = delete;
    virtual ~CMeasurementControl();

    // Clears everything and builds the sections of the application.
    void Generate(CReportWnd* report, int appId, int mode);
    // The page to write rows on: this one while rows more fit above the
    // bottom, else a page added to the report.
    CReportPageWnd* CheckPageSpace(int& nextId, CReportPageWnd* page, int addHeadings, int rows);
    // 1 when the row is shown under the chosen cardiac calculation author.
    int CheckForAuthor(const MmtCtrlInfo* row) const;
    void ClearMeasurements();
    static int CountWSModes();
    int DetermineHRType(int heartRate);
    MmtCtrlInfo* FindMmtInfo(HWND window) const;

    // 1 when the row's calculation solves at one of its six columns.
    int IsCalcValid(MmtCtrlInfo* row) const;
    // The RAP edit's number becomes the RAP of every RVSP row; 0 for
    // another edit or without a report.
    int UpdateRVSP(CWnd* edit);
    void SetHRDisplay(int heartRate);
    void UpdateActionState(int type);
    // Appends the names of the obstetric order file, the user's copy first
    // looked for; a missing file leaves the list unchanged.
    static void LoadOBOrder(CStringArray& names);

    // Recomputes an obstetric row from its selectors: value, author, age,
    // range, then the gestational age and its report tags.
    void UpdateOBMmt(MmtCtrlInfo* row);
    // The gestational age by AUA (mean age of the checked obstetric rows),
    // by LMP, and the due date by AUA.
    void UpdateGA();
    // A selector changed: one filed by its window writes its choice into
    // the study record; a row's selector recomputes the row.
    void OnComboChange(int id, CWnd* combo);

    // What the report forwards of the sections' own controls (ids from
    // 500), and what it asks of them when it fills or writes a report.
    void OnButtonClicked(int id, CWnd* button);
    void OnEditFocusChanged(int id, CWnd* edit, int gained);
    void PopulateMeasurements(CReportWnd* report);
    void OutputMmts(kvzXMLNode& node);
    void UpdateGraphPage();
    // Every calculation and OB ratio row shown again from its columns.
    void UpdateCalculations();
    // The age and growth percentile of the estimated fetal weight.
    void UpdateEFWAge(const CValue& efw);
    void UpdateEFWGrowth(const CValue& efw);
    // The AFI row's total from its newest result, in cm.
    void UpdateAFI(MmtCtrlInfo* row);
    void SetGA_LMP(const CValue& ga) { m_gaLmp = ga; }
    // The mean age of every dated obstetric result of the study, the
    // section left as it is; 0 days without one.
    CValue RefreshGAfromAUA() const;
    CValue GetGA_AUA() const { return m_gaAua; }
    CValue GetGA_LMP() const { return m_gaLmp; }
    // The worksheet indications of the study in the folder (empty: the
    // current study's) below the measurement sections.
    void GenerateIndications(const CString& studyPath);
    // The worksheet results tool by tool, on the first page with room.
    void GenerateGeneral();
    // "%.2f%s" of the record's BSA and its unit (default "m"), the number
    // into bsa; empty text for none or 0.
    static CString GetBSA(const CEntity& entity, double& bsa);
    // The peak-systolic and end-diastolic ICA/CCA ratios of the checked
    // radios of one side (left non-zero: the left side); 0 where a part is
    // missing.
    void GetICACCA(int left, CValue& psRatio, CValue& edRatio) const;
    // Checks the side's ICA and CCA radios the study saved, else those of
    // the fastest velocities; non-zero when both were found.
    int SetDefaultVascRt();
    int SetDefaultVascLt();
    // Shows the four ratios, adding their lines on the page where they are
    // missing (not with nextId -1 or without a page).
    void UpdateICACCA(int& nextId, CReportPageWnd* page);

    int GetHRType() const { return m_hrType; }
    // The heart rate of the source (0 ECG, 1 measured, 2 the patient's, 3
    // none) shown when it has one; the source in use.
    int SetHRType(int type);
    // Steps to the next source with a rate, forwards or backwards.
    int SetHRType(bool forward);
    int GetMeasuredHR() const { return m_measuredHr; }
    CMeasurementCollection* GetMeasurementCollection() const { return m_collection; }
    // The growth tables of the obstetric charts.
    const COBTable* GetGrowthTables() const { return m_ratioTables; }

    // The imaging modes by which packages are listed, in order, and their
    // names (filled once at load).
    static const std::array<int, 6> m_wsModes;
    static CStringArray m_wsModeNames;
    static bool _initStatic();

private:
    friend class MeasurementControlProbe; // white-box access for the unit tests

    // Filing.
    static void AddMeasurement(CMeasurementValue* result, int isOb, MmtCtrlInfoArray& rows);
    void AddCalculation(const CCalculation* calculation, const CToolItem* toolItem, const CString& packageName,
                        MmtCtrlInfoArray& rows, CString commonTitle, int isOb, unsigned int fetus, CString ownerId);
    void AddOrderedOutput(MmtCtrlInfo* row);
    void AddOrderedOutputSimple(MmtCtrlInfo* right, MmtCtrlInfo* left);
    bool IsReported(const MmtCtrlInfo* row) const;

    // Moves, for each name in order, the first working row of that name to
    // the end of `ordered`, then the rows left over in their order.
    static void OrderRows(const CStringArray& order, MmtCtrlInfoArray& working, MmtCtrlInfoArray& ordered);
    // Whether the row belongs to the fetus the collection shows (all when
    // none is current; rows of no fetus always).
    bool IsOfCurrentFetus(const MmtCtrlInfo& row) const;

    // Sections by application; each begins with BeginSection.
    void GenerateCardiac(int mode);
    void GenerateOB();
    void GenerateVascular(int mode);
    void GenerateOther(int appId, int mode);
    // Page 0 with the row position below its controls and the first free
    // id from 500; null without a page.
    CReportPageWnd* BeginSection(int& nextId);
    // The first page from page 0 on with room below its controls, a new
    // page put before each template page met on the way; with
    // afterAddedPages, not a page that added pages follow. Null when no
    // page can be had.
    CReportPageWnd* StartPageWithRoom(int& nextId, bool afterAddedPages);
    static int FirstFreeId(CReportPageWnd* page);
    // A page marked as added at the index, with template page 0 copied
    // onto it when asked; null when the report cannot take one.
    CReportPageWnd* InsertAddedPage(int index, bool withTemplate);

    // Shared steps of the cardiac, vascular and other sections.
    struct SectionPackage {
        CString name;
        int worksheetMode;
    };
    // Files the stack's results whose tool item the layout admits:
    // calculations into m_cardiacCalcRows, the others into m_rows; seen is
    // told of each.
    void FileAdmittedResults(bool byWorksheet, const std::function<void(const CMeasurementValue&)>& seen);
    // Each item of a package the filter takes that names a calculation.
    using PackageCalculationVisitor = std::function<void(const CPackage&, const CMeasurementDescriptor&,
                                                         const CToolItem&, const CCalculation&)>;
    void ForEachPackageCalculation(const std::function<bool(int application)>& takes,
                                   const PackageCalculationVisitor& visit) const;
    // Files each admitted calculation of the packages the filter takes, once
    // for each package listing it; owned by the tool's id when asked.
    void FileSectionCalculations(const std::function<bool(int application)>& takes, bool byWorksheet,
                                 MmtCtrlInfoArray& into, unsigned int fetus, bool ownedByTool);
    // The packages in the order of the worksheet modes, those of no mode of
    // the order left out.
    static std::vector<const SectionPackage*> ByWorksheetMode(const std::vector<SectionPackage>& packages);
    // Appends a package name not listed yet, with its worksheet mode.
    void AddSectionPackage(std::vector<SectionPackage>& packages, const CString& name) const;
    // The rows of the package's tools in tool order that the author filter
    // keeps (of the application; any for -1).
    MmtCtrlInfoArray ToolRows(const CPackage& package, const MmtCtrlInfoArray& rows, const CString& packageName,
                              int application) const;
    // The rows in two columns, the first half on the left; the title (when
    // given) again at the top of a page begun.
    CReportPageWnd* AddTwoColumnRows(int& nextId, CReportPageWnd* page, const MmtCtrlInfoArray& rows,
                                     const CString* title, bool& pageBegun, int& runningMaximum);
    // Calculation rows two to a line; the title before the first when asked,
    // and again on a page begun.
    CReportPageWnd* AddCalculationPairs(int& nextId, CReportPageWnd* page, const MmtCtrlInfoArray& rows,
                                        const CString& title, bool titleFirst, bool& pageBegun);
    static void SortByName(MmtCtrlInfoArray& rows);
    // The calculation rows of the package (and application; any for -1)
    // that solve somewhere.
    MmtCtrlInfoArray UsableCalculations(const CString& packageName, int application) const;
    // The filing both cardiac layouts begin with; the first page.
    CReportPageWnd* FileCardiacSection(int& nextId, bool detailed, std::vector<SectionPackage>& packages);
    void GenerateCardiacDetailed();
    void GenerateCardiacSimple();
    void FillCardiacIndex(double bsa);
    using PackageApplications = std::map<std::wstring, std::set<int>>;
    void GenerateOtherDetailed(int& nextId, CReportPageWnd*& page, const std::vector<SectionPackage>& packages,
                               const PackageApplications& applications);
    void GenerateOtherSimple(int& nextId, CReportPageWnd*& page, const std::vector<SectionPackage>& packages,
                             const PackageApplications& applications);
    // Vascular groups: a result's or row's package and tool.
    static CString VascularKey(const CString& package, const CString& tool);
    void GenerateVascularDetailed(int& nextId, CReportPageWnd*& page, const std::vector<CString>& keys,
                                  const std::vector<CString>& velocityKeys);
    void GenerateVascularSimple(int& nextId, CReportPageWnd*& page, const std::vector<CString>& right,
                                const std::vector<CString>& left, const std::vector<CString>& other);
    void AddVascularRatios(int& nextId, CReportPageWnd*& page);
    int SetDefaultVasc(std::vector<_controlData*>& radios, const wchar_t* icaKey, const wchar_t* ccaKey);
    // Each row a checked ICA or CCA radio of the side stands for, with its kind.
    void ForEachCheckedVesselRow(const std::vector<_controlData*>& radios,
                                 const std::function<void(bool ica, const MmtCtrlInfo&)>& visit) const;
    // The labels of the rows the checked radios stand for, by side and kind.
    void GetICACCASelectedMmtInfo(CString& ltIca, CString& rtIca, CString& ltCca, CString& rtCca) const;
    // The indications of one exam template.
    CReportPageWnd* AddIndicationTemplate(int& nextId, CReportPageWnd* page, const CEntity& examTemplate,
                                          bool titled);
    CReportPageWnd* AddIndicationGroup(int& nextId, CReportPageWnd* page, const CEntity& group, int index);

    // Headings and grouped sections.
    struct HeadingLabel {
        const wchar_t* caption;
        int left;
        int right;
        int align;
    };
    void AddHeadingLine(int& nextId, CReportPageWnd* page, const HeadingLabel* labels, std::size_t count,
                        int printable);
    void AddHeadingsGen(int& nextId, CReportPageWnd* page, int printable);
    void AddHeadingsOB(int& nextId, CReportPageWnd* page, int printable);
    void AddHeadingsCardiac(int& nextId, CReportPageWnd* page, int printable);
    void AddHeadingsVasc(int& nextId, CReportPageWnd* page, int printable);
    void AddHeadingTool(int& nextId, CReportPageWnd* page, CString title, int kind);
    void AddHeadingToolRadio(int& nextId, CReportPageWnd* page, CString title);
    CReportPageWnd* AddShowHeadingMmts(int& nextId, CReportPageWnd* page, MmtCtrlInfo* head, MmtCtrlInfoArray& rows,
                                       MmtCtrlInfoArray& calculations, int withTitle, int singleColumn);
    CReportPageWnd* AddCommonTitleMmts(int& nextId, CReportPageWnd* page, MmtCtrlInfo* head, MmtCtrlInfoArray& rows,
                                       MmtCtrlInfoArray& calculations, int withTitle);
    CReportPageWnd* AddRowProperties(int& nextId, CReportPageWnd* page, MmtCtrlInfoArray& rows);
    // Refills the row's property selectors from the values of its type.
    void UpdateProperties(MmtCtrlInfo* row);
    // A calculation row counts when it solves somewhere; other rows always.
    bool IsUsable(MmtCtrlInfo* row) const;

    // Obstetric rows.
    void AddRowOB(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable);
    void AddRowOBRatio(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left, int printable);
    void AddRowCalcOBRatio(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left,
                           int printable);
    CReportPageWnd* AddRowAFI(int& nextId, CReportPageWnd* page, int printable);
    // The obstetric section's steps.
    void FileOBCalculations();
    CReportPageWnd* AddOBRatios(int& nextId, CReportPageWnd* page);
    void FillOBTags();
    void FillEFWCombo(const wchar_t* tag, const CStringArray& choices, const CString& selected);
    // The age, range and AUA box of an obstetric row from its value.
    void RefreshOBAge(MmtCtrlInfo& row);
    void ReplaceGATags();
    // The report's study record once loaded, else the current study.
    CEntity StudyRecord() const;
    // The study record of the report's study folder, read afresh.
    CEntity studyEntity() const;

    // The estimated fetal weight by the formula the report's selector
    // names; false when the report has no such selector.
    bool UpdateEFW();
    // The row's method kept for the study; the mean only changes an entry.
    static void RememberMethod(const MmtCtrlInfo& row, int method);
    CString GetMethodText(int method) const;

    // Report output.
    static void OutputMmtBlank(kvzXMLNode node, const CString& suffix);
    static void OutputMmtSimpleBlank(kvzXMLNode node, const CString& suffix);
    void OutputSimplePairs(kvzXMLNode& list, const wchar_t* element) const;
    void OutputOB(kvzXMLNode& node);
    void OutputVascular(kvzXMLNode& node, bool detailed);
    void SetShowPackageHeading(MmtCtrlInfo& row) const;
    // Fills the field tags of the report's controls from the rows.
    void FillFieldTags(const MmtCtrlInfoArray& rows);
    // Fills the parameter tags from the rows' newest results.
    void FillParameterTags(const MmtCtrlInfoArray& rows);

    // Rows.
    void AddRowGen(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable, int defaultMethod);
    void AddRowCalc(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable);
    void AddRowGenNormal(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left, int printable,
                         int rightMethod, int leftMethod);
    void AddRowGenNormalField(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable, int rightSide,
                              int method);
    void AddRowCalcNormal(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left, int printable,
                          int rightMethod, int leftMethod);
    void AddRowGenNormalRadio(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left,
                              int printable, int rightMethod, int leftMethod);
    void AddRowGenNormal(int& nextId, CReportPageWnd* page, CString rightName, CString rightValue, CString leftName,
                         CString leftValue, int printable, int isPeakSystolic, int isEndDiastolic);
    void AddRowRAP(int& nextId, CReportPageWnd* page, int printable, int editable);

    // Shared pieces of the builders.
    CRect LineRect(int left, int right) const;
    static int PrintSetting(int printable, int setting) { return printable ? setting : 0; }
    CCustomStatic* AddLineLabel(int& nextId, CReportPageWnd* page, int left, int right, const CString& caption,
                                const wchar_t* tag, int align, int printSetting);
    CCustomEdit* AddLineEdit(int& nextId, CReportPageWnd* page, int left, int right, const CString& caption,
                             const wchar_t* tag, int readOnly, int printSetting);
    _controlData* AddLineRadio(int& nextId, CReportPageWnd* page, int left, int right, const CString& tag,
                               const CString& tag2);
    // Files a radio's record by the side its text names.
    void FileRadio(_controlData* radio, const CString& text);
    // One half of a two-column line: the name label and the value edit.
    CCustomEdit* AddHalf(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int rightSide, const CString& name,
                         const CString& value, int readOnly, int printable);
    void AddMethodCombo(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int method, bool magnitudes,
                        int printable, int left = 710, int right = 770);
    // The method remembered for the row, else the fallback.
    static int RememberedMethod(const MmtCtrlInfo& row, int fallback);
    static CString ResultText(const CMeasurementValue* result);
    static CString HalfName(const MmtCtrlInfo& row);
    bool IsHeartRateRow(const MmtCtrlInfo& row) const;
    static bool IsRVSP(const MmtCtrlInfo& row);
    // Calls the half for the right row (rightSide 1), then the left one,
    // skipping a missing row.
    template <typename Half>
    static void ForEachSide(MmtCtrlInfo* right, int rightMethod, MmtCtrlInfo* left, int leftMethod, Half&& half)
    {
        if (right)
            half(right, 1, rightMethod);
        if (left)
            half(left, 0, leftMethod);
    }
    // The value with the RAP added when the row is an RVSP row.
    CValue WithRap(const MmtCtrlInfo& row, const CValue& value);
    // The texts of a calculation row's six columns (RAP added for RVSP),
    // recording their columns; false when none solves.
    bool CalcColumnTexts(MmtCtrlInfo& row, std::array<CString, MmtCtrlInfo::kColumns>& texts);
    void RefreshRVSPRow(MmtCtrlInfo& row);
    static void SetControlText(CWnd* control, const CString& text);
    int SelectedApplication() const;
    _controlData* FindReportControl(const CWnd* window) const;

    int m_appId = -1;
    CValue m_efw;
    CString m_efwRange;
    const COBTable* m_obTables;
    const COBTable* m_ratioTables;
    int m_rowTop = 0;
    MmtCtrlInfoArray m_rows;
    MmtCtrlInfoArray m_obCalcRows;
    MmtCtrlInfoArray m_cardiacCalcRows;
    MmtCtrlInfoArray m_orderedOutput;
    MmtCtrlInfoArray m_ownedRows;
    // The vascular section's calculation rows.
    MmtCtrlInfoArray m_vascularCalcRows;
    std::vector<std::pair<MmtCtrlInfo*, MmtCtrlInfo*>> m_pairedOutput;
    int m_generateMode = 0;
    CReportWnd* m_report = nullptr;
    CValue m_gaAua;
    CValue m_gaLmp;
    CString m_eddAua;
    CMeasurementCollection* m_collection;
    int m_rap = 10;
    int m_rapUsed = 0;
    std::vector<_controlData*> m_rtRadios;
    std::vector<_controlData*> m_ltRadios;
    CWnd* m_rtPsRatioEdit = nullptr;
    CWnd* m_rtEdRatioEdit = nullptr;
    CWnd* m_ltPsRatioEdit = nullptr;
    CWnd* m_ltEdRatioEdit = nullptr;
    MmtCtrlInfo* m_afiRow = nullptr;
    int m_hrType = 0;
    int m_measuredHr = 0;
    CEntity m_studyEntity;
    // Keyed by the selector's window handle, held at full pointer width.
    std::map<std::intptr_t, CEntity> m_comboEntities;
};
