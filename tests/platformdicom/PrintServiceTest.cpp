/*
 * Tests the print service against a dcmprscp that runs with its own configuration, spool and
 * database folders. Files are posted as messages to the service's thread, which queues or prints
 * them; the tests then destroy the service and look at the objects in the printer's database and
 * at the queue's XML file. Destroy comes before those checks in each test, because they rely on
 * the posted work being finished. A free port with nobody listening stands in for a printer that
 * is switched off.
 */
#include "DicomToolFixture.h"

#include "foundation/CEntity.h"
#include "platform/ThreadMessage.h"
#include "dicom/CDcmDeviceManager.h"
#include "dicom/CDicomPrint.h"
#include "dicom/DicomSendRequest.h"
#include "dicom/DicomTempFolder.h"
#include "sysutil/kvzPath.h"

#include <QImage>

namespace {

// dcmprscp with a configuration of its own; what it prints lands as stored
// print and hardcopy objects in its database folder.
class PrintServiceTest : public DicomServiceTest {
protected:
    void SetUp() override
    {
        DicomServiceTest::SetUp();
        for (const char* folder : {"patients/P1/study1", "spool", "database"})
            std::filesystem::create_directories(scratch.path() / folder);
        kvzPath::setPath(kvzPath::PatientInfo, scratch.wide(L"/patients/"));
        QImage picture(40, 30, QImage::Format_RGB888);
        picture.fill(QColor(90, 90, 90));
        // The local image hides the method of the same name, hence this->.
        ASSERT_TRUE(picture.save(QString::fromStdString(this->picture().string())));
    }
    void TearDown() override
    {
        // The tests destroy the service themselves, so this call mostly finds none left; it serves
        // a test that stopped early at an ASSERT.
        CDicomPrint::Destroy();
        kvzPath::setPath(kvzPath::PatientInfo, L"");
        DicomServiceTest::TearDown();
    }

    std::filesystem::path picture() const { return scratch.path() / "patients" / "P1" / "study1" / "09-08-05.png"; }

    // The printer runs for as long as the caller holds the result. The configuration is written
    // before the process starts, and the same port goes into both. Callers check ready() before
    // they print.
    std::unique_ptr<DicomTool> startPrinter()
    {
        const int port = dicomFreePort();
        const auto config = scratch.path() / "print.cfg";
        writePrintPeerConfig(config, port, scratch.path() / "spool", scratch.path() / "database");
        return std::make_unique<DicomTool>(
            port, QStringList{"dcmprscp", "-c", QString::fromStdString(config.string()), "-p", "PRINTSCP"});
    }

    std::size_t printedObjects() const
    {
        std::size_t count = 0;
        // Leaves out index.dat, the database's own index, which would otherwise count as a printed
        // object.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "database"))
            count += entry.is_regular_file() && entry.path().filename() != "index.dat" ? 1 : 0;
        return count;
    }

    // Reads the queue from disk, not from the service, so it shows what a later start would find.
    std::vector<CEntity> queued() const
    {
        CEntity queue;
        queue.Load((scratch.path() / "patients" / "dcm_print_queue.xml").wstring().c_str(), 0);
        std::vector<CEntity> items;
        queue.GetRoot().GetChildElements(items);
        return items;
    }
};

} // namespace

TEST_F(PrintServiceTest, QueuedPicturesPrintOnThePrintMessage)
{
    auto printer = startPrinter();
    ASSERT_TRUE(printer->ready());
    setPeer(L"Print", L"PRINTSCP", printer->port());
    EXPECT_EQ(1, CDicomPrint::IsEnabled());
    CDicomPrint* print = CDicomPrint::Create();
    ASSERT_NE(nullptr, print);
    EXPECT_EQ(print, CDicomPrint::GetActiveInterface());
    ASSERT_TRUE(DicomSendRequest::Post(print->m_nThreadID, CDicomPrint::kQueueFiles, 0, {picture().wstring()}));
    // Messages are handled in the order they were posted, so the picture is in the queue when this
    // one asks for printing.
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0));
    CDicomPrint::Destroy();

    EXPECT_GT(printedObjects(), 0u);
    EXPECT_TRUE(queued().empty());
}

TEST_F(PrintServiceTest, APictureThatDidNotPrintStaysQueuedWithItsAttempts)
{
    // Nothing listens on this port, so each attempt to print fails.
    setPeer(L"Print", L"PRINTSCP", dicomFreePort());
    CDicomPrint* print = CDicomPrint::Create();
    ASSERT_NE(nullptr, print);
    ASSERT_TRUE(DicomSendRequest::Post(print->m_nThreadID, CDicomPrint::kQueueFiles, 0, {picture().wstring()}));
    // Queued only: nothing is tried before the print message.
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0));
    // The second message tries the queue again. With the print message before it that makes the
    // two attempts expected below, both counted in one entry for this printer.
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kProcessQueue, 0, 0));
    CDicomPrint::Destroy();

    const auto items = queued();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(picture().wstring(), items[0].GetAttribute(L"object"));
    std::vector<CEntity> attempts;
    items[0].GetChildElements(attempts);
    ASSERT_EQ(1u, attempts.size());
    EXPECT_EQ(L"PRINTSCP", attempts[0].GetAttribute(L"scp"));
    EXPECT_EQ(L"2", attempts[0].GetAttribute(L"printattempts"));
    // The moment differs from run to run, so only the length of the text is checked.
    EXPECT_EQ(14u, attempts[0].GetAttribute(L"lastprintattempt").size());
}

