#pragma once

#include "platform/CString.h"
#include "platform/DateTime.h"

#include <vector>

class CEntity;

// One study while the study list is filled.
struct StudyRow {
    COleDateTime time;
    CString examType;
    int imageCount = 0;
    // The study folder's name, without its path.
    CString folderName;
    int checked = 0;
};

namespace studyreview {

// Studies this close in time (half a second, in days) count as taken at once.
inline constexpr double kSameStudyTime = 5.787037037037037e-6;

// The rows earliest first, each once: rows without a valid time first, by
// folder name; then by exact time, where each run of rows whose neighbouring
// times lie within half a second is ordered by folder name (case-sensitive).
// Rows of the same time and folder name are kept once.
std::vector<StudyRow> OrderStudyRows(std::vector<StudyRow> rows);

// The exam type of a study record: "exam_type", else "selected_application".
CString StudyExamType(const CEntity& record);

} // namespace studyreview
