#pragma once

#include "foundation/CValue.h"

#include <string>

class CEntity;
class CToolItem;

// The parts of a measurement tag "[first.second.statistic{unit|count|latest}]".
struct MeasurementTag {
    std::wstring first;
    std::wstring second;
    std::wstring statistic = L"CUR";
    CValue::UnitType unit = CValue::UNIT_UNKNOWN;
    int count = 1;
    int latest = 0;
};

// A named formula over measured values. The formula is a muParser expression
// in which bracketed measurement tags, study-input tags "$[name{unit}]" and
// one "ifThenElse(condition,then,else)" are resolved while it is solved.
// Solving never throws: every failure comes back as an error text.
class CCalculation {
public:
    CCalculation() = default;
    CCalculation(const std::wstring& id, const std::wstring& name, const std::wstring& formula,
                 CValue::UnitType unit);
    explicit CCalculation(const CEntity& element);
    explicit CCalculation(const CToolItem& item);
    CCalculation(const CCalculation&) = default;
    CCalculation& operator=(const CCalculation&) = default;
    virtual ~CCalculation() = default;

    const std::wstring& getId() const { return m_id; }
    const std::wstring& getName() const { return m_name; }
    const std::wstring& getCalculation() const { return m_formula; }
    CValue::UnitType getUnit() const { return m_unit; }
    const CValue& getLow() const { return m_low; }
    const CValue& getHigh() const { return m_high; }
    const std::wstring& getSdFormula() const { return m_sdFormula; }
    bool isValid() const { return !m_formula.empty(); }

    static std::wstring createMeasurementTag(const std::wstring& first, const std::wstring& second,
                                             const std::wstring& statistic, const std::wstring& unit, int count,
                                             int latest);
    static std::wstring createMeasurementTag(const std::wstring& first, const std::wstring& second,
                                             const std::wstring& statistic, CValue::UnitType unit, int count,
                                             int latest);
    // Splits one tag; throws mu::ParserError with the text of
    // "mmt.warn.missingmmtid" when the text is no tag.
    static MeasurementTag splitMeasurementTag(const std::wstring& tag);

    // Gives every tag of the tool first the statistic; the last argument is
    // not used.
    void setMethod(const std::wstring& first, const std::wstring& statistic, int unused);

    bool solve(CValue& result, std::wstring& error) const;
    // Solves for one fetus and worksheet column; the parser manager's fetus
    // and column are as before once it returns.
    bool solve(CValue& result, std::wstring& error, int fetus, int column) const;
    // Two standard deviations at the mean, from the sd formula over "_MEAN".
    bool solveSd(CValue& result, const CValue& mean, std::wstring& error) const;

    bool isEFW() const;
    bool isRatio() const;
    bool isFollicle() const;
    // Texts holding "INF:" tell that an input is missing yet, not an error.
    static bool isError(const std::wstring& text);

    // A name "GA(user)" names the author that the settings choose.
    void validate();

private:
    std::wstring preparse(const std::wstring& formula) const;
    bool replaceStudyInput(std::wstring& formula) const;
    static std::size_t findMatch(const std::wstring& text, wchar_t close, wchar_t open, std::size_t start);
    static std::wstring trim(std::wstring& text, bool left, bool right);
    bool conditionHolds(const std::wstring& condition) const;

    std::wstring m_id;
    std::wstring m_name;
    std::wstring m_formula;
    CValue::UnitType m_unit = CValue::UNIT_UNKNOWN;
    CValue m_low;
    CValue m_high;
    std::wstring m_sdFormula;
};
