/*
 * Turns the patient's stored exams into the trend points of a growth chart. GetExams collects the
 * dated exam folders, and PlotTrend walks such a map in m_exams, pushes each study onto the
 * measurement collection, asks for its GA and value, and pops it again. TrendValue picks the way
 * to the value: the EFW, a known ratio, or the average of a plain measurement, and each way ends
 * in solved(). A zero GA or value stands for no data and drops the exam. The calculations work on
 * the pushed study, so they belong between push and pop.
 */
#include "Reporting/CReportPageOBGraphWnd.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Reporting/CMeasurementControl.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/CVxgGraph.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/PathString.h"
#include "sysutil/kvzLogger.h"

#include <system_error>

namespace {

// GetEFW sets the average method for all of these on each calculation it solves, without first
// asking which of them the formula uses.
const wchar_t* const kEfwInputs[] = {L"OB_FETAL_BIOMETRY_BPD",  L"OB_FETAL_BIOMETRY_AC",   L"OB_FETAL_BIOMETRY_FL",
                                     L"OB_FETAL_BIOMETRY_HC",   L"OB_FETAL_BIOMETRY_TTD",  L"OB_FETAL_BIOMETRY_APTD",
                                     L"OB_FETAL_BIOMETRY_FTA"};

// Leads from the ratio name of a chart row to the id of its calculation, so "HC/AC" gives
// OB_HCAC_RATIO.
const std::map<std::wstring, std::wstring>& ratioCalculations()
{
    static const std::map<std::wstring, std::wstring> ids{{L"FL/AC", L"OB_FLAC_RATIO"},
                                                          {L"FL/BPD", L"OB_FLBPD_RATIO"},
                                                          {L"FL/HC", L"OB_FLHC_RATIO"},
                                                          {L"HC/AC", L"OB_HCAC_RATIO"}};
    return ids;
}

// The result passed in is the answer for a failed solve. Callers hand over a zero that already has
// their unit, so a failure needs no path of its own; the error text is dropped.
CValue solved(const CCalculation& calculation, int fetus, CValue result)
{
    std::wstring error;
    CValue value;
    if (calculation.solve(value, error, fetus, 0))
        result = value;
    return result;
}

} // namespace

std::filesystem::path CReportPageOBGraphWnd::GetExamPath(const std::wstring& path)
{
    const std::filesystem::path folder(platform::toNativeSeparators(path));
    kvzLogger::checkPath(__FILE__, __func__, __LINE__, folder.wstring().c_str());
    return folder / "study.xml";
}

// Adds to the map without clearing it first. A folder that cannot be opened adds nothing, because
// the error code keeps the iterator from throwing when it opens.
void CReportPageOBGraphWnd::GetExams(const std::wstring& folder, ExamMap& exams)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(platform::toNativeSeparators(folder), error)) {
        if (!entry.is_directory(error))
            continue;
        const std::wstring exam = kvzLogger::checkPath(__FILE__, __func__, __LINE__, entry.path().wstring().c_str());
        CEntity study;
        if (!study.Load((std::filesystem::path(exam) / "study.xml").wstring().c_str(), 0))
            continue;
        const COleDateTime time = study.GetValueDateTime(L"time");
        // Joining an empty name gives the path its closing separator.
        if (time.GetStatus() == COleDateTime::valid)
            exams.emplace(time, (std::filesystem::path(exam) / "").wstring());
    }
}

bool CReportPageOBGraphWnd::HasLMP(const CEntity& study)
{
    const CEntity info = study.GetValueEntity(L"ob_info", false);
    return info.IsValid() && info.GetValueEntity(L"lmp", false).IsValid();
}

// Counts only a study whose GA was derived from the LMP. A positive stored ga wins and a negative
// one gives 0. Exactly 0, which is also the default for a missing value, leads on to the
// difference of the two dates.
int CReportPageOBGraphWnd::GetGAFromLMP(const CEntity& study)
{
    const CEntity info = study.GetValueEntity(L"ob_info", false);
    if (!info.IsValid() || info.GetValueString(L"ga_and_edd_derived_from", L"") != L"LMP")
        return 0;
    const int ga = info.GetValueInt(L"ga", 0);
    if (ga > 0)
        return ga;
    if (ga != 0)
        return 0;
    const COleDateTime lmp = info.GetValueDateTime(L"lmp");
    const COleDateTime time = study.GetValueDateTime(L"time");
    if (lmp.GetStatus() != COleDateTime::valid || time.GetStatus() != COleDateTime::valid)
        return 0;
    // The added half second absorbs rounding before the cut to whole days: a difference of
    // 69.999999 counts as 70, not 69.
    const int days = static_cast<int>(time - lmp + 0.5 / 86400.0);
    return days > 0 ? days : 0;
}

