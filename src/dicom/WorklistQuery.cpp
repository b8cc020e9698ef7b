/*
 * Asks a worklist peer for scheduled procedure steps and hands the matches to a callback as
 * WorklistEntry values. Run opens the association, builds the query and sends it; while
 * sendFINDRequest is running, handleFINDResponse converts a match to UTF-8, turns it into an entry
 * and calls onEntry. The scu also notes the final status and whether the limit dropped matches,
 * and Run reads both afterwards to choose its outcome. Entries already delivered are not taken
 * back when that outcome is a failure.
 */
#include "dicom/WorklistQuery.h"

#include "dicom/DicomText.h"
#include "dicom/ScuAssociation.h"
#include "sysutil/kvzLogger.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>

#include <memory>

namespace {

using dicomtext::ToDicom;

// Keeps the answers flowing to the caller one by one instead of collecting
// them, and counts them against the limit.
class WorklistQueryScu : public DcmSCU {
public:
    WorklistQueryScu(std::size_t limit, const std::function<void(const WorklistEntry&)>& onEntry)
        : m_limit(limit), m_onEntry(onEntry)
    {
    }

    bool cutShort() const { return m_cutShort; }
    Uint16 finalStatus() const { return m_finalStatus; }

    OFCondition handleFINDResponse(const T_ASC_PresentationContextID presID, QRResponse* response,
                                   OFBool& waitForNextResponse) override
    {
        // The base class judges the status and sets waitForNextResponse: true for a pending
        // response, which carries a match, and false for the one that ends the query. It has to
        // run before the flag is read.
        const OFCondition result = DcmSCU::handleFINDResponse(presID, response, waitForNextResponse);
        if (!response)
            return result;
        if (waitForNextResponse) {
            if (response->m_dataset) {
                // With a limit of 2 and three matches, the third only sets m_cutShort; exactly two
                // matches leave it false. No cancel is sent, so the remaining responses are still
                // received up to the final one.
                if (m_delivered < m_limit) {
                    ++m_delivered;
                    inUtf8(*response->m_dataset);
                    m_onEntry(toEntry(*response->m_dataset));
                } else {
                    m_cutShort = true;
                }
            }
        } else {
            m_finalStatus = response->m_status;
        }
        return result;
    }

private:
    // Each answer is in the character set its Specific Character Set names
    // (none: the default repertoire). One the toolkit cannot convert is read
    // as it came.
    static void inUtf8(DcmDataset& answer)
    {
        // Converts a copy, so that a conversion failing midway leaves the answer as it was
        // received.
        DcmDataset converted(answer);
        const OFCondition status = converted.convertToUTF8();
        if (status.good()) {
            answer = converted;
            return;
        }
        OFString characterSet;
        answer.findAndGetOFStringArray(DCM_SpecificCharacterSet, characterSet);
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Worklist answer in character set \"%S\" could not be converted: %S\n", characterSet.c_str(),
            status.text());
    }

    // The OFTrue makes the search go into sequences, which is how toEntry finds values such as the
    // modality inside the scheduled step's item. A missing attribute gives an empty text.
    static std::wstring text(DcmItem& item, const DcmTagKey& tag)
    {
        OFString value;
        item.findAndGetOFString(tag, value, 0, OFTrue);
        return dicomtext::FromDicom(value.c_str());
    }

    // Searches as text() does but skips the conversion, since the date parser takes narrow
    // strings.
    static std::string raw(DcmItem& item, const DcmTagKey& tag)
    {
        OFString value;
        item.findAndGetOFString(tag, value, 0, OFTrue);
        return value.c_str();
    }

    static WorklistEntry toEntry(DcmItem& answer)
    {
        WorklistEntry entry;
        entry.patientId = text(answer, DCM_PatientID);
        // Person names are "Last^First^Middle^Prefix^Suffix".
        const std::wstring name = text(answer, DCM_PatientName);
        std::wstring* parts[] = {&entry.lastName, &entry.firstName, &entry.middleName};
        std::size_t from = 0;
        // "DOE^JANE" gives "DOE" and moves from to 4, then gives "JANE" and moves it to 9, past
        // the size of 8, so the loop stops and the middle name stays empty. Components after the
        // third are ignored.
        for (std::wstring* part : parts) {
            if (from > name.size())
                break;
            const std::size_t caret = name.find(L'^', from);
            *part = name.substr(from, caret == std::wstring::npos ? std::wstring::npos : caret - from);
            from = caret == std::wstring::npos ? name.size() + 1 : caret + 1;
        }
        entry.birthDate = dicomtext::ParseDicomDateTime(raw(answer, DCM_PatientBirthDate), {});
        entry.accessionNumber = text(answer, DCM_AccessionNumber);
        entry.studyInstanceUid = text(answer, DCM_StudyInstanceUID);
        entry.scheduledStart = dicomtext::ParseDicomDateTime(raw(answer, DCM_ScheduledProcedureStepStartDate),
                                                             raw(answer, DCM_ScheduledProcedureStepStartTime));
        entry.modality = text(answer, DCM_Modality);
        entry.procedureId = text(answer, DCM_RequestedProcedureID);
        entry.procedureDescription = text(answer, DCM_RequestedProcedureDescription);
        return entry;
    }

