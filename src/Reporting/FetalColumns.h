#pragma once

#include "platform/CString.h"

#include <set>
#include <string>
#include <vector>

class CFont;
class CQPrint;
class CReportPageWnd;
class kvzXMLNode;

// One label or value of a fetal page, or one of its titles.
struct FetalEntry {
    CString text;
    CFont* font = nullptr;
    int x = 0;
    // The side's title when a label was taken; the second title for values.
    CString title;
    bool present = false;
};

// Which tags play which part on a fetal page.
struct FetalTags {
    std::set<std::wstring> leftTitle;
    std::set<std::wstring> leftLabels;
    std::set<std::wstring> leftValues;
    std::set<std::wstring> rightTitle;
    std::set<std::wstring> rightTitle2;
    std::set<std::wstring> rightLabels;
    std::set<std::wstring> rightValues;
};

// The tagged controls of a fetal page in page order, as four columns: left
// labels, left values, right labels, right values; labels and values pair
// by index. Push buttons and untagged controls take no part.
struct FetalColumns {
    static constexpr int kColumns = 4;
    std::vector<FetalEntry> columns[kColumns];
    FetalEntry leftTitle;
    FetalEntry rightTitle;
    FetalEntry rightTitle2;

    // With a print, each entry gets its print font and printer position.
    static FetalColumns Collect(CReportPageWnd& page, const FetalTags& tags, CQPrint* print = nullptr,
                                int regularSet = 0, int strongSet = 0);
    // Drops the rows whose value in the value column is empty, the label
    // at the same index with it, unless keep says to keep the label.
    void DropEmpty(int valueColumn, bool (*keep)(const CString& label) = nullptr);
    std::size_t Rows() const;
    // Prints the non-empty entries of every row, one line a row.
    void PrintRows(CQPrint& print, int regularSet) const;
    // "fetal_item_left" for every left row, then "fetal_item_right".
    void WriteXML(kvzXMLNode& node) const;
};

// The two font sets of a fetal page print; the regular one is made active.
void RegisterFetalFonts(CQPrint& print, int& regularSet, int& strongSet);
