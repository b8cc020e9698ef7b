#include "Patient/DicomWorklistResults.h"

#include "Patient/CWorklistLUT.h"
#include "dicom/CDicomWorklist.h"
#include "foundation/CEntity.h"

void AddDicomWorklistResult(CWorklistLUT& table, const IndexStatement& statement, int options, int index,
                            bool firstOfQuery)
{
    const CDicomWorklist* worklist = CDicomWorklist::m_worklist;
    if (!worklist)
        return;
    if (firstOfQuery) {
        table.DeleteAll();
        table.Open(statement, options);
        table.NotifyConsumers(0);
    }
    CEntity patient(L"patient");
    CEntity study(L"study");
    worklist->SavePatientRecord(index, patient);
    worklist->SaveStudyRecord(index, study);
    table.AddRecord(patient, study);
    table.Open(statement, options);
    table.NotifyConsumers(static_cast<int>(worklist->GetWorklistCount()));
}

const char* DicomWorklistFailureKey(std::intptr_t kind)
{
    switch (kind) {
    case 1: return "patient.createpatientdlg.dicomconnectionerror";
    case 2: return "patient.createpatientdlg.dicomcancelerror";
    default: return "patient.createpatientdlg.dicomunknownerror";
    }
}