    std::size_t m_limit;
    // A reference, not a copy: the caller's function must outlive this object, as it does in Run.
    const std::function<void(const WorklistEntry&)>& m_onEntry;
    std::size_t m_delivered = 0;
    bool m_cutShort = false;
    // Starts as success, so it means something only once the request itself is known to have gone
    // well.
    Uint16 m_finalStatus = STATUS_Success;
};

// Last name "DO" alone gives "DO*", first name "JA" alone gives "*^JA*", and both give "DO*^JA*".
std::string worklistQueryName(const WLSearchFields& keys)
{
    if (keys.lastName.empty() && keys.firstName.empty())
        return {};
    // A wildcard after each given part finds the names that begin so.
    // Appended piece by piece: GCC 12 takes the sum of temporaries for a
    // copy of no bounded size at full optimisation and warns, wrongly.
    std::string name = keys.lastName.empty() ? std::string() : ToDicom(keys.lastName);
    name += '*';
    if (!keys.firstName.empty()) {
        name += '^';
        name += ToDicom(keys.firstName);
        name += '*';
    }
    return name;
}

std::string worklistQueryDateRange(const WLSearchFields& keys)
{
    const std::string from = dicomtext::DicomDate(keys.startDate);
    const std::string to = dicomtext::DicomDate(keys.endDate);
    if (from.empty() && to.empty())
        return {};
    if (from == to)
        return from;
    // An open end stays empty: a start alone gives "start-", everything from that day on, and an
    // end alone gives "-end".
    return from + "-" + to;
}

// Empty keys are put in on purpose: in a worklist query a zero-length attribute matches everything
// and asks the peer to return its value. An attribute that toEntry reads should therefore be
// listed here, even if nothing searches by it.
void worklistQueryKeys(DcmDataset& query, const WLSearchFields& keys)
{
    query.putAndInsertString(DCM_PatientID, ToDicom(keys.patientId).c_str());
    query.putAndInsertString(DCM_PatientName, worklistQueryName(keys).c_str());
    query.putAndInsertString(DCM_PatientBirthDate, "");
    query.putAndInsertString(DCM_AccessionNumber, ToDicom(keys.accessionNumber).c_str());
    query.putAndInsertString(DCM_StudyInstanceUID, "");
    query.putAndInsertString(DCM_RequestedProcedureID, ToDicom(keys.procedureId).c_str());
    query.putAndInsertString(DCM_RequestedProcedureDescription, "");
    DcmItem* step = nullptr;
    // These keys describe the scheduled step, so they belong in the item of its sequence and not
    // at the top level of the query.
    if (query.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
        step->putAndInsertString(DCM_ScheduledStationAETitle, ToDicom(keys.stationAETitle).c_str());
        step->putAndInsertString(DCM_ScheduledStationName, ToDicom(keys.stationName).c_str());
        step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, worklistQueryDateRange(keys).c_str());
        step->putAndInsertString(DCM_ScheduledProcedureStepStartTime, "");
        // "All" is the search panel's word for any modality.
        const std::string modality = keys.modality == L"All" ? std::string() : ToDicom(keys.modality);
        step->putAndInsertString(DCM_Modality, modality.c_str());
        step->putAndInsertString(DCM_ScheduledProcedureStepDescription, ToDicom(keys.examType).c_str());
        step->putAndInsertString(DCM_ScheduledProcedureStepID, "");
    }
}

} // namespace

WorklistQuery::Outcome WorklistQuery::Run(const DicomPeer& peer, const WLSearchFields& keys, std::size_t limit,
                                          const std::function<void(const WorklistEntry&)>& onEntry)
{
    if (!peer.IsConfigured())
        return eConnectionFailed;
    WorklistQueryScu scu(limit, onEntry);
    if (!OpenScuAssociation(scu, peer, UID_FINDModalityWorklistInformationModel, 60))
        return eConnectionFailed;
    const T_ASC_PresentationContextID context = scu.findPresentationContextID(UID_FINDModalityWorklistInformationModel, "");
    // Zero means that no accepted context serves worklist queries. The association is already open
    // at this point, so it is released before returning.
    if (context == 0) {
        scu.releaseAssociation();
        return eFailed;
    }
    DcmDataset query;
    worklistQueryKeys(query, keys);
    OFList<QRResponse*> answers;
    const OFCondition sent = scu.sendFINDRequest(context, &query, &answers);
    // The responses in the list are the caller's to free, also after a failed request. Their
    // entries have already gone to onEntry.
    for (OFListIterator(QRResponse*) it = answers.begin(); it != answers.end(); ++it)
        delete *it;
    scu.releaseAssociation();
    // Checked before the final status, which would still read as success if the request broke off
    // before a final response.
    if (sent.bad())
        return eFailed;
    if (scu.finalStatus() == STATUS_FIND_Cancel_MatchingTerminatedDueToCancelRequest)
        return eCancelled;
    if (scu.finalStatus() != STATUS_Success)
        return eFailed;
    // A dropped match is reported only for a query that otherwise succeeded; failure and
    // cancellation take precedence.
    return scu.cutShort() ? eCutShort : eCompleted;
}
