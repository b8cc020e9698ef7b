#pragma once

#include <string>

// The names of a scheduled exam: the three name attributes when any is set,
// else the parts of the full name ("Last, First", or up to three words for
// first, middle and last name).
struct TolvaneNames {
    std::wstring first;
    std::wstring middle;
    std::wstring last;
    std::wstring full;
};
TolvaneNames TolvaneExamNames(const std::wstring& first, const std::wstring& middle, const std::wstring& last,
                              const std::wstring& fullName);

// The exam type of a schedule's exam type: "OB" is the first-trimester
// exam, everything else a pelvic one.
std::wstring TolvaneExamType(const std::wstring& scheduled);

// Empties the exam-sharing worklist and fills it from the Schedule.xml of
// the exam-sharing folder (ShadowPath), through a dated copy kept in its
// ".backup" folder. Nothing but the emptying without a schedule, or when
// the exam-sharing source is not the one in use. Returns the exams
// imported.
int ImportTolvaneSchedule();
