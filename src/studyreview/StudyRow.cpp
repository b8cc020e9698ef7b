#include "studyreview/StudyRow.h"

#include "foundation/CEntity.h"

#include <algorithm>

namespace studyreview {

namespace {

bool hasValidTime(const StudyRow& row)
{
    return row.time.GetStatus() == COleDateTime::valid;
}

bool sameStudyRow(const StudyRow& a, const StudyRow& b)
{
    if (a.folderName != b.folderName || hasValidTime(a) != hasValidTime(b))
        return false;
    return hasValidTime(a) ? a.time.GetDays() == b.time.GetDays() : a.time.GetStatus() == b.time.GetStatus();
}

} // namespace

std::vector<StudyRow> OrderStudyRows(std::vector<StudyRow> rows)
{
    // A strict order first: validity, then the exact time, then the name.
    std::sort(rows.begin(), rows.end(), [](const StudyRow& a, const StudyRow& b) {
        if (hasValidTime(a) != hasValidTime(b))
            return !hasValidTime(a);
        if (hasValidTime(a) && a.time.GetDays() != b.time.GetDays())
            return a.time.GetDays() < b.time.GetDays();
        return a.folderName < b.folderName;
    });
    rows.erase(std::unique(rows.begin(), rows.end(), sameStudyRow), rows.end());
    // Then each run of near-simultaneous studies by name; the rows without a
    // valid time are one run, already in name order.
    auto runStart = std::find_if(rows.begin(), rows.end(), hasValidTime);
    while (runStart != rows.end()) {
        auto runEnd = runStart + 1;
        while (runEnd != rows.end() && runEnd->time.GetDays() - (runEnd - 1)->time.GetDays() < kSameStudyTime)
            ++runEnd;
        std::stable_sort(runStart, runEnd,
                         [](const StudyRow& a, const StudyRow& b) { return a.folderName < b.folderName; });
        runStart = runEnd;
    }
    return rows;
}

CString StudyExamType(const CEntity& record)
{
    const CString examType(record.GetValueString(L"exam_type"));
    return examType.IsEmpty() ? CString(record.GetValueString(L"selected_application")) : examType;
}

} // namespace studyreview
