#include "dicom/CDcmMPPS.h"

#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "dicom/DicomPeer.h"
#include "dicom/DicomText.h"
#include "dicom/ScuAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

using dicomtext::ToDicom;

// DcmSCU has no N-CREATE of its own; the request goes through its DIMSE
// primitives.
class MppsScu : public DcmSCU {
public:
    bool create(DcmDataset& attributes, const std::string& instanceUid)
    {
        const T_ASC_PresentationContextID context =
            findPresentationContextID(UID_ModalityPerformedProcedureStepSOPClass, "");
        if (context == 0)
            return false;
        T_DIMSE_Message request{};
        request.CommandField = DIMSE_N_CREATE_RQ;
        T_DIMSE_N_CreateRQ& create = request.msg.NCreateRQ;
        // The association carries this one request only.
        create.MessageID = 1;
        OFStandard::strlcpy(create.AffectedSOPClassUID, UID_ModalityPerformedProcedureStepSOPClass,
                            sizeof create.AffectedSOPClassUID);
        OFStandard::strlcpy(create.AffectedSOPInstanceUID, instanceUid.c_str(), sizeof create.AffectedSOPInstanceUID);
        create.DataSetType = DIMSE_DATASET_PRESENT;
        create.opts = O_NCREATE_AFFECTEDSOPINSTANCEUID;
        if (sendDIMSEMessage(context, &request, &attributes).bad())
            return false;
        T_DIMSE_Message response{};
        T_ASC_PresentationContextID answered = 0;
        DcmDataset* detail = nullptr;
        const OFCondition received = receiveDIMSECommand(&answered, &response, &detail);
        delete detail;
        if (received.bad() || response.CommandField != DIMSE_N_CREATE_RSP)
            return false;
        if (response.msg.NCreateRSP.DataSetType != DIMSE_DATASET_NULL) {
            DcmDataset* returned = nullptr;
            receiveDIMSEDataset(&answered, &returned);
            delete returned;
        }
        return response.msg.NCreateRSP.DimseStatus == STATUS_Success;
    }
};

bool mppsIsUnassigned(const std::filesystem::path& path)
{
    for (const auto& part : path) {
        if (part == ".~default")
            return true;
    }
    return false;
}

void mppsAttributes(DcmDataset& step, const CEntity& patient, const CEntity& study, const DicomPeer& peer)
{
    step.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    DcmItem* scheduled = nullptr;
    if (step.findOrCreateSequenceItem(DCM_ScheduledStepAttributesSequence, scheduled, 0).good() && scheduled) {
        std::wstring studyUid = study.GetValueString(L"InstanceID");
        if (studyUid.empty())
            studyUid = study.GetValueString(L"WLInstanceID");
        scheduled->putAndInsertString(DCM_StudyInstanceUID, ToDicom(studyUid).c_str());
        scheduled->putAndInsertString(DCM_AccessionNumber, ToDicom(study.GetValueString(L"AccessionID")).c_str());
        scheduled->putAndInsertString(DCM_RequestedProcedureID, ToDicom(study.GetValueString(L"ProcedureID")).c_str());
        scheduled->putAndInsertString(DCM_RequestedProcedureDescription,
                                      ToDicom(study.GetValueString(L"ProcedureDescription")).c_str());
        scheduled->putAndInsertString(DCM_ScheduledProcedureStepID, "");
        scheduled->putAndInsertString(DCM_ScheduledProcedureStepDescription, "");
    }
    std::wstring name = patient.GetValueString(L"LastName") + L"^" + patient.GetValueString(L"FirstName");
    step.putAndInsertString(DCM_PatientName, name == L"^" ? "" : ToDicom(name).c_str());
    step.putAndInsertString(DCM_PatientID, ToDicom(patient.GetValueString(L"MasterID")).c_str());
    step.putAndInsertString(DCM_PatientBirthDate, dicomtext::DicomDate(patient.GetValueDateTime(L"DOB")).c_str());
    step.putAndInsertString(DCM_PatientSex, dicomtext::PatientSex(patient).c_str());
    step.putAndInsertString(DCM_StudyID, ToDicom(study.GetValueString(L"ID")).c_str());
    step.putAndInsertString(DCM_PerformedProcedureStepID, ToDicom(study.GetValueString(L"ID")).c_str());
    step.putAndInsertString(DCM_PerformedStationAETitle, peer.callingAETitle.c_str());
    step.putAndInsertString(DCM_PerformedStationName, "");
    step.putAndInsertString(DCM_PerformedLocation, "");
    const COleDateTime start = COleDateTime::GetCurrentTime();
    step.putAndInsertString(DCM_PerformedProcedureStepStartDate, dicomtext::DicomDate(start).c_str());
    step.putAndInsertString(DCM_PerformedProcedureStepStartTime, dicomtext::DicomTime(start).c_str());
    step.putAndInsertString(DCM_PerformedProcedureStepEndDate, "");
    step.putAndInsertString(DCM_PerformedProcedureStepEndTime, "");
    step.putAndInsertString(DCM_PerformedProcedureStepStatus, "IN PROGRESS");
    step.putAndInsertString(DCM_PerformedProcedureStepDescription,
                            ToDicom(study.GetValueString(L"exam_type", L"Generic")).c_str());
    step.putAndInsertString(DCM_PerformedProcedureTypeDescription, "");
    step.putAndInsertString(DCM_Modality, "US");
    step.insertEmptyElement(DCM_ProcedureCodeSequence);
    step.insertEmptyElement(DCM_PerformedProtocolCodeSequence);
    step.insertEmptyElement(DCM_PerformedSeriesSequence);
}

} // namespace

std::wstring CDcmMPPS::SignalInProgress(const std::wstring& study)
{
    const DicomPeer peer = DicomPeer::FromProfile(L"MPPS");
    std::filesystem::path studyRecord = platform::toPath(study);
    if (!peer.IsConfigured() || mppsIsUnassigned(studyRecord))
        return {};
    if (studyRecord.extension() != ".xml")
        studyRecord /= "study.xml";
    std::error_code error;
    if (!std::filesystem::is_regular_file(studyRecord, error))
        return {};
    CEntity studyEntity;
    CEntity patientEntity;
    if (!studyEntity.Load(platform::fromPath(studyRecord).c_str(), 0))
        return {};
    const std::filesystem::path patientRecord = studyRecord.parent_path().parent_path() / "patient.xml";
    if (std::filesystem::is_regular_file(patientRecord, error))
        patientEntity.Load(platform::fromPath(patientRecord).c_str(), 0);

    MppsScu scu;
    if (!OpenScuAssociation(scu, peer, UID_ModalityPerformedProcedureStepSOPClass, 30))
        return {};
    DcmDataset attributes;
    mppsAttributes(attributes, patientEntity, studyEntity, peer);
    char uid[100];
    const std::string instanceUid = dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
    const bool created = scu.create(attributes, instanceUid);
    scu.releaseAssociation();
    return created ? dicomtext::FromDicom(instanceUid) : std::wstring();
}
