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
    // older table gains its operator and status columns). False only when
    // the file can be neither opened nor created.
    bool Create();

    // The study's row; sid empty: the study ID of its time and exam type.
    // When the row exists already, update rewrites its accession, status,
    // date and (when given) operator and answers that statement's result;
    // without update the answer is false and the row stays.
    bool AddRecord(const CEntity& patient, const CEntity& study, const std::wstring& sid, bool update);

    // The row's status becomes newStatus, only when it is requiredStatus
    // where that is not empty; true when a row changed.
    bool SetStatus(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType,
                   const std::wstring& requiredStatus, const std::wstring& newStatus);
    // Runs the open statement again.
    void Requiry();

    // The row of one study, and every row of one patient; false when the
    // statement failed.
    bool DeleteStudy(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType);
    bool DeletePatient(const std::wstring& pid);

    int CanDelete() const override { return 0; }

protected:
    CStudyLUT() = default;

private:
    void migrate();

    static std::shared_ptr<CStudyLUT> m_studyInstance;
};
