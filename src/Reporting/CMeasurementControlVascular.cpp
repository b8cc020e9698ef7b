#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/_controlData.h"
#include "platform/WideFormat.h"
#include "platform/gui/CButton.h"

#include <algorithm>
#include <array>
#include <cmath>

// The vascular section: the vessels grouped by package and tool, right side
// first, then left, then the others; the section's calculations; and the
// ICA/CCA ratios of the chosen velocity rows.

namespace {

bool vascularHasKey(const std::vector<CString>& keys, const CString& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool vascularRadioChecked(const _controlData* radio)
{
    const auto* button = radio ? dynamic_cast<const CButton*>(radio->wnd) : nullptr;
    return button && button->GetCheck() == BST_CHECKED;
}

} // namespace

CString CMeasurementControl::VascularKey(const CString& package, const CString& tool)
{
    return CString(platform::wformat(L"%s - %s", package.str().c_str(), tool.str().c_str()));
}

void CMeasurementControl::GenerateVascular(int mode)
{
    m_generateMode = mode;
    if (!m_report || m_report->GetTemplateCount() < 1 || m_report->GetPageCount(1) < 1)
        return;
    const bool detailed = mode != 0;
    std::vector<CString> keys;
    std::vector<CString> velocityKeys;
    FileAdmittedResults(detailed, [&](const CMeasurementValue& result) {
        const CString key = VascularKey(CString(result.getPackageName()), CString(result.getToolName()));
        if (result.getId().find(L"VELOCITY") != std::wstring::npos)
            velocityKeys.push_back(key);
        if (!vascularHasKey(keys, key))
            keys.push_back(key);
    });
    // "Lt " decides before "Rt ": a key naming both is a left one.
    std::vector<CString> right;
    std::vector<CString> left;
    std::vector<CString> other;
    for (const CString& key : keys)
        (key.Find(L"Lt ") >= 0 ? left : key.Find(L"Rt ") >= 0 ? right : other).push_back(key);
    if (keys.empty() || m_rows.empty())
        return;

    int nextId = kFirstControlId;
    CReportPageWnd* page = StartPageWithRoom(nextId, false);
    if (!page)
        return;
    FileSectionCalculations([](int application) { return application == 4; }, !detailed, m_vascularCalcRows, 0, true);
    if (detailed) {
        std::vector<CString> ordered(right);
        ordered.insert(ordered.end(), left.begin(), left.end());
        ordered.insert(ordered.end(), other.begin(), other.end());
        GenerateVascularDetailed(nextId, page, ordered, velocityKeys);
    } else {
        GenerateVascularSimple(nextId, page, right, left, other);
    }
    for (MmtCtrlInfo* row : m_vascularCalcRows) {
        if (!CheckForAuthor(row) || row->m_grouped || !IsUsable(row))
            continue;
        if (detailed)
            AddRowGen(nextId, page, row, 1, 1);
        else
            AddRowGenNormal(nextId, page, row, nullptr, 1, 1, 1);
        page = CheckPageSpace(nextId, page, 1, 1);
    }
    AddVascularRatios(nextId, page);
}

void CMeasurementControl::GenerateVascularDetailed(int& nextId, CReportPageWnd*& page, const std::vector<CString>& keys,
                                                   const std::vector<CString>& velocityKeys)
{
    AddHeadingsGen(nextId, page, 1);
    for (const CString& key : keys) {
        page = CheckPageSpace(nextId, page, 1, 4);
        const bool vessel = key.Find(L"ICA") >= 0 || key.Find(L"CCA") >= 0;
        if (vessel && vascularHasKey(velocityKeys, key))
            AddHeadingToolRadio(nextId, page, key);
        else
            AddHeadingTool(nextId, page, key, 0);
        for (const MmtCtrlInfoArray* list : {&m_rows, &m_cardiacCalcRows})
            for (MmtCtrlInfo* row : *list)
                if (row && VascularKey(row->m_packageName, row->m_toolName) == key)
                    AddRowGen(nextId, page, row, 1, 6);
    }
}

void CMeasurementControl::GenerateVascularSimple(int& nextId, CReportPageWnd*& page, const std::vector<CString>& right,
                                                 const std::vector<CString>& left, const std::vector<CString>& other)
{
    MmtCtrlInfoArray rightRows;
    MmtCtrlInfoArray leftRows;
    MmtCtrlInfoArray otherRows;
    const std::size_t longest = std::max({right.size(), left.size(), other.size()});
    const auto keyAt = [](const std::vector<CString>& keys, std::size_t k) {
        return k < keys.size() ? keys[k] : CString();
    };
    for (std::size_t k = 0; k < longest; ++k) {
        const CString rightKey = keyAt(right, k);
        const CString leftKey = keyAt(left, k);
        const CString otherKey = keyAt(other, k);
        for (const MmtCtrlInfoArray* list : {&m_rows, &m_cardiacCalcRows}) {
            for (MmtCtrlInfo* row : *list) {
                if (!row || !row->m_toolItem || !row->m_toolItem->isVisibleInReport())
                    continue;
                const CString key = VascularKey(row->m_packageName, row->m_toolName);
                if (key == leftKey)
                    leftRows.push_back(row);
                if (key == rightKey)
                    rightRows.push_back(row);
                if (key == otherKey)
                    otherRows.push_back(row);
            }
        }
    }

    AddHeadingsVasc(nextId, page, 1);
    const std::size_t lines = std::max(rightRows.size(), leftRows.size());
    for (std::size_t i = 0; i < lines; ++i) {
        CReportPageWnd* before = page;
        page = CheckPageSpace(nextId, page, 0, 1);
        if (page != before)
            AddHeadingsVasc(nextId, page, 1);
        MmtCtrlInfo* rightRow = i < rightRows.size() ? rightRows[i] : nullptr;
        MmtCtrlInfo* leftRow = i < leftRows.size() ? leftRows[i] : nullptr;
        AddRowGenNormalRadio(nextId, page, rightRow, leftRow, 1, rightRow ? RememberedMethod(*rightRow, 1) : 1,
                             leftRow ? RememberedMethod(*leftRow, 1) : 1);
    }
    AddHeadingTool(nextId, page, CString(), 0);
    for (MmtCtrlInfo* row : otherRows) {
        AddRowGenNormal(nextId, page, row, nullptr, 1, 1, 1);
        page = CheckPageSpace(nextId, page, 1, 1);
    }
}

void CMeasurementControl::AddVascularRatios(int& nextId, CReportPageWnd*& page)
{
    const int right = SetDefaultVascRt();
    const int left = SetDefaultVascLt();
    if (!right && !left)
        return;
    if (m_generateMode != 0) {
        page = CheckPageSpace(nextId, page, 1, right && left ? 3 : 2);
        AddHeadingTool(nextId, page, L"ICA/CCA", 0);
        UpdateICACCA(nextId, page);
        return;
    }
    page = CheckPageSpace(nextId, page, 1, 1);
    std::array<CString, 2> psNames;
    std::array<CString, 2> psTexts;
    std::array<CString, 2> edNames;
    std::array<CString, 2> edTexts;
    for (int side = 0; side < 2; ++side) {
        CValue ps;
        CValue ed;
        GetICACCA(side, ps, ed);
        const auto s = static_cast<std::size_t>(side);
        // A ratio of 0 leaves its half blank, label and all.
        if (ps.getValue() != 0) {
            psNames[s] = L"ICA/CCA PS";
            psTexts[s] = CString(ps.format(2, true));
        }
        if (ed.getValue() != 0) {
            edNames[s] = L"ICA/CCA ED";
            edTexts[s] = CString(ed.format(2, true));
        }
    }
    AddRowGenNormal(nextId, page, psNames[0], psTexts[0], psNames[1], psTexts[1], 1, 1, 0);
    CReportPageWnd* before = page;
    page = CheckPageSpace(nextId, page, 1, 1);
    if (page != before)
        AddHeadingsVasc(nextId, page, 1);
    AddRowGenNormal(nextId, page, edNames[0], edTexts[0], edNames[1], edTexts[1], 1, 0, 1);
}

void CMeasurementControl::GetICACCA(int left, CValue& psRatio, CValue& edRatio) const
{
    CValue icaPsv;
    CValue icaEdv;
    CValue ccaPsv;
    CValue ccaEdv;
    ForEachCheckedVesselRow(left ? m_ltRadios : m_rtRadios, [&](bool ica, const MmtCtrlInfo& row) {
        if (row.m_name.str() == L"PSV")
            (ica ? icaPsv : ccaPsv) = row.m_lastValue;
        else if (row.m_name.str() == L"EDV")
            (ica ? icaEdv : ccaEdv) = row.m_lastValue;
    });
    const auto ratio = [](const CValue& numerator, const CValue& denominator, CValue& out) {
        if (numerator.getValue() == 0 || denominator.getValue() == 0)
            out = CValue(0, out.getUnit());
        else
            out = numerator / denominator;
    };
    ratio(icaPsv, ccaPsv, psRatio);
    ratio(icaEdv, ccaEdv, edRatio);
}

int CMeasurementControl::SetDefaultVascRt()
{
    return SetDefaultVasc(m_rtRadios, L"Rt_ICA", L"Rt_CCA");
}

int CMeasurementControl::SetDefaultVascLt()
{
    return SetDefaultVasc(m_ltRadios, L"Lt_ICA", L"Lt_CCA");
}

int CMeasurementControl::SetDefaultVasc(std::vector<_controlData*>& radios, const wchar_t* icaKey,
                                        const wchar_t* ccaKey)
{
    const CEntity study = StudyRecord();
    const CString savedIca = study.IsValid() ? CString(study.GetValueString(icaKey, L"")) : CString();
    const CString savedCca = study.IsValid() ? CString(study.GetValueString(ccaKey, L"")) : CString();
    _controlData* icaChoice = nullptr;
    _controlData* ccaChoice = nullptr;
    double icaBest = 0;
    double ccaBest = 0;
    for (_controlData* radio : radios) {
        if (!radio)
            continue;
        const bool ica = radio->tag.str() == L"ICA PSV";
        if (!ica && radio->tag.str() != L"CCA PSV")
            continue;
        _controlData*& choice = ica ? icaChoice : ccaChoice;
        const CString& saved = ica ? savedIca : savedCca;
        // The vessel the operator chose for the study ends the search.
        if (!saved.IsEmpty() && saved == radio->tag2) {
            choice = radio;
            break;
        }
        double& best = ica ? icaBest : ccaBest;
        for (const MmtCtrlInfo* row : m_rows) {
            if (!row || VascularKey(row->m_packageName, row->m_toolName) != radio->tag2 ||
                row->m_id.Find(L"VELOCITY") < 0 || row->m_name.str() != L"PSV")
                continue;
            const double magnitude = std::fabs(row->m_lastValue.getValue());
            if (magnitude > best) {
                best = magnitude;
                choice = radio;
            }
        }
    }
    for (_controlData* choice : {icaChoice, ccaChoice})
        if (auto* button = choice ? dynamic_cast<CButton*>(choice->wnd) : nullptr)
            button->SetCheck(BST_CHECKED);
    return icaChoice && ccaChoice ? 1 : 0;
}

void CMeasurementControl::UpdateICACCA(int& nextId, CReportPageWnd* page)
{
    CValue rightPs;
    CValue rightEd;
    CValue leftPs;
    CValue leftEd;
    GetICACCA(1, leftPs, leftEd);
    GetICACCA(0, rightPs, rightEd);
    struct RatioLine {
        CWnd*& edit;
        const wchar_t* name;
        int offset;
        CValue ratio;
        bool endsLine;
    };
    RatioLine lines[] = {{m_rtPsRatioEdit, L"Rt ICA/CCA PS", 0, rightPs, false},
                         {m_ltPsRatioEdit, L"Lt ICA/CCA PS", 350, leftPs, true},
                         {m_rtEdRatioEdit, L"Rt ICA/CCA ED", 0, rightEd, false},
                         {m_ltEdRatioEdit, L"Lt ICA/CCA ED", 350, leftEd, true}};
    for (RatioLine& line : lines) {
        const CString text = line.ratio.getValue() == 0 ? CString() : CString(line.ratio.format(2, false));
        if (line.edit) {
            SetControlText(line.edit, text);
            continue;
        }
        if (!page || nextId == -1)
            continue;
        AddLineLabel(nextId, page, 50 + line.offset, 190 + line.offset, line.name, L"[mmt_name]", 1, kRowPrint);
        line.edit = AddLineEdit(nextId, page, 200 + line.offset, 300 + line.offset, text, L"[value]", 1, kRowPrint);
        if (line.endsLine)
            m_rowTop += kLineStep;
    }
}

void CMeasurementControl::ForEachCheckedVesselRow(const std::vector<_controlData*>& radios,
                                                  const std::function<void(bool, const MmtCtrlInfo&)>& visit) const
{
    for (const _controlData* radio : radios) {
        if (!vascularRadioChecked(radio))
            continue;
        const bool ica = radio->tag.str() == L"ICA PSV";
        if (!ica && radio->tag.str() != L"CCA PSV")
            continue;
        for (const MmtCtrlInfo* row : m_rows)
            if (row && VascularKey(row->m_packageName, row->m_toolName) == radio->tag2)
                visit(ica, *row);
    }
}

void CMeasurementControl::GetICACCASelectedMmtInfo(CString& ltIca, CString& rtIca, CString& ltCca,
                                                   CString& rtCca) const
{
    const auto side = [this](const std::vector<_controlData*>& radios, CString& ica, CString& cca) {
        ForEachCheckedVesselRow(radios, [&](bool isIca, const MmtCtrlInfo& row) {
            (isIca ? ica : cca) = VascularKey(row.m_packageName, row.m_toolName);
        });
    };
    side(m_ltRadios, ltIca, ltCca);
    side(m_rtRadios, rtIca, rtCca);
}
