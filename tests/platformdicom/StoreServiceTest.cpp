/*
 * Runs the DICOM store service against real storescp processes, or against a port where nothing is
 * started, and checks what reached the peer and what stayed on disk. A test sets the peer, creates
 * the service, posts requests to the thread named by m_nThreadID and then calls finish, so that
 * the received folder and the queue files are read only after the work is done. Pictures, queue
 * files and kept objects all lie below the scratch folder's patients directory, which setup makes
 * the PatientInfo path. Settings a service depends on are written before that service is created.
 */
#include "DicomToolFixture.h"

#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "platform/ThreadMessage.h"
#include "platform/Utf8.h"
#include "dicom/CDcmDeviceManager.h"
#include "dicom/CDicomStore.h"
#include "dicom/DicomSendRequest.h"
#include "dicom/DicomTempFolder.h"
#include "sysutil/kvzPath.h"

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A patient root with one study of two pictures, and a storescp that keeps
// what it receives in a folder.
class StoreServiceTest : public DicomServiceTest {
protected:
    // Writes patient.xml one level above study.xml, as patients/PID-17/patient.xml and
    // patients/PID-17/study1/study.xml. The ID, the name and the study UID given here are the
    // values the tests later look for in the objects the peer received.
    void SetUp() override
    {
        DicomServiceTest::SetUp();
        std::filesystem::create_directories(study());
        std::filesystem::create_directories(scratch.path() / "received");
        kvzPath::setPath(kvzPath::PatientInfo, scratch.wide(L"/patients/"));
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(L"PID-17"));
        patient.SetValue(L"LastName", CEntityValue(L"Doe"));
        patient.SetValue(L"FirstName", CEntityValue(L"Jane"));
        patient.Save((study().parent_path() / "patient.xml").wstring().c_str());
        CEntity record(L"study");
        record.SetValue(L"InstanceID", CEntityValue(L"1.2.826.0.1.3680043.2.99.7"));
        record.SetValueDateTime(L"time", COleDateTime(2013, 3, 7, 9, 8, 5), 1, 1, 0);
        record.Save((study() / "study.xml").wstring().c_str());
        for (const char* name : {"09-08-05.png", "09-09-10.png"}) {
            // The sides differ so that swapped rows and columns would show: 33 wide and 17 high
            // must arrive as Columns 33 and Rows 17. The odd width also makes QImage pad its
            // lines, 99 bytes of pixels in a line of 100, so code that ignores the padding would
            // shear the picture.
            QImage picture(33, 17, QImage::Format_RGB888);
            picture.fill(QColor(200, 40, 10));
            ASSERT_TRUE(picture.save(QString::fromStdString((study() / name).string())));
        }
    }
    void TearDown() override
    {
        // Ends the service while its patient path is still set. This also covers a test that an
        // ASSERT left before finish; after a normal finish it is a second call, so Destroy has to
        // accept that no service is left.
        CDicomStore::Destroy();
        kvzPath::setPath(kvzPath::PatientInfo, L"");
        DicomServiceTest::TearDown();
    }

    std::filesystem::path study() const { return scratch.path() / "patients" / "PID-17" / "study1"; }

    // Asks the code under test for the list instead of naming the files, so the requests carry the
    // paths in the form and order the program itself would use.
    std::vector<std::wstring> pictures() const
    {
        std::vector<std::wstring> files;
        CDicomBase::GetFilesForDICOM(study().wstring(), files);
        return files;
    }

    // The title given here must match the one the tests pass to setPeer. The port is known only
    // from the returned tool, so callers check ready() before they use port().
    std::unique_ptr<DicomTool> startServer()
    {
        return std::make_unique<DicomTool>(QStringList{
            "storescp", "-aet", "STORESCP", "-od", QString::fromStdString((scratch.path() / "received").string())});
    }

    std::size_t receivedCount() const { return dicomFileCount(scratch.path() / "received"); }

    // Ending the service lets it finish the work it was given first.
    void finish() { CDicomStore::Destroy(); }

    // Made objects that a queue or failed list still names are expected here, next to those lists
    // and apart from the temporary folder they were made in.
    std::filesystem::path keptFolder() const { return scratch.path() / "patients" / ".~DicomObjects"; }
    std::size_t keptCount() const { return dicomFileCount(keptFolder()); }

    // Reads the file again on each call, so the result is what is on disk at that moment. Call it
    // after finish, when the service can no longer be changing the file.
    CEntity queueFile(const char* name) const
    {
        CEntity queue;
        queue.Load((scratch.path() / "patients" / name).wstring().c_str(), 0);
        return queue.GetRoot();
    }
};

} // namespace

