#pragma once

#include "ReportRig.h"

#include "../measurements/MeasurementScratch.h"
#include "../measurements/StackedValues.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/COBTable.h"
#include "Measurements/CPackage.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CMeasurementControl.h"

#include <memory>
#include <string>
#include <vector>

// Reaches the control's rows, lists and builders.
class MeasurementControlProbe {
public:
    explicit MeasurementControlProbe(CMeasurementControl& control) : c(control) {}

    MmtCtrlInfoArray& rows() { return c.m_rows; }
    MmtCtrlInfoArray& cardiacCalcRows() { return c.m_cardiacCalcRows; }
    MmtCtrlInfoArray& obCalcRows() { return c.m_obCalcRows; }
    MmtCtrlInfo*& afiRow() { return c.m_afiRow; }
    const CValue& gaAua() const { return c.m_gaAua; }
    const CValue& gaLmp() const { return c.m_gaLmp; }
    CEntity& studyEntity() { return c.m_studyEntity; }
    MmtCtrlInfoArray& orderedOutput() { return c.m_orderedOutput; }
    MmtCtrlInfoArray& ownedRows() { return c.m_ownedRows; }
    std::vector<std::pair<MmtCtrlInfo*, MmtCtrlInfo*>>& pairedOutput() { return c.m_pairedOutput; }
    std::vector<_controlData*>& rtRadios() { return c.m_rtRadios; }
    std::vector<_controlData*>& ltRadios() { return c.m_ltRadios; }
    int& rowTop() { return c.m_rowTop; }
    int& appId() { return c.m_appId; }
    int& generateMode() { return c.m_generateMode; }
    int rap() const { return c.m_rap; }
    int rapUsed() const { return c.m_rapUsed; }
    int& measuredHr() { return c.m_measuredHr; }
    CReportWnd*& report() { return c.m_report; }

    void addMeasurement(CMeasurementValue* result, int isOb, MmtCtrlInfoArray& rows)
    {
        c.AddMeasurement(result, isOb, rows);
    }
    void addCalculation(const CCalculation* calculation, const CToolItem* item, const CString& package,
                        MmtCtrlInfoArray& rows, int fetus = 0, const CString& ownerId = CString())
    {
        c.AddCalculation(calculation, item, package, rows, CString(), 0, static_cast<unsigned int>(fetus), ownerId);
    }
    void addOrderedOutput(MmtCtrlInfo* row) { c.AddOrderedOutput(row); }
    void addOrderedOutputSimple(MmtCtrlInfo* right, MmtCtrlInfo* left) { c.AddOrderedOutputSimple(right, left); }
    CReportPageWnd* beginSection(int& nextId) { return c.BeginSection(nextId); }

    void addHeadingsGen(int& id, CReportPageWnd* page, int printable) { c.AddHeadingsGen(id, page, printable); }
    void addHeadingsOB(int& id, CReportPageWnd* page, int printable) { c.AddHeadingsOB(id, page, printable); }
    void addHeadingTool(int& id, CReportPageWnd* page, const CString& title, int kind)
    {
        c.AddHeadingTool(id, page, title, kind);
    }
    void addHeadingToolRadio(int& id, CReportPageWnd* page, const CString& title)
    {
        c.AddHeadingToolRadio(id, page, title);
    }
    CReportPageWnd* addShowHeadingMmts(int& id, CReportPageWnd* page, MmtCtrlInfo* head, MmtCtrlInfoArray& rows,
                                       MmtCtrlInfoArray& calculations, int withTitle, int singleColumn)
    {
        return c.AddShowHeadingMmts(id, page, head, rows, calculations, withTitle, singleColumn);
    }
    CReportPageWnd* addRowProperties(int& id, CReportPageWnd* page, MmtCtrlInfoArray& rows)
    {
        return c.AddRowProperties(id, page, rows);
    }
    void addRowGen(int& id, CReportPageWnd* page, MmtCtrlInfo* row, int printable, int defaultMethod)
    {
        c.AddRowGen(id, page, row, printable, defaultMethod);
    }
    void addRowGenNormalRadio(int& id, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left)
    {
        c.AddRowGenNormalRadio(id, page, right, left, 1, 1, 1);
    }
    void addRowGenNormal(int& id, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left)
    {
        c.AddRowGenNormal(id, page, right, left, 1, 1, 1);
    }
    void addRowOB(int& id, CReportPageWnd* page, MmtCtrlInfo* row) { c.AddRowOB(id, page, row, 1); }
    void addRowOBRatio(int& id, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left)
    {
        c.AddRowOBRatio(id, page, right, left, 1);
    }
    void updateProperties(MmtCtrlInfo* row) { c.UpdateProperties(row); }
    CReportPageWnd* addRowAFI(int& id, CReportPageWnd* page) { return c.AddRowAFI(id, page, 1); }
    void addRowRAP(int& id, CReportPageWnd* page, int editable) { c.AddRowRAP(id, page, 1, editable); }

private:
    CMeasurementControl& c;
};

// The application table of this program, read once before the first test:
// 3 Abdomen, 4 Vascular, 5 Obstetrics (an obstetric one), 6 General and
// 7 Cardiac, and 8 Women's Health (obstetric, a name with an apostrophe).
void loadReportApplications();

// Writes the measurement files the collection reads, before it is made.
// Without texts, the rig's own packages and calculations.
struct MeasurementFiles {
    explicit MeasurementFiles(MeasurementScratch& scratch, const char* measurements = nullptr,
                              const char* calculations = nullptr);
    ~MeasurementFiles();
};

// A report with one page, the study's packages and calculations read from
// the fixture files, results on the value stack, and the control.
struct MeasurementControlRig {
    explicit MeasurementControlRig(const char* measurements = nullptr, const char* calculations = nullptr);
    ~MeasurementControlRig();

    // A result of a tool of a package, as the tool makes it.
    CMeasurementValue& add(const std::wstring& package, const std::wstring& tool, double value,
                           unsigned int fetus = 0, int column = 0);
    CMeasurementValue& addTo(CMeasurementValue& prototype, double value, int column);
    // A result of one item of a tool.
    CMeasurementValue& addItem(const std::wstring& package, const std::wstring& tool, const std::wstring& item,
                               double value, unsigned int fetus = 0);
    const CCalculation* calculation(const std::wstring& id) const;
    // The rows filed from the whole value stack.
    void fileStack(int isOb = 0);
    // The texts of the page's controls with the tag, in page order.
    std::vector<std::wstring> texts(const wchar_t* tag, CReportPageWnd* page = nullptr) const;
    std::vector<const _controlData*> controls(const wchar_t* tag, CReportPageWnd* page = nullptr) const;

    MeasurementScratch scratch;
    MeasurementFiles files;
    CMeasurementCollection collection;
    StackedValues values;
    COBTable ages;
    COBTable growth;
    ReportRig rig{kReportDocument};
    CMeasurementControl control{&collection, ages, growth};
    MeasurementControlProbe probe{control};
};
