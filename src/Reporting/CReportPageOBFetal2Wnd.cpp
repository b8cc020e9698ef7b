#include "Reporting/CReportPageOBFetal2Wnd.h"

#include "Reporting/FetalColumns.h"
#include "foundation/kvzXMLNode.h"
#include "widgets/print/CQPrint.h"

#include <algorithm>

namespace {

const wchar_t* const kHeartHeading = L"Fetal Heart";

bool isHeartHeading(const CString& label)
{
    return label.str() == kHeartHeading;
}

} // namespace

CReportPageOBFetal2Wnd::CReportPageOBFetal2Wnd(const COLORREF colours[4]) : CReportPageWnd(colours)
{
    m_pageType = kPageType;
    m_customPrint = 1;
}

CReportPageOBFetal2Wnd::~CReportPageOBFetal2Wnd() = default;

void CReportPageOBFetal2Wnd::GeneratePrintOutput(CQPrint& print)
{
    int regularSet = 0;
    int strongSet = 0;
    RegisterFetalFonts(print, regularSet, strongSet);
    static const FetalTags tags{{L"[FETAL_BRAIN_TITLE]"},
                                {L"[FETAL_BRAIN_TEXT]", L"[FETAL_HEART_TEXT]", L"[FETAL_HEART_TITLE]"},
                                {L"[FETAL_BRAIN]", L"[FETAL_HEART]"},
                                {L"[FETAL_DESC_TITLE]"},
                                {},
                                {L"[FETAL_DESC_TEXT]"},
                                {L"[FETAL_DESC]"}};
    FetalColumns columns = FetalColumns::Collect(*this, tags, &print, regularSet, strongSet);
    // A heading label keeps its row with an empty value in its place.
    std::vector<FetalEntry>& labels = columns.columns[0];
    std::vector<FetalEntry>& values = columns.columns[1];
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (isHeartHeading(labels[i].text))
            values.insert(values.begin() + static_cast<std::ptrdiff_t>(std::min(i, values.size())), FetalEntry{});
    columns.DropEmpty(1, isHeartHeading);
    columns.DropEmpty(3);
    if (labels.size() == 1) {
        labels.clear();
        values.clear();
    }
    if (!labels.empty() && isHeartHeading(labels.back().text)) {
        if (values.size() >= labels.size())
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(labels.size() - 1));
        labels.pop_back();
    }
    bool printed = false;
    if (!labels.empty() && !values.empty() && !isHeartHeading(labels.front().text)) {
        print.Line(0);
        if (columns.leftTitle.present)
            print.Print(columns.leftTitle.font, columns.leftTitle.text, PRINT_KEEPPOS, columns.leftTitle.x);
        printed = true;
    }
    if (!columns.columns[3].empty()) {
        if (!printed)
            print.Line(0);
        if (columns.rightTitle.present)
            print.Print(columns.rightTitle.font, columns.rightTitle.text, PRINT_KEEPPOS, columns.rightTitle.x);
        print.LineFeed(regularSet, 1);
    } else if (printed) {
        print.LineFeed(regularSet, 1);
    }
    columns.PrintRows(print, regularSet);
}

void CReportPageOBFetal2Wnd::GenerateXMLOutput(kvzXMLNode& node)
{
    static const FetalTags tags{{L"[FETAL_BRAIN_TITLE]", L"[FETAL_HEART_TITLE]"},
                                {L"[FETAL_BRAIN_TEXT]", L"[FETAL_HEART_TEXT]"},
                                {L"[FETAL_BRAIN]", L"[FETAL_HEART]"},
                                {L"[FETAL_DESC_TITLE]"},
                                {},
                                {L"[FETAL_DESC_TEXT]"},
                                {L"[FETAL_DESC]"}};
    FetalColumns columns = FetalColumns::Collect(*this, tags);
    columns.DropEmpty(1);
    columns.DropEmpty(3);
    columns.WriteXML(node);
}