// Whole vectors are compared, so the order counts too, and study.xml in the same folder must not
// be listed.
TEST_F(StoreServiceTest, ThePicturesOfAStudyAreItsFilesForDicom)
{
    EXPECT_EQ((std::vector<std::wstring>{(study() / "09-08-05.png").wstring(), (study() / "09-09-10.png").wstring()}),
              pictures());
}

TEST_F(StoreServiceTest, PostedPicturesReachThePeerAsSecondaryCapturesOfTheStudy)
{
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    setPeer(L"Store", L"STORESCP", server->port());
    EXPECT_EQ(1, CDicomStore::IsEnabled());
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(store, CDicomStore::GetActiveInterface());
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, pictures()));
    // Post only hands the request over. Without waiting for the service to end, the counts below
    // would race with the transfer.
    finish();

    ASSERT_EQ(2u, receivedCount());
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "received")) {
        // Each round overwrites the same dump.txt, which lies outside the received folder so that
        // it is not picked up by the loop over that folder.
        const std::string dump = dicomDump(entry.path(), scratch.path() / "dump.txt");
        EXPECT_NE(std::string::npos, dump.find("(0020,000d) UI [1.2.826.0.1.3680043.2.99.7]")) << dump;
        // The dump prints a UID it knows as = and a name, and other values in brackets, hence the
        // two forms in these checks.
        EXPECT_NE(std::string::npos, dump.find("(0008,0016) UI =SecondaryCaptureImageStorage")) << dump;
        EXPECT_NE(std::string::npos, dump.find("(0010,0020) LO [PID-17]")) << dump;
        EXPECT_NE(std::string::npos, dump.find("(0010,0010) PN [Doe^Jane]")) << dump;
        EXPECT_NE(std::string::npos, dump.find("(0028,0010) US 17")) << dump;
        EXPECT_NE(std::string::npos, dump.find("(0028,0011) US 33")) << dump;
    }
    std::vector<CEntity> left;
    queueFile("dcm_storage_queue.xml").GetChildElements(left);
    EXPECT_TRUE(left.empty());
}

TEST_F(StoreServiceTest, AStoreToAClosedPortKeepsTheItemWithItsAttempt)
{
    setPeer(L"Store", L"STORESCP", dicomFreePort());
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    const std::wstring picture = (study() / "09-08-05.png").wstring();
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, {picture}));
    // The store request makes the first attempt, and this pass over the queue makes the second,
    // which gives the count of 2 expected below. Messages are handled in the order posted, so the
    // item is already queued when the pass starts.
    ASSERT_TRUE(platform::postThreadMessage(store->m_nThreadID, CDicomStore::kProcessQueue, 0, 0));
    finish();

    std::vector<CEntity> items;
    queueFile("dcm_storage_queue.xml").GetChildElements(items);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(picture, items[0].GetAttribute(L"object"));
    std::vector<CEntity> attempts;
    items[0].GetChildrenByName(attempts, L"attempt", false);
    // Two tries at the same peer share one attempt element whose counter goes up; they do not add
    // an element each.
    ASSERT_EQ(1u, attempts.size());
    EXPECT_EQ(L"2", attempts[0].GetAttribute(L"storageattempts"));
    EXPECT_EQ(L"STORESCP", attempts[0].GetAttribute(L"scp"));
    // The value changes with each run, so only its length is checked.
    EXPECT_EQ(14u, attempts[0].GetAttribute(L"laststorageattempt").size());
}

TEST_F(StoreServiceTest, AnItemOutOfAttemptsMovesToTheFailedList)
{
    // With a limit of 1 the first failure is also the last, so no further pass over the queue is
    // needed to move the items.
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Store", L"MaxAttempts", 1);
    setPeer(L"Store", L"STORESCP", dicomFreePort());
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, pictures()));
    finish();

    std::vector<CEntity> queued;
    queueFile("dcm_storage_queue.xml").GetChildElements(queued);
    EXPECT_TRUE(queued.empty());
    std::vector<CEntity> failed;
    queueFile("dcm_storage_failed.xml").GetChildElements(failed);
    ASSERT_EQ(2u, failed.size());
    std::vector<CEntity> attempts;
    // The attempt record has to move along with the item, so the failed list still tells how often
    // it was tried.
    failed[1].GetChildrenByName(attempts, L"attempt", false);
    ASSERT_EQ(1u, attempts.size());
    EXPECT_EQ(L"1", attempts[0].GetAttribute(L"storageattempts"));
}

