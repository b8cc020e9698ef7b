/*
 * Plays the receiving side of a performed procedure step inside the test process. The constructor
 * configures DCMTK's DcmSCP and starts a listening thread; on that thread handleIncomingCommand
 * reads the attributes of an N-CREATE, keeps a few of them and sends the answer. The test's own
 * thread reads them through created(), so a mutex guards the list. The destructor raises a stop
 * flag and joins the thread.
 */
#pragma once

#include "DicomToolFixture.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scp.h>
#include <dcmtk/oflog/oflog.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A performed procedure step peer on DCMTK's DcmSCP: it answers every
// N-CREATE with success (or with the status set) and keeps what arrived.
class MppsPeer : public DcmSCP {
public:
    struct Created {
        std::string instanceUid;
        std::string status;
        std::string patientId;
        std::string studyUid;
        // Type 2: present also when empty.
        bool hasPatientSex = false;
        std::string patientSex;
    };

    explicit MppsPeer(Uint16 answer = STATUS_Success) : m_port(dicomFreePort()), m_answer(answer)
    {
        OFLog::configure(OFLogger::WARN_LOG_LEVEL);
        setPort(static_cast<Uint16>(m_port));
        setAETitle("MPPSSCP");
        // In blocking mode the wait for a connection would have no timeout, and the stop flag
        // would not be looked at.
        setConnectionBlockingMode(DUL_NOBLOCK);
        // How often the listener looks whether it should stop.
        setConnectionTimeout(1);
        OFList<OFString> syntaxes;
        syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
        syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
        addPresentationContext(UID_ModalityPerformedProcedureStepSOPClass, syntaxes);
        // Started last, because listen() uses the settings made above from the new thread.
        m_thread = std::thread([this] { listen(); });
    }
    ~MppsPeer() override
    {
        // The flag must go up before the join. An idle listener sees it after its timeout, so this
        // can take about a second.
        m_stop = true;
        m_thread.join();
    }

    int port() const { return m_port; }

    std::vector<Created> created() const
    {
        // Returns a copy made under the lock, so the caller's list does not change when more
        // requests arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_created;
    }

protected:
    OFBool stopAfterConnectionTimeout() override { return m_stop.load(); }

    OFCondition handleIncomingCommand(T_DIMSE_Message* incoming, const DcmPresentationContextInfo& context) override
    {
        if (incoming->CommandField != DIMSE_N_CREATE_RQ)
            return DcmSCP::handleIncomingCommand(incoming, context);
        T_ASC_PresentationContextID presentation = context.presentationContextID;
        // The received dataset belongs to this function, hence the delete below, which does
        // nothing on a null pointer.
        DcmDataset* attributes = nullptr;
        const OFCondition received = receiveDIMSEDataset(&presentation, &attributes);
        const T_DIMSE_N_CreateRQ& request = incoming->msg.NCreateRQ;
        if (received.good() && attributes) {
            Created created;
            created.instanceUid = request.AffectedSOPInstanceUID;
            OFString value;
            attributes->findAndGetOFString(DCM_PerformedProcedureStepStatus, value);
            created.status = value.c_str();
            attributes->findAndGetOFString(DCM_PatientID, value);
            created.patientId = value.c_str();
            // OFTrue makes the search go into sequences, since the study's UID lies inside one in
            // this request and not at the top level.
            attributes->findAndGetOFString(DCM_StudyInstanceUID, value, 0, OFTrue);
            created.studyUid = value.c_str();
            // The string alone could not tell an empty tag from a missing one.
            created.hasPatientSex = attributes->tagExists(DCM_PatientSex);
            attributes->findAndGetOFString(DCM_PatientSex, value);
            created.patientSex = value.c_str();
            // Kept before the answer goes out, so a client that has its answer already finds its
            // request in created().
            std::lock_guard<std::mutex> lock(m_mutex);
            m_created.push_back(created);
        }
        delete attributes;
        T_DIMSE_Message response{};
        response.CommandField = DIMSE_N_CREATE_RSP;
        T_DIMSE_N_CreateRSP& answer = response.msg.NCreateRSP;
        answer.MessageIDBeingRespondedTo = request.MessageID;
        OFStandard::strlcpy(answer.AffectedSOPClassUID, request.AffectedSOPClassUID, sizeof answer.AffectedSOPClassUID);
        OFStandard::strlcpy(answer.AffectedSOPInstanceUID, request.AffectedSOPInstanceUID,
                            sizeof answer.AffectedSOPInstanceUID);
        answer.DimseStatus = m_answer;
        answer.DataSetType = DIMSE_DATASET_NULL;
        // These flags mark the two UIDs above as present in the answer; optional fields without
        // their flag are not sent.
        answer.opts = O_NCREATE_AFFECTEDSOPCLASSUID | O_NCREATE_AFFECTEDSOPINSTANCEUID;
        return sendDIMSEMessage(presentation, &response, nullptr);
    }

private:
    const int m_port;
    const Uint16 m_answer;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Created> m_created;
    std::thread m_thread;
};
