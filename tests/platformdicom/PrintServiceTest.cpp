#include "DicomToolFixture.h"

#include "foundation/CEntity.h"
#include "platform/ThreadMessage.h"
#include "dicom/CDicomPrint.h"
#include "dicom/DicomSendRequest.h"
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
        ASSERT_TRUE(picture.save(QString::fromStdString(this->picture().string())));
    }
    void TearDown() override
    {
        CDicomPrint::Destroy();
        kvzPath::setPath(kvzPath::PatientInfo, L"");
        DicomServiceTest::TearDown();
    }

    std::filesystem::path picture() const { return scratch.path() / "patients" / "P1" / "study1" / "09-08-05.png"; }

    std::unique_ptr<DicomTool> startPrinter()
    {
        const int port = dicomFreePort();
        const auto config = scratch.path() / "print.cfg";
        std::ofstream(config) << "[[GENERAL]]\n[PRINT]\nDirectory = " << (scratch.path() / "spool").string()
                              << "\n[DATABASE]\nDirectory = " << (scratch.path() / "database").string()
                              << "\n[[COMMUNICATION]]\n[PRINTSCP]\nAetitle = PRINTSCP\nHostname = localhost\nPort = "
                              << port
                              << "\nType = LOCALPRINTER\nDisplayFormat = 1,1\nFilmSizeID = 8INX10IN\n"
                                 "MediumType = PAPER\nMaxPDU = 32768\nImplicitOnly = false\nSupports12Bit = false\n";
        return std::make_unique<DicomTool>(
            port, QStringList{"dcmprscp", "-c", QString::fromStdString(config.string()), "-p", "PRINTSCP"});
    }

    std::size_t printedObjects() const
    {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "database"))
            count += entry.is_regular_file() && entry.path().filename() != "index.dat" ? 1 : 0;
        return count;
    }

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
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0));
    CDicomPrint::Destroy();

    EXPECT_GT(printedObjects(), 0u);
    EXPECT_TRUE(queued().empty());
}

TEST_F(PrintServiceTest, APictureThatDidNotPrintStaysQueuedWithItsAttempts)
{
    setPeer(L"Print", L"PRINTSCP", dicomFreePort());
    CDicomPrint* print = CDicomPrint::Create();
    ASSERT_NE(nullptr, print);
    ASSERT_TRUE(DicomSendRequest::Post(print->m_nThreadID, CDicomPrint::kQueueFiles, 0, {picture().wstring()}));
    // Queued only: nothing is tried before the print message.
    ASSERT_TRUE(platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0));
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
    EXPECT_EQ(14u, attempts[0].GetAttribute(L"lastprintattempt").size());
}