TEST_F(StoreServiceTest, WorkTheServiceNeverTookIsFreed)
{
    setPeer(L"Store", L"STORESCP", dicomFreePort());
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    // Copied because the id is needed again after finish, when the store pointer must no longer be
    // used.
    const std::uint32_t thread = store->m_nThreadID;
    // Queued behind the quit: the thread ends without handling them, and
    // LeakSanitizer sees whether they were freed.
    platform::postThreadMessage(thread, WM_QUIT, 0, 0);
    for (int i = 0; i < 3; ++i)
        DicomSendRequest::Post(thread, CDicomStore::kStoreFiles, 1, pictures());
    // Unlike the study's pictures, these are files made just for the request, so dropping the
    // request has to delete them as well as free its memory.
    const std::vector<std::wstring> untaken = dicomMadeObjects(pictures());
    ASSERT_EQ(2u, untaken.size());
    DicomSendRequest::Post(thread, CDicomStore::kStoreFiles, 1, untaken);
    finish();
    const std::vector<std::wstring> unposted = dicomMadeObjects(pictures());
    // The thread has ended, so the post must fail, and the objects of a refused request must be
    // removed just like those of one never handled.
    EXPECT_FALSE(DicomSendRequest::Post(thread, CDicomStore::kStoreFiles, 1, unposted));
    EXPECT_EQ(nullptr, CDicomStore::GetActiveInterface());
    EXPECT_FALSE(dicomAnyExists(untaken)) << "the objects made for work never taken go with it";
    EXPECT_FALSE(dicomAnyExists(unposted));
    EXPECT_EQ(0u, keptCount());
}

TEST_F(StoreServiceTest, MadeObjectsWaitingForTheirPeerOutliveTheProgramAndGoOnceSent)
{
    setPeer(L"Store", L"STORESCP", dicomFreePort());
    const std::vector<std::wstring> made = dicomMadeObjects(pictures());
    ASSERT_EQ(2u, made.size());
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, made));
    finish();

    std::vector<CEntity> items;
    queueFile("dcm_storage_queue.xml").GetChildElements(items);
    ASSERT_EQ(2u, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The file name stays while the folder changes: the queue must point at the kept copy,
        // since the path it was posted with does not survive the program.
        const std::filesystem::path object(items[i].GetAttribute(L"object"));
        EXPECT_EQ(keptFolder(), object.parent_path());
        EXPECT_EQ(std::filesystem::path(made[i]).filename(), object.filename());
        EXPECT_TRUE(std::filesystem::is_regular_file(object));
    }
    // The program ends, and its temporary folder with it; at the next start
    // the peer is up.
    std::filesystem::remove_all(DicomTempFolder::Objects());
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    // Same section and title with a new port. The items were queued while the old port was set, so
    // they must be sent to the peer as it is configured now.
    setPeer(L"Store", L"STORESCP", server->port());
    store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    // No files are posted this time; the service has to find its work in the queue file the first
    // one left behind.
    ASSERT_TRUE(platform::postThreadMessage(store->m_nThreadID, CDicomStore::kProcessQueue, 0, 0));
    finish();

    ASSERT_EQ(2u, receivedCount());
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "received")) {
        const std::string dump = dicomDump(entry.path(), scratch.path() / "dump.txt");
        // The plain pictures go out as secondary captures, so this class shows that the made
        // objects themselves were sent and not the pictures again.
        EXPECT_NE(std::string::npos, dump.find("(0008,0016) UI =UltrasoundImageStorage")) << dump;
        EXPECT_NE(std::string::npos, dump.find("(0020,000d) UI [1.2.826.0.1.3680043.2.99.7]")) << dump;
    }
    std::vector<CEntity> left;
    queueFile("dcm_storage_queue.xml").GetChildElements(left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(0u, keptCount());
}

