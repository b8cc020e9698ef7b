#include "MppsPeer.h"

#include "foundation/CEntity.h"
#include "dicom/CDcmMPPS.h"

namespace {

class PerformedStepTest : public DicomServiceTest {
protected:
    // A study with its patient, under the given patient folder name.
    std::filesystem::path makeStudy(const std::string& patientFolder)
    {
        const auto folder = scratch.path() / "patients" / patientFolder / "study1";
        std::filesystem::create_directories(folder);
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(L"PID-17"));
        patient.Save((folder.parent_path() / "patient.xml").wstring().c_str());
        CEntity study(L"study");
        study.SetValue(L"InstanceID", CEntityValue(L"1.2.826.0.1.3680043.2.99.8"));
        study.SetValue(L"ID", CEntityValue(L"S1"));
        study.Save((folder / "study.xml").wstring().c_str());
        return folder;
    }

    // The listener is up once a plain connection to it succeeds.
    static bool listening(int port)
    {
        for (int i = 0; i < 200; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port));
            const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (open)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

} // namespace

TEST_F(PerformedStepTest, InProgressReachesThePeerForTheStudyFolderOrItsRecord)
{
    MppsPeer peer;
    ASSERT_TRUE(listening(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    const auto study = makeStudy("PID-17");

    const std::wstring first = CDcmMPPS::SignalInProgress(study.wstring());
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

TEST_F(PerformedStepTest, NothingIsSentForTheUnassignedPatientOrWithoutAStudy)
{
    MppsPeer peer;
    ASSERT_TRUE(listening(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(makeStudy(".~default").wstring()).empty());
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(scratch.wide(L"/nowhere")).empty());
    EXPECT_TRUE(peer.created().empty());
}

TEST_F(PerformedStepTest, ARefusalOrNoPeerSendsNothingThatCounts)
{
    const auto study = makeStudy("PID-17");
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(study.wstring()).empty());
    MppsPeer peer(0x0110); // processing failure
    ASSERT_TRUE(listening(peer.port()));
    setPeer(L"MPPS", L"MPPSSCP", peer.port());
    EXPECT_TRUE(CDcmMPPS::SignalInProgress(study.wstring()).empty());
    EXPECT_EQ(1u, peer.created().size());
}
