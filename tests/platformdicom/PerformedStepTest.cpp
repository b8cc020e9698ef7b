/*
 * Checks what CDcmMPPS::SignalInProgress sends when a study begins, and when it sends nothing.
 * Each test writes patient and study records into the scratch folder and calls it, mostly against
 * an MppsPeer in the same process, then compares the UID it returns with the requests the peer
 * kept. An empty result stands for a step that was not accepted.
 */
#include "LoopbackListener.h"
#include "MppsPeer.h"

#include "foundation/CEntity.h"
#include "dicom/CDcmMPPS.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class PerformedStepTest : public DicomServiceTest {
protected:
    // A study with its patient, under the given patient folder name.
    std::filesystem::path makeStudy(const std::string& patientFolder, const wchar_t* sex = L"")
    {
        const auto folder = scratch.path() / "patients" / patientFolder / "study1";
        std::filesystem::create_directories(folder);
        CEntity patient(L"patient");
        // The same ID is written whatever the folder is called, so the .~default study differs
        // from an ordinary one only by its folder name.
        patient.SetValue(L"MasterID", CEntityValue(L"PID-17"));
        if (*sex)
            patient.SetValue(L"Sex", CEntityValue(sex));
        patient.Save((folder.parent_path() / "patient.xml").wstring().c_str());
        CEntity study(L"study");
        study.SetValue(L"InstanceID", CEntityValue(L"1.2.826.0.1.3680043.2.99.8"));
        study.SetValue(L"ID", CEntityValue(L"S1"));
        study.Save((folder / "study.xml").wstring().c_str());
        return folder;
    }
};

} // namespace

TEST_F(PerformedStepTest, InProgressReachesThePeerForTheStudyFolderOrItsRecord)
{
    MppsPeer peer;
    // The peer starts listening on another thread, so a signal sent at once could find the port
    // still closed.
    ASSERT_TRUE(kvztest::waitForLoopbackListener(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    const auto study = makeStudy("PID-17");

    const std::wstring first = CDcmMPPS::SignalInProgress(study.wstring());
    // The same study again, named by its record file. It must count as a new step with a UID of
    // its own.
    const std::wstring second = CDcmMPPS::SignalInProgress((study / "study.xml").wstring());
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    const auto created = peer.created();
    ASSERT_EQ(2u, created.size());
    EXPECT_EQ(std::string(first.begin(), first.end()), created[0].instanceUid);
    EXPECT_EQ("IN PROGRESS", created[0].status);
    EXPECT_EQ("PID-17", created[0].patientId);
    EXPECT_EQ("1.2.826.0.1.3680043.2.99.8", created[0].studyUid);
}

TEST_F(PerformedStepTest, ThePatientsSexIsCodedFromTheRecord)
{
    MppsPeer peer;
    ASSERT_TRUE(kvztest::waitForLoopbackListener(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    const std::vector<std::pair<const wchar_t*, std::string>> cases = {
        {L"F", "F"}, {L"m", "M"}, {L"O", "O"}, {L"", ""}, {L"X", ""}, {L"FM", ""}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Every round writes patient.xml anew in the same folder. For the empty case no Sex is
        // written, so nothing of the round before remains.
        ASSERT_FALSE(CDcmMPPS::SignalInProgress(makeStudy("PID-17", cases[i].first).wstring()).empty());
        const auto created = peer.created();
        // One more request than before proves that back() is the one from this round.
        ASSERT_EQ(i + 1, created.size());
        EXPECT_TRUE(created.back().hasPatientSex) << "type 2: sent empty when unknown";
        EXPECT_EQ(cases[i].second, created.back().patientSex) << "case " << i;
    }
}

TEST_F(PerformedStepTest, NothingIsSentForTheUnassignedPatientOrWithoutAStudy)
{
    MppsPeer peer;
    ASSERT_TRUE(kvztest::waitForLoopbackListener(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    // The peer is up and set, so an empty result here comes from the study and not from a missing
    // connection.
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(makeStudy(".~default").wstring()).empty());
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(scratch.wide(L"/nowhere")).empty());
    EXPECT_TRUE(peer.created().empty());
}

TEST_F(PerformedStepTest, ARefusalOrNoPeerSendsNothingThatCounts)
{
    const auto study = makeStudy("PID-17");
    // Called before a peer is set or started, so this attempt cannot show up in the count at the
    // end.
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(study.wstring()).empty());
    MppsPeer peer(0x0110); // processing failure
    ASSERT_TRUE(kvztest::waitForLoopbackListener(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(study.wstring()).empty());
    // The peer keeps a request even when it refuses it. One entry shows that the step was sent and
    // that the empty result comes from the refusal.
    EXPECT_EQ(1u, peer.created().size());
}