TEST_F(StoreServiceTest, OnlyMadeObjectsAQueueFileNamesAreKept)
{
    std::filesystem::create_directories(scratch.path() / "second");
    DicomTool second(QStringList{"storescp", "-aet", "SECOND", "-od",
                                 QString::fromStdString((scratch.path() / "second").string())});
    ASSERT_TRUE(second.ready());
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Store", L"MaxAttempts", 1);
    setPeer(L"Store", L"STORESCP", dicomFreePort());
    setPeer(L"Device1", L"SECOND", second.port());
    std::vector<AEInfo> devices;
    CDcmDeviceManager::GetValidAE(devices, AE_STORAGE);
    // The own peer comes first and Device1 second; the requests below rely on that order when they
    // pick devices[0] and devices[1].
    ASSERT_EQ(2u, devices.size());

    // Sent once to another device only: nothing queued them.
    const std::vector<std::wstring> sentOnce = dicomMadeObjects(pictures());
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, sentOnce,
                                       std::vector<AEInfo>{devices[1]}));
    // Queued for the own peer, which stays down until they are given up.
    const std::vector<std::wstring> givenUp = dicomMadeObjects(pictures());
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, givenUp,
                                       std::vector<AEInfo>{devices[0]}));
    finish();

    EXPECT_EQ(2u, dicomFileCount(scratch.path() / "second"));
    // They reached their device and no list names them, so nothing may be left at the paths they
    // were made at.
    EXPECT_FALSE(dicomAnyExists(sentOnce));
    // Given up, they stay kept: the failed list still names them, for the
    // operator to see and delete.
    std::vector<CEntity> failed;
    queueFile("dcm_storage_failed.xml").GetChildElements(failed);
    ASSERT_EQ(2u, failed.size());
    EXPECT_EQ(2u, keptCount());
    for (CEntity& entry : failed) {
        const std::wstring object = entry.GetAttribute(L"object", L"");
        EXPECT_TRUE(std::filesystem::exists(platform::toPath(object))) << platform::toUtf8(object);
    }
}

TEST_F(StoreServiceTest, NoPeerMeansNoService)
{
    // No peer is set here. Create then returns null, which is why the other tests check its result
    // before they read m_nThreadID.
    EXPECT_EQ(0, CDicomStore::IsEnabled());
    EXPECT_EQ(nullptr, CDicomStore::Create());
}

TEST_F(StoreServiceTest, ARequestGoesToItsChosenDevicesOrElseToTheDefaultOnes)
{
    auto own = startServer();
    std::filesystem::create_directories(scratch.path() / "second");
    DicomTool second(QStringList{"storescp", "-aet", "SECOND", "-od",
                                 QString::fromStdString((scratch.path() / "second").string())});
    ASSERT_TRUE(own->ready());
    ASSERT_TRUE(second.ready());
    setPeer(L"Store", L"STORESCP", own->port());
    setPeer(L"Device1", L"PRINTER", dicomFreePort());
    // The type alone keeps this device out of the storage list, so Device2 moves up to index 1
    // there.
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Device1", L"Type", AE_PRINT);
    setPeer(L"Device2", L"SECOND", second.port());
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Device2", L"Name", L"Archive two");

    std::vector<AEInfo> devices;
    CDcmDeviceManager::GetValidAE(devices, AE_STORAGE);
    ASSERT_EQ(2u, devices.size()) << "the print device is left out";
    EXPECT_EQ(L"STORESCP", devices[0].m_name);
    EXPECT_EQ(1, devices[0].m_default);
    EXPECT_EQ(L"Archive two", devices[1].m_name);
    EXPECT_EQ(0, devices[1].m_default);
    EXPECT_EQ("PORTRAIT", devices[1].m_filmOrientation);

    const auto count = [this](const char* folder) { return dicomFileCount(scratch.path() / folder); };
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, pictures(),
                                       std::vector<AEInfo>{devices[1]}));
    finish();
    EXPECT_EQ(0u, receivedCount());
    EXPECT_EQ(2u, count("second"));

    // With no list the default devices receive it: now both.
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Device2", L"Default", 1);
    // A new service is created after the setting changed, so the test does not depend on a running
    // one noticing it.
    store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, pictures()));
    finish();
    EXPECT_EQ(2u, receivedCount());
    // The folder is not emptied in between: two files from the first request and two from this one
    // make 4, while the own peer has just the 2 of this request.
    EXPECT_EQ(4u, count("second"));
}
