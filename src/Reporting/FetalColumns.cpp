#include "Reporting/FetalColumns.h"

#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CSize.h"
#include "widgets/print/CQPrint.h"

#include <algorithm>

namespace {

bool has(const std::set<std::wstring>& tags, const CString& tag)
{
    return tags.count(tag.str()) > 0;
}

} // namespace

void RegisterFetalFonts(CQPrint& print, int& regularSet, int& strongSet)
{
    CSize page;
    print.GetPageDimension(page, false);
    regularSet = print.AddFontToEnvironment(L"Arial", page.cx / 64, page.cx / 48);
    strongSet = print.AddFontToEnvironment(L"Arial Bold", page.cx / 44, page.cx / 44);
    print.SetActiveFont(regularSet, FACE_NORMAL);
}

FetalColumns FetalColumns::Collect(CReportPageWnd& page, const FetalTags& tags, CQPrint* print, int regularSet,
                                   int strongSet)
{
    page.SortControls();
    CSize drawable;
    if (print)
        print->GetDrawDimension(drawable, true);
    FetalColumns out;
    for (int i = 0; i < page.GetControlCount(); ++i) {
        const _controlData& control = *page.GetControl(i);
        if (control.type == eReportButton)
            continue;
        FetalEntry entry;
        entry.text = CReportWnd::GetControlText(control);
        entry.present = true;
        if (print) {
            entry.font = CReportPageWnd::PrintFont(*print, control, regularSet, strongSet);
            entry.x = print->Pixel2PointX(control.rect.left * drawable.cx / CReportPageWnd::kPageWidth);
        }
        const CString& tag = control.tag;
        if (has(tags.leftTitle, tag)) {
            out.leftTitle = entry;
        } else if (has(tags.rightTitle, tag)) {
            out.rightTitle = entry;
        } else if (has(tags.rightTitle2, tag)) {
            out.rightTitle2 = entry;
        } else if (has(tags.leftLabels, tag)) {
            entry.title = out.leftTitle.text;
            out.columns[0].push_back(entry);
        } else if (has(tags.leftValues, tag)) {
            out.columns[1].push_back(entry);
        } else if (has(tags.rightLabels, tag)) {
            entry.title = out.rightTitle.text;
            out.columns[2].push_back(entry);
        } else if (has(tags.rightValues, tag)) {
            entry.title = out.rightTitle2.text;
            out.columns[3].push_back(entry);
        }
    }
    return out;
}

void FetalColumns::DropEmpty(int valueColumn, bool (*keep)(const CString& label))
{
    std::vector<FetalEntry>& values = columns[valueColumn];
    std::vector<FetalEntry>& labels = columns[valueColumn - 1];
    for (std::size_t i = values.size(); i-- > 0;) {
        if (!values[i].text.IsEmpty())
            continue;
        if (keep && i < labels.size() && keep(labels[i].text))
            continue;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < labels.size())
            labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::size_t FetalColumns::Rows() const
{
    std::size_t rows = 0;
    for (const auto& column : columns)
        rows = std::max(rows, column.size());
    return rows;
}

void FetalColumns::PrintRows(CQPrint& print, int regularSet) const
{
    for (std::size_t row = 0; row < Rows(); ++row) {
        for (const auto& column : columns)
            if (row < column.size() && !column[row].text.IsEmpty())
                print.Print(column[row].font, column[row].text, PRINT_KEEPPOS, column[row].x);
        print.LineFeed(regularSet, 1);
    }
}

void FetalColumns::WriteXML(kvzXMLNode& node) const
{
    const auto write = [&node](const wchar_t* name, const std::vector<FetalEntry>& labels,
                               const std::vector<FetalEntry>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            kvzXMLNode item = node.createElement(name, nullptr);
            const FetalEntry none;
            const FetalEntry& label = i < labels.size() ? labels[i] : none;
            item.createElement(L"title1", label.title.str().c_str());
            item.createElement(L"title2", values[i].title.str().c_str());
            item.createElement(L"col1", label.text.str().c_str());
            item.createElement(L"col2", values[i].text.str().c_str());
        }
    };
    write(L"fetal_item_left", columns[0], columns[1]);
    write(L"fetal_item_right", columns[2], columns[3]);
}