TEST_F(PrintServiceTest, AChosenDevicePrintsFilmsOfItsOwnParameters)
{
    auto printer = startPrinter();
    ASSERT_TRUE(printer->ready());
    // The own printer is given a dead port, so films in the database can only have come through
    // Device1.
    setPeer(L"Print", L"OWNPRINTER", dicomFreePort());
    setPeer(L"Device1", L"PRINTSCP", printer->port());
    const wchar_t* device = L"Settings\\DICOM\\Device1";
    sysutil::WriteProfileInt(device, L"Type", AE_PRINT);
    // One column and two rows make two places a film, which the dump shows later as STANDARD\1,2.
    sysutil::WriteProfileInt(device, L"DisplayColumns", 1);
    sysutil::WriteProfileInt(device, L"DisplayRows", 2);
    sysutil::WriteProfileStringW(device, L"MediumType", L"PAPER");
    std::vector<AEInfo> devices;
    CDcmDeviceManager::GetValidAE(devices, AE_PRINT);
    ASSERT_EQ(2u, devices.size());
    // The own printer comes first in the list and the device second. PAPER was written for the
    // device alone and must not show up in the first entry.
    EXPECT_EQ("PAPER", devices[1].m_mediumType);
    EXPECT_EQ("8INX10IN", devices[1].m_filmSize) << "a value the section leaves out keeps its default";
    EXPECT_EQ("BLUE FILM", devices[0].m_mediumType);

    // The unreadable one is left out of its film; its film-mate still prints.
    std::vector<std::wstring> pictures;
    for (const char* name : {"a.png", "broken.png", "b.png", "c.png"}) {
        const auto file = picture().parent_path() / name;
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the file is queued.
        if (std::string(name) == "broken.png")
            std::ofstream(file) << "no picture";
        else
            std::filesystem::copy_file(picture(), file);
        pictures.push_back(file.wstring());
    }
    CDicomPrint* print = CDicomPrint::Create();
    ASSERT_NE(nullptr, print);
    // Only the device goes along with the files, so the own printer is not asked to print them.
    ASSERT_TRUE(DicomSendRequest::Post(print->m_nThreadID, CDicomPrint::kQueueFiles, 0, pictures,
                                       std::vector<AEInfo>{devices[1]}));
    CDicomPrint::Destroy();

    // Two places a film: four pictures make two films, of three images.
    const auto films = printPeerObjects(scratch.path() / "database", "SP");
    // The first film has places for a.png and broken.png, the second for b.png and c.png. Without
    // the broken one, three images remain on two films.
    ASSERT_EQ(2u, films.size());
    EXPECT_EQ(3u, printPeerObjects(scratch.path() / "database", "HG").size());
    const std::string dump = dicomDump(films[0], scratch.path() / "dump.txt");
    EXPECT_NE(std::string::npos, dump.find("[STANDARD\\1,2]")) << dump;
    EXPECT_NE(std::string::npos, dump.find("[BILINEAR]")) << dump;
    EXPECT_TRUE(queued().empty()) << "only our own printer keeps a queue";
}

TEST_F(PrintServiceTest, MadeObjectsWaitingForTheOwnPrinterOutliveTheProgramAndGoOncePrinted)
{
    setPeer(L"Print", L"PRINTSCP", dicomFreePort());
    const std::vector<std::wstring> made = dicomMadeObjects({picture().wstring()});
    ASSERT_EQ(1u, made.size());
    CDicomPrint* print = CDicomPrint::Create();
    ASSERT_NE(nullptr, print);
    ASSERT_TRUE(DicomSendRequest::Post(print->m_nThreadID, CDicomPrint::kQueueFiles, 0, made));
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0));
    CDicomPrint::Destroy();
    const std::filesystem::path kept = scratch.path() / "patients" / ".~DicomObjects";
    auto items = queued();
    ASSERT_EQ(1u, items.size());
    // The queue entry keeps the file name but points into the kept folder, not to where the object
    // was made. That is what lets it outlast the temporary folder.
    EXPECT_EQ((kept / std::filesystem::path(made[0]).filename()).wstring(), items[0].GetAttribute(L"object"));
    EXPECT_EQ(1u, dicomFileCount(kept));

    // The next start, with the temporary folder gone and the printer up.
    std::filesystem::remove_all(DicomTempFolder::Objects());
    auto printer = startPrinter();
    ASSERT_TRUE(printer->ready());
    // The new printer has another port, so the setting is written again before the service starts.
    setPeer(L"Print", L"PRINTSCP", printer->port());
    print = CDicomPrint::Create();
    ASSERT_NE(nullptr, print);
    // No file is posted after this start, so what prints can only come from the queue saved
    // earlier.
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0));
    CDicomPrint::Destroy();
    EXPECT_EQ(1u, printPeerObjects(scratch.path() / "database", "HG").size());
    EXPECT_TRUE(queued().empty());
    // Once printed, the kept copy has to go along with its queue entry, or the folder would grow
    // with each object that had to wait.
    EXPECT_EQ(0u, dicomFileCount(kept));
}
