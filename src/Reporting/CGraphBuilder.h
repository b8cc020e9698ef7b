#pragma once

#include "Reporting/CLinearRegression.h"
#include "foundation/CValue.h"
#include "widgets/CPolynomialRegression.h"

#include <string>

class COBTable;

// Turns one author's obstetric growth table for one measurement into the
// data of a growth chart: three fitted curves over gestational age (the
// table's value and its lower and upper limits), the axis titles and maxima
// and the age range to draw. The obstetric graph page owns one. GUI thread.
class CGraphBuilder {
public:
    // The table set is not owned and must outlive the builder.
    explicit CGraphBuilder(const COBTable* tables);
    virtual ~CGraphBuilder() = default;
    CGraphBuilder(const CGraphBuilder&) = delete;
    CGraphBuilder& operator=(const CGraphBuilder&) = delete;

    // Empties both titles, then loads; true when the author has a table for
    // the measurement. Without one the curves of the last build stay.
    bool Build(const wchar_t* measurement, const wchar_t* author);
    bool Load(const wchar_t* measurement, const wchar_t* author);

    // The axis maximum for a largest value: a round number a little above.
    static int NiceAxisLimit(int largest);

    const std::wstring& GetTableName() const { return m_tableName; }
    const std::wstring& GetXTitle() const { return m_xTitle; }
    const std::wstring& GetYTitle() const { return m_yTitle; }
    int GetXMax() const { return m_xMax; }
    int GetYMax() const { return m_yMax; }
    CValue::UnitType GetXUnit() const { return m_xUnit; }
    CValue::UnitType GetYUnit() const { return m_yUnit; }
    // The age range (weeks) over which the curves are drawn.
    double GetFirstX() const { return m_meanRange.GetFirstX(); }
    double GetLastX() const { return m_meanRange.GetLastX(); }
    CPolynomialRegression& GetMeanCurve() { return m_meanCurve; }
    CPolynomialRegression& GetLowCurve() { return m_lowCurve; }
    CPolynomialRegression& GetHighCurve() { return m_highCurve; }

private:
    const COBTable* m_tables;
    CLinearRegression m_meanRange;
    CPolynomialRegression m_meanCurve;
    CPolynomialRegression m_lowCurve;
    CPolynomialRegression m_highCurve;
    std::wstring m_tableName;
    std::wstring m_xTitle;
    std::wstring m_yTitle;
    int m_xMax = 0;
    int m_yMax = 0;
    CValue::UnitType m_xUnit = CValue::UNIT_UNKNOWN;
    CValue::UnitType m_yUnit = CValue::UNIT_UNKNOWN;
};
