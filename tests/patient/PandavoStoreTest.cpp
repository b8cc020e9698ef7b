#include "ExportTestFiles.h"
#include "PatientStoreFixture.h"

#include "Patient/CPandavoStore.h"
#include "platform/WorkerThread.h"
#include "sysutil/sysutil.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class PandavoStore : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        COleDateTime::SetClock(&fixedNow);
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"PandavoEnabled", 1);
        sysutil::WriteProfileStringW(Patient::kSettingsSection, L"PandavoStoragePath", store().wstring().c_str());
        patient = savePatient(L"M1", L"M1");
        folder = saveStudy(root() + L"M1", COleDateTime(2013, 3, 7, 8, 0, 0), L"OB");
        study = CEntity((folder + L"/study.xml").c_str(), 0);
        study.SetValue(L"ID", CEntityValue(std::wstring(L"S9")));
        study.Save();
    }
    void TearDown() override
    {
        CPandavoStore::Destroy(&running);
        PatientStoreTest::TearDown();
    }

    fs::path store() const { return scratch.path() / "store"; }
    fs::path temp() const { return fs::path(CPandavoStore::GetStorePath()); }
    static constexpr const char* kExam = "M1-S9_07032013_090805";

    CEntity patient;
    CEntity study;
    std::wstring folder;
    CPandavoStore* running = nullptr;
};

} // namespace

TEST_F(PandavoStore, HandOversWithinOneSecondShareTheirFolder)
{
    EXPECT_EQ(CPandavoStore::GetStorePath(), root() + L"/.~PandavoTempPath");
    ASSERT_EQ(Patient::CopyPandavoFiles(patient, study), 1);
    study.SetValue(L"comment", CEntityValue(std::wstring(L"second")));
    study.Save();
    ASSERT_EQ(Patient::CopyPandavoFiles(patient, study), 1);
    EXPECT_EQ(namesIn(temp()), std::vector<std::string>{kExam});
    EXPECT_EQ(namesIn(temp() / kExam), (std::vector<std::string>{"patient.xml", "study.xml"}));
    EXPECT_EQ(readAll(temp() / kExam / "study.xml"), readAll(fs::path(folder) / "study.xml"));
    EXPECT_EQ(Patient::CopyPandavoFiles(CEntity(), study), 0);
}

TEST_F(PandavoStore, APassMovesOnlyWhatItCopiedAndRenamesOnCollision)
{
    ASSERT_EQ(Patient::CopyPandavoFiles(patient, study), 1);
    // The store is not reachable yet: everything waits.
    running = CPandavoStore::Create(nullptr);
    ASSERT_NE(running, nullptr);
    running->ProcessQueue();
    EXPECT_EQ(namesIn(temp()), std::vector<std::string>{kExam});

    fs::create_directories(store() / kExam);
    std::ofstream(store() / kExam / "other.xml") << "earlier";
    // A record still being written when the pass runs stays behind.
    std::ofstream(temp() / kExam / ".~late.xml.part") << "half";
    running->ProcessQueue();
    EXPECT_EQ(namesIn(store()), (std::vector<std::string>{kExam, std::string(kExam) + " (2)"}));
    EXPECT_EQ(namesIn(store() / kExam), std::vector<std::string>{"other.xml"});
    EXPECT_EQ(namesIn(store() / (std::string(kExam) + " (2)")),
              (std::vector<std::string>{"patient.xml", "study.xml"}));
    EXPECT_EQ(namesIn(temp() / kExam), std::vector<std::string>{".~late.xml.part"});
}

TEST_F(PandavoStore, TheThreadDeliversHandOversAndStopsOnDestroy)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"PandavoEnabled", 0);
    EXPECT_EQ(CPandavoStore::Create(nullptr), nullptr);
    EXPECT_FALSE(CPandavoStore::IsEnabled());

    sysutil::WriteProfileInt(Patient::kSettingsSection, L"PandavoEnabled", 1);
    running = CPandavoStore::Create(nullptr);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->priority(), platform::WorkerThread::kPriorityLowest);
    fs::create_directories(store());
    ASSERT_EQ(Patient::CopyPandavoFiles(std::vector<std::wstring>{folder}), 1);
    // The exam's folder lands in the store whole; the thread empties the
    // hand-over folder only after that.
    EXPECT_TRUE(kvztest::eventually([&] { return fs::exists(store() / kExam / "study.xml"); }));
    EXPECT_TRUE(fs::exists(store() / kExam / "patient.xml"));
    EXPECT_TRUE(kvztest::eventually([&] { return namesIn(temp()).empty(); })) << namesIn(temp()).size();

    CPandavoStore::Destroy(&running);
    EXPECT_EQ(running, nullptr);
    CPandavoStore::Destroy(&running);
    EXPECT_EQ(Patient::CopyPandavoFiles(std::vector<std::wstring>{}), 0);
}
