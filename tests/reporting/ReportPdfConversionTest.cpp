#include "ReportOutputRig.h"

#include "Reporting/CReportWnd.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Stored reports converted without a viewer: the report's own PDF lands
// on the data volume and is moved beside the report. The screen has a
// study of its own open (the rig's study folder) with an open report.
class ReportPdfConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        out.rig.writeTemplate("abd.rpt.xml", reportXml("Abd", "master template", 1, 3));
        out.rig.writeTemplate("vas.rpt.xml", reportXml("Vas", "master template", 2, 4));
        out.rig.create();
        out.rig.overlay.SetCurAppID(4);
        ASSERT_EQ(out.rig.overlay.OpenReport(4, 0, 1, 1), 1);
        shownReport = out.rig.overlay.GetCurrentReport();
        shownStudy = out.rig.overlay.GetStudyPath().str();
        shownApp = out.rig.overlay.GetCurAppID();
        other = out.root / "patient" / "exam";
        std::filesystem::create_directories(other);
        std::ofstream(out.root / "patient" / "patient.xml")
            << "<patient><Name>Quarm Elvid</Name><MasterID>MX4471</MasterID>"
               "<DOB>1961-03-04</DOB><Sex>F</Sex></patient>";
    }
    void expectScreenAsBefore() const
    {
        EXPECT_EQ(out.rig.overlay.GetCurrentReport(), shownReport);
        EXPECT_EQ(out.rig.overlay.GetCurAppID(), shownApp);
        EXPECT_EQ(out.rig.overlay.GetStudyPath().str(), shownStudy);
        EXPECT_EQ(out.rig.overlay.GetPatientEntity().GetValueString(L"Name", L""), L"");
    }
    std::wstring convert(const std::filesystem::path& report, int blank = 0, int saveBack = 0)
    {
        return out.rig.overlay.GeneratePDF(CString(report.wstring()), blank, saveBack).str();
    }
    void writeOther(const std::string& file, const std::string& text) const
    {
        std::ofstream(other / file) << text;
    }

    ReportOutputRig out;
    CReportWnd* shownReport = nullptr;
    std::wstring shownStudy;
    int shownApp = -1;
    std::filesystem::path other;
};

} // namespace

