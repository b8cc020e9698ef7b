#pragma once

#include "Patient/CFetalTrendDlg.h"
#include "Patient/CQueueListCustomizer.h"
#include "Patient/IDataProvider.h"
#include "platform/DateTime.h"

#include <string>
#include <utility>
#include <vector>

// The patient's exams in ascending time: the exam's day and whether it was
// imported.
class CFetalTrendDlg::CExamsProvider : public IDataProvider {
public:
    int Sort(int, int) override { return 0; }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return static_cast<int>(m_exams.size()); }
    // Column 0 the day, column 1 "Yes", "No" or "Corrupted Exam".
    IndexValue GetValue(int row, const IndexValue& column) const override;
    int IsProcessing() const override { return 0; }
    void FillRecords(int, CEntity&, CEntity&, int) const override {}
    std::wstring GetFieldName(unsigned column) const override;
    int GetFieldOrdinal(const std::wstring& name) const override;
    int Query(const CEntity&) override { return 0; }

    // The folder of a patient (or its patient.xml, named in any case); the
    // path keeps its case.
    void SetPatientFolder(const std::wstring& path);
    const std::wstring& GetPatientFolder() const { return m_patientFolder; }
    void ReloadExams();
    // The study file of the row; empty for a row that does not exist.
    std::wstring GetExamPath(int row) const;
    // "Yes" when the study file's root says it was imported, "No" when not,
    // "Corrupted Exam" when it does not load.
    static std::wstring ImportedText(const std::wstring& studyFile);
    // Whether the study file was made no more than 24 whole hours before
    // now (a time ahead of now counts as recent).
    static bool IsRecent(const std::wstring& studyFile);
    // An imported exam that is recent may still be changed.
    static bool IsEditable(const std::wstring& studyFile);

private:
    std::vector<std::pair<COleDateTime, std::wstring>> m_exams;
    std::wstring m_patientFolder;
};

// The exam list's columns; layout in "TrendExamColumns".
class CFetalTrendDlg::CExamsCustomizer : public CQueueListCustomizer {
public:
    CExamsCustomizer();
};

// Whether dates are typed day first, as a new date field takes them.
bool FetalTrendDayFirst();
