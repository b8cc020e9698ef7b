#pragma once

#include "Patient/CPatientLUT.h"

#include <memory>
#include <string>

class CEntity;

// The study index: the table Study_Index beside Patient_Index in the same
// index file, one row per study, keyed by patient, study ID and exam type.
// The shared instance is on index.mdb; private ones on an export folder's
// ExportIndex.mdb. The status column holds a short text ("Unreviewed" for a
// newly ended study).
class CStudyLUT : public CPatientLUT {
public:
    static std::shared_ptr<CStudyLUT> getInstance();
    static std::unique_ptr<CStudyLUT> newInstance(const std::wstring& folder);
    static void destroyInstance();

    // Connects and makes sure the table exists in its present layout (an
    // older table gains its operator and status columns). A new table of
    // the main index is filled from the patient folders. False only when
    // the file can be neither opened nor created.
    bool Create();

    // The study's row; sid empty: the study ID of its time and exam type.
    // When the row exists already, update rewrites its accession, status,
    // date and (when given) operator and answers that statement's result;
    // without update the answer is false and the row stays.
    bool AddRecord(const CEntity& patient, const CEntity& study, const std::wstring& sid, bool update);
    // The source's row, written into this table (inserted or rewritten);
    // true and nothing copied when both are one table.
    bool AddRecord(int row, CStudyLUT& source);
    // Every row of the source; waits for the source's rows.
    void Import(CStudyLUT& source);

    // The row's status becomes newStatus, only when it is requiredStatus
    // where that is not empty; true when a row changed.
    bool SetStatus(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType,
                   const std::wstring& requiredStatus, const std::wstring& newStatus);
    // Runs the open statement again.
    void Requiry();
    // The rows to review (exam type and operator both set), ordered by
    // operator, then exam type and status in the order asked; 1, or 0 on
    // failure.
    int SortForReview(bool examTypeFirst);

    // The row of one study, and every row of one patient; false when the
    // statement failed.
    bool DeleteStudy(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType);
    bool DeletePatient(const std::wstring& pid);

    // The studies whose pid begins with the search's pid, or (when a pid is
    // given) which match all of its operator, exact exam type and accession.
    int Query(const CEntity& search) override;
    // The row's patient.xml and study.xml.
    void FillRecords(int row, CEntity& patient, CEntity& study, int current) const override;
    int CanDelete() const override { return 0; }

protected:
    CStudyLUT() = default;
    bool IsTableColumn(const std::wstring& name) const override;

private:
    void migrate();
    // Rows of every study folder of the patient root, and each patient's
    // latest study in Patient_Index.
    void rebuildStudies();
    // Inserts the row, or rewrites it when it is there and update is set.
    bool writeRow(const IndexValue& sid, const IndexValue& pid, const IndexValue& accession,
                  const IndexValue& examType, const std::wstring& operatorId, const IndexValue& status,
                  const IndexValue& date, bool update);

    static std::shared_ptr<CStudyLUT> m_studyInstance;
};