TEST_F(ReportPdfConversion, AReportFileBecomesItsLowerCasePdfBesideIt)
{
    writeOther("Abdomen.rpt.xml", ReportOutputRig::taggedReport("Abdomen"));
    writeOther("abdomen.pdf", "an older PDF");
    EXPECT_EQ(convert(other / "Abdomen.rpt.xml"), (other / "abdomen.pdf").wstring());
    const std::string text = kvztest::pdfText(other / "abdomen.pdf");
    EXPECT_NE(text.find("Liver normal"), std::string::npos) << text;
    EXPECT_NE(text.find("Quarm Elvid"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(out.fixedPdf()));
    EXPECT_EQ(out.sleptFor(5000), 1U);
    expectScreenAsBefore();
}

TEST_F(ReportPdfConversion, AWorksheetInStudyXmlIsNamedAfterTheStudysApplication)
{
    struct Case {
        const char* selected;
        const char* pdf;
    };
    for (const Case& each : {Case{"<selected_application>Vascular</selected_application>", "vascular.pdf"},
                             Case{"", "general.pdf"}}) {
        const std::string report = ReportOutputRig::taggedReport("Sheet");
        writeOther("study.xml", report.substr(0, report.size() - 9) + each.selected + "</Report>");
        EXPECT_EQ(convert(other / "study.xml"), (other / each.pdf).wstring()) << each.pdf;
        EXPECT_TRUE(std::filesystem::is_regular_file(other / each.pdf)) << each.pdf;
    }
    expectScreenAsBefore();
}

TEST_F(ReportPdfConversion, BlankingKeepsThePatientOffThePdfAndOnTheReport)
{
    writeOther("Abdomen.rpt.xml", ReportOutputRig::taggedReport("Abdomen"));
    EXPECT_EQ(convert(other / "Abdomen.rpt.xml", 1, 1), (other / "abdomen.pdf").wstring());
    const std::string text = kvztest::pdfText(other / "abdomen.pdf");
    EXPECT_NE(text.find("Liver normal"), std::string::npos) << text;
    for (const char* data : {"Quarm", "MX4471", "1961", "F\n"})
        EXPECT_EQ(text.find(data), std::string::npos) << data << " in " << text;

    // Written back with the tags filled again.
    std::ifstream saved(other / "Abdomen.rpt.xml");
    const std::string stored((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("Quarm Elvid"), std::string::npos) << stored;
    EXPECT_NE(stored.find("MX4471"), std::string::npos) << stored;
    expectScreenAsBefore();
}

TEST_F(ReportPdfConversion, BlankingAlsoKeepsThePatientOutOfTheHeader)
{
    const auto control = [](int id, const char* type, const char* tag, int top) {
        return "<Control id=\"" + std::to_string(id) + "\" type=\"" + type + "\" tag=\"" + tag +
               "\" caption=\"\" rLeft=\"10\" rTop=\"" + std::to_string(top) +
               "\" rWidth=\"290\" rHeight=\"20\" printSetting=\"visible\"/>";
    };
    const std::string header = "<Header>" + control(1, "1", "[Name]", 0) + control(2, "0", "[MasterID]", 30) +
                               "</Header>";
    std::string report = reportXml("Abdomen", "report", 1, 3,
                                   "<Page type=\"0\"><Control id=\"5\" type=\"1\" caption=\"Liver normal\" "
                                   "rLeft=\"10\" rTop=\"130\" rWidth=\"290\" rHeight=\"20\" "
                                   "printSetting=\"visible\"/></Page>");
    report.replace(report.find("<Header/>"), 9, header);
    writeOther("Abdomen.rpt.xml", report);

    ASSERT_EQ(convert(other / "Abdomen.rpt.xml"), (other / "abdomen.pdf").wstring());
    std::string text = kvztest::pdfText(other / "abdomen.pdf");
    for (const char* data : {"Quarm Elvid", "MX4471", "Liver normal"})
        EXPECT_NE(text.find(data), std::string::npos) << data << " not in " << text;

    ASSERT_EQ(convert(other / "Abdomen.rpt.xml", 1, 1), (other / "abdomen.pdf").wstring());
    text = kvztest::pdfText(other / "abdomen.pdf");
    EXPECT_NE(text.find("Liver normal"), std::string::npos) << text;
    for (const char* data : {"Quarm", "MX4471"})
        EXPECT_EQ(text.find(data), std::string::npos) << data << " in " << text;
    std::ifstream saved(other / "Abdomen.rpt.xml");
    const std::string stored((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("Quarm Elvid"), std::string::npos) << stored;
    EXPECT_NE(stored.find("MX4471"), std::string::npos) << stored;
    expectScreenAsBefore();
}

TEST_F(ReportPdfConversion, TheReportsFetusBecomesCurrent)
{
    out.rig.collection.SetFetusCount(3);
    out.rig.collection.SetCurrentFetus(0);
    writeOther("Abdomen.rpt.xml", ReportOutputRig::taggedReport("Abdomen", " fetus=\"2\""));
    EXPECT_FALSE(convert(other / "Abdomen.rpt.xml").empty());
    EXPECT_EQ(out.rig.collection.GetCurrentFetus(), 2);
}

TEST_F(ReportPdfConversion, EveryFailureGivesNothingAndLeavesTheScreenAsItWas)
{
    // No report at all.
    EXPECT_EQ(convert(other / "Missing.rpt.xml"), L"");
    expectScreenAsBefore();

    // The target name is held by a folder that cannot be replaced: the
    // retries and the copy fail, and no path is claimed.
    writeOther("Abdomen.rpt.xml", ReportOutputRig::taggedReport("Abdomen"));
    std::filesystem::create_directories(other / "abdomen.pdf" / "held");
    EXPECT_EQ(convert(other / "Abdomen.rpt.xml"), L"");
    EXPECT_EQ(out.sleptFor(10), 1000U);
    expectScreenAsBefore();
    std::filesystem::remove_all(other / "abdomen.pdf");

    // The PDF printer writes nothing.
    out.printers->addPrinter(L"PDF995", L"");
    EXPECT_EQ(convert(other / "Abdomen.rpt.xml"), L"");
    expectScreenAsBefore();
}

TEST_F(ReportPdfConversion, ALinkPlantedAtTheFixedFileIsNeverFollowed)
{
    writeOther("Abdomen.rpt.xml", ReportOutputRig::taggedReport("Abdomen"));
    const std::filesystem::path secret = out.root / "secret.txt";
    std::ofstream(secret) << "not a report";
    // A link planted before the run is removed; one planted while the
    // conversion waits for the PDF yields nothing.
    std::filesystem::create_symlink(secret, out.fixedPdf());
    out.onSleep = [&](unsigned ms) {
        if (ms != 5000)
            return;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out.fixedPdf())));
        std::filesystem::remove(out.fixedPdf());
        std::filesystem::create_symlink(secret, out.fixedPdf());
    };
    EXPECT_EQ(convert(other / "Abdomen.rpt.xml"), L"");
    EXPECT_FALSE(std::filesystem::exists(other / "abdomen.pdf"));
    EXPECT_EQ(readFileBytes(secret), "not a report");
    expectScreenAsBefore();
}

TEST_F(ReportPdfConversion, PrintDefaultPrintsTheStoredReportWithItsImagesAndRestoresTheLayout)
{
    writeOther("Abdomen.rpt.xml", ReportOutputRig::taggedReport("Abdomen"));
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((other / "image1.png").string())));
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Print Format", 2);
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Graph NewPage", 0);

    EXPECT_EQ(out.rig.overlay.PrintDefault((other / "Abdomen.rpt.xml").wstring().c_str()), 1);
    const std::filesystem::path ward = out.root / "ward.pdf";
    EXPECT_NE(kvztest::pdfText(ward).find("Liver normal"), std::string::npos);
    EXPECT_NE(kvztest::pdfImages(ward).find("image"), std::string::npos) << kvztest::pdfImages(ward);
    EXPECT_EQ(kvztest::pdfInfoNumber(ward, "Pages"), 2) << "images on a page of their own";
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Reporting", L"Print Format", -1), 2);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Reporting", L"Graph NewPage", -1), 0);
    EXPECT_EQ(out.sleptFor(2000), 1U);

    std::filesystem::remove(ward);
    EXPECT_EQ(out.rig.overlay.PrintDefault((other / "Missing.rpt.xml").wstring().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(ward));
}

TEST(ReportFileSize, AMissingFileHasNoSize)
{
    ScratchFolder scratch;
    EXPECT_EQ(CReportOverlay::GetFileSize(scratch.file("none.pdf").c_str()), 0xFFFFFFFFUL);
    EXPECT_EQ(CReportOverlay::GetFileSize(scratch.write("five.pdf", "12345").c_str()), 5UL);
    EXPECT_EQ(CReportOverlay::GetFileSize(scratch.write("empty.pdf", "").c_str()), 0UL);
}
