#pragma once

#include "Reporting/CGraphBuilder.h"
#include "Reporting/CReportPageWnd.h"
#include "foundation/CValue.h"
#include "platform/CString.h"
#include "platform/DateTime.h"

#include <filesystem>
#include <map>
#include <string>

class CButton;
class CComboBox;
class CEntity;
class CListCtrl;
class CMeasurementCollection;
class COBTable;
class CVxgGraph;
class MmtCtrlInfo;
class kvzXMLNode;

// The obstetric growth chart page: a list of the report's measurements that
// have a growth table, the chart of the selected one against the author's
// curves, and the charts of the ticked rows in print and in the report
// output. GUI thread.
class CReportPageOBGraphWnd : public CReportPageWnd {
public:
    static constexpr int kPageType = 1;
    static constexpr int kListId = 20;
    static constexpr int kChartId = 21;
    static constexpr int kFormatButtonId = 22;
    static constexpr int kGATypeComboId = 24;
    static constexpr int kGAByAUA = 1;
    static constexpr int kGAByLMP = 2;

    // The tables are not owned and must outlive the page; null leaves every
    // chart empty.
    CReportPageOBGraphWnd(const COLORREF colours[4], const COBTable* tables);
    ~CReportPageOBGraphWnd() override;

    void GeneratePrintOutput(CQPrint& print) override;
    void GenerateXMLOutput(kvzXMLNode& node) override;
    CWnd* AddReservedControl(int id, const CRect& rect) override;

    // Each gives the index selected afterwards, or -1 without the list or a
    // selected row.
    int SelectNextGraph();
    int SelectPreviousGraph();

    CListCtrl* GetMmtList() const { return m_pMmtList; }
    CVxgGraph* GetChart() const { return m_pChart; }
    int GetGAType() const { return m_nGAType; }
    int IsTrend() const { return m_bTrend; }
    void SetTrendMode(bool on);
    void SetGA(const CValue& byLMP, const CValue& byAUA);
    const CString& GetEFWMethod() const { return m_strEFWMethod; }

    // The exam folders of a patient folder whose study file has a valid
    // time, by time; equal times are all kept. Each path ends in a separator.
    using ExamMap = std::multimap<COleDateTime, std::wstring>;
    static void GetExams(const std::wstring& folder, ExamMap& exams);
    // The study file of an exam folder, whatever its length.
    static std::filesystem::path GetExamPath(const std::wstring& path);
    // The GA (days) by the last period of a stored study, 0 without one.
    static int GetGAFromLMP(const CEntity& study);
    static bool HasLMP(const CEntity& study);
    // The EFW (grams) and a named ratio of the study on the value stack.
    CValue GetEFW(CMeasurementCollection& collection, int fetus) const;
    static CValue GetRatio(const std::wstring& name, CMeasurementCollection& collection, int fetus);

    // Acts only when the page is being shown.
    void OnShowWindow(BOOL show, UINT status);

protected:
    void GetReservedControls(std::vector<UINT>& ids, CStringArray& names) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // False for the format button, which the page alone handles.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    void RunFormatDialog();
    void UpdateGraph();
    int SelectRelative(int step);
    // Clears the chart and draws the curves of the row's table.
    void StartChart(const CString& name, const CString& author, bool forPrint);
    void DrawMmtChart(const CString& name, const CString& author, const MmtCtrlInfo* row, bool forPrint);
    void DrawCalcChart(const CString& name, const CString& author, const CValue& value, bool forPrint);
    void DrawRow(int item, bool forPrint);
    // The GA of the exam for the chosen source; 0 for neither source.
    CValue SelectedGA(bool anyIsAUA) const;
    void WriteChart(kvzXMLNode& element, const CString& name, const CString& author);
    void WriteMmtChart(kvzXMLNode& element, const CString& name, const CString& author, const MmtCtrlInfo* row);
    void WriteCalcChart(kvzXMLNode& element, const CString& name, const CString& author, const CValue& value);
    static CString FormatNumber(const CValue& value);
    // One point for every stored exam of the patient with a GA and a value:
    // on the chart, or as "graphpoint" children of the node.
    // The unit a row's trend is computed in; false when it has no trend.
    bool TrendUnit(const MmtCtrlInfo* row, CValue::UnitType& unit);
    bool CalcTrendUnit(const CString& name, CValue::UnitType& unit) const;
    void PlotTrend(const CString& name, CValue::UnitType unit, kvzXMLNode* node);
    CValue TrendValue(const CString& name, CValue::UnitType unit, CMeasurementCollection& collection, int fetus) const;

    CListCtrl* m_pMmtList = nullptr;
    CButton* m_pFormatButton = nullptr;
    CVxgGraph* m_pChart = nullptr;
    CComboBox* m_pGATypeCombo = nullptr;
    CButton* m_pCurrentRadio = nullptr;
    CButton* m_pTrendRadio = nullptr;
    const COBTable* m_tables;
    CGraphBuilder m_graphBuilder;
    ExamMap m_exams;
    int m_bTrend = 0;
    int m_nGAType = kGAByAUA;
    int m_bShown = 0;
    CValue m_gaAUA{0.0, CValue::UNIT_NONE};
    CValue m_gaLMP{0.0, CValue::UNIT_NONE};
    CString m_strEFWMethod;
};