// The method named in m_strEFWMethod comes first and is kept for any nonzero result. Otherwise the
// first calculation in map order with a positive result wins, and with none the answer is 0 g.
CValue CReportPageOBGraphWnd::GetEFW(CMeasurementCollection& collection, int fetus) const
{
    CCalculationCollection::CalculationMap calculations;
    collection.m_calculations.GetEFWCalculations(calculations);
    const auto solve = [fetus](const CCalculation& found) {
        // setMethod changes this copy, so the calculation held in the map keeps its own methods.
        CCalculation calculation(found);
        for (const wchar_t* input : kEfwInputs)
            calculation.setMethod(input, L"AVG", 0);
        return solved(calculation, fetus, CValue(0.0, CValue::UNIT_G));
    };
    CValue efw(0.0, CValue::UNIT_G);
    if (const auto preferred = calculations.find(m_strEFWMethod.str()); preferred != calculations.end() && preferred->second)
        efw = solve(*preferred->second);
    if (efw.getValue() != 0)
        return efw;
    for (const auto& [name, calculation] : calculations) {
        if (!calculation)
            continue;
        const CValue value = solve(*calculation);
        if (value.getValue() > 0)
            return value;
    }
    return efw;
}

CValue CReportPageOBGraphWnd::GetRatio(const std::wstring& name, CMeasurementCollection& collection, int fetus)
{
    CCalculationCollection::CalculationMap calculations;
    collection.m_calculations.GetRatioCalculations(calculations);
    const CValue none(0.0, CValue::UNIT_RATIO);
    const auto found = calculations.find(name);
    return found != calculations.end() && found->second ? solved(CCalculation(*found->second), fetus, none) : none;
}

CValue CReportPageOBGraphWnd::TrendValue(const CString& name, CValue::UnitType unit,
                                         CMeasurementCollection& collection, int fetus) const
{
    if (name.str() == L"EFW")
        return GetEFW(collection, fetus);
    if (const auto ratio = ratioCalculations().find(name.str()); ratio != ratioCalculations().end())
        return GetRatio(ratio->second, collection, fetus);
    // The first entry with this name supplies the key of a one-off calculation. The search ends
    // there even when solving fails, which gives 0.
    for (const auto& [key, value] : CMeasurementCollection::GetStack()) {
        if (!value || name.str() != value->getName())
            continue;
        const CCalculation custom(L"custom_calc", L"custom_calc",
                                  CCalculation::createMeasurementTag(key, value->getName(), L"AVG", unit, 1, 0), unit);
        return solved(custom, fetus, CValue(0.0, unit));
    }
    return CValue(0.0, unit);
}

void CReportPageOBGraphWnd::PlotTrend(const CString& name, CValue::UnitType unit, kvzXMLNode* node)
{
    // Emptied before any early return, so these controls do not go on showing a GA and value from
    // before the trend.
    ReplaceTag(L"[GA]", L"", 0);
    ReplaceTag(L"[MMT_VALUE]", L"", 0);
    CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    if (!collection)
        return;
    const int fetus = collection->GetCurrentFetus();
    const CMeasurementControl* sections = GetReport() ? GetReport()->GetMeasurementControl() : nullptr;
    for (auto exam = m_exams.rbegin(); exam != m_exams.rend(); ++exam) {
        const std::filesystem::path file = GetExamPath(exam->second);
        kvzXMLFile document;
        // An unreadable file is replaced by an empty study in memory, which can still be pushed.
        if (!document.open(file.wstring(), false))
            document.newDocument(L"study", false);
        const kvzXMLNode root = document.getRootElement();
        if (!root.isValid())
            continue;
        // Nothing from here to popStudy may leave the loop body early, or this study would stay
        // pushed while the next exam is evaluated.
        collection->pushStudy(root);
        CValue ga(0.0, CValue::UNIT_DAYS);
        if (m_nGAType == kGAByLMP) {
            CEntity study;
            if (study.Load(file.wstring().c_str(), 0) && HasLMP(study))
                ga = CValue(GetGAFromLMP(study), CValue::UNIT_DAYS);
        } else if (m_nGAType == kGAByAUA && sections) {
            ga = sections->RefreshGAfromAUA();
        }
        if (ga.getValue() > 0) {
            CValue value = TrendValue(name, unit, *collection, fetus);
            if (value.getValue() != 0) {
                // The points must match the axes the graph builder set up: on an axis in weeks,
                // 140 days becomes 20.
                value.convert(m_graphBuilder.GetYUnit());
                ga.convert(m_graphBuilder.GetXUnit());
                if (node) {
                    kvzXMLNode point = node->createElement(L"graphpoint", nullptr);
                    point.setAttributeDouble(L"x", ga.getValue(), 6);
                    point.setAttributeDouble(L"y", value.getValue(), 6);
                } else if (m_pChart) {
                    m_pChart->AddPoint(ga.getValue(), value.getValue(), 3);
                    m_pChart->Invalidate();
                }
            }
        }
        collection->popStudy();
    }
}
