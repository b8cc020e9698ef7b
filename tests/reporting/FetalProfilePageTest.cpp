#include "PdfTools.h"
#include "ReportExamScreen.h"
#include "ReportFileRig.h"
#include "ReportRig.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageOBFetal1Wnd.h"
#include "foundation/kvzXMLFile.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/GuiMessagePump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A report whose first page is the fetal profile page, printed to "PDF995".
class FetalProfilePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path());
        printers->addPrinter(L"PDF995", pdf.wstring());
        platform::SetPrinters(printers);
        screen.folder = CString(scratch.path().wstring());
        window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        report.CreateReport(L"Exam", kReportDocument, 3, 1, &window);
        page = dynamic_cast<CReportPageOBFetal1Wnd*>(report.AddPage(CReportPageOBFetal1Wnd::kPageType));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        platform::SetPrinters(nullptr);
        platform::ProfileStore::setFolder({});
    }
    void text(int id, int left, int top, const wchar_t* tag, const wchar_t* caption)
    {
        page->AddStatic(id, CRect(left, top, left + 150, top + 20), caption, tag, L"", 0, 0, 0, 0, kPrintVisible);
    }
    // A score box with the choices, the chosen one selected (none for -1).
    CCustomCombo* score(int id, int top, int chosen)
    {
        CCustomCombo* box =
            page->AddCombo(id, CRect(600, top, 750, top + 20), L"[BIO_PROFILE]", L"", 0, 0, 1, 0, kPrintVisible);
        for (const wchar_t* choice : {L"0", L"2 (normal)", L"abnormal", L"2"})
            box->AddString(choice);
        box->SetCurSel(chosen);
        return box;
    }
    CString total() const { return CReportWnd::GetControlText(*page->GetControlByID(99)); }
    std::string xpath(const std::string& query)
    {
        kvzXMLFile output;
        EXPECT_TRUE(output.newDocument(L"fetal_info", false));
        kvzXMLNode root = output.getRootElement();
        page->GenerateXMLOutput(root);
        const auto path = scratch.path() / "fetal.xml";
        EXPECT_TRUE(output.save(path.wstring().c_str()));
        return ReportFileRig::xpath(path, query);
    }
    std::string printed()
    {
        EXPECT_TRUE(report.PrintToPDF());
        return kvztest::pdfText(pdf);
    }

    GuiMessagePump pump;
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "pdf995.pdf";
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
    ReportExamScreen screen;
    CWnd window;
    CReportWnd report{kRigColours, &screen};
    CReportPageOBFetal1Wnd* page = nullptr;
};

TEST_F(FetalProfilePage, TheTotalCountsTheLeadingNumbersOfTheAnsweredScores)
{
    text(99, 600, 300, L"[BIO_PROFILE_VALUE]", L"");
    struct Case {
        std::vector<int> chosen;
        const wchar_t* total;
    };
    // Choices: 0 "0", 1 "2 (normal)", 2 "abnormal", 3 "2".
    const Case cases[] = {{{3, 3, 0}, L"4 / 6"}, {{-1, -1}, L""}, {{1, -1}, L"2 / 2"}, {{2, 3}, L"2 / 4"}};
    for (const Case& c : cases) {
        for (int i = 0; i < page->GetControlCount(); ++i)
            if (page->GetControl(i)->tag.str() == L"[BIO_PROFILE]")
                page->DeleteControl(page->GetControl(i--)->id);
        CCustomCombo* last = nullptr;
        for (std::size_t i = 0; i < c.chosen.size(); ++i)
            last = score(10 + static_cast<int>(i), 10 + 30 * static_cast<int>(i), c.chosen[i]);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(last->GetDlgCtrlID(), CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(last->GetSafeHwnd()));
        EXPECT_EQ(total().str(), c.total) << c.chosen.size();
    }
}

TEST_F(FetalProfilePage, OutputHoldsOnlyRowsWithValuesLeftBeforeRight)
{
    text(1, 10, 10, L"[FETAL_ABD_TITLE]", L"Abdomen");
    text(2, 400, 10, L"[BIO_PROFILE_TITLE]", L"Profile");
    text(3, 600, 10, L"[BIO_PROFILE_TITLE2]", L"Score");
    text(4, 10, 40, L"[FETAL_ABD_TEXT]", L"Stomach");
    text(5, 200, 40, L"[FETAL_ABD]", L"seen");
    text(6, 400, 40, L"[BIO_PROFILE_TEXT]", L"Breathing");
    score(7, 40, 3);
    text(8, 10, 70, L"[FETAL_ABD_TEXT]", L"Kidneys");
    text(9, 200, 70, L"[FETAL_ABD]", L"");
    text(10, 400, 70, L"[BIO_PROFILE_TEXT]", L"Tone");
    score(11, 70, -1);
    text(12, 10, 100, L"[FETAL_ABD_TEXT]", L"Bladder");
    text(13, 200, 100, L"[FETAL_ABD]", L"filled");
    EXPECT_EQ(xpath("count(/fetal_info/*)"), "3");
    EXPECT_EQ(xpath("count(/fetal_info/*[count(*) = 4 and *[1][self::title1] and *[2][self::title2] and "
                    "*[3][self::col1] and *[4][self::col2]])"),
              "3");
    EXPECT_EQ(xpath("name(/fetal_info/*[3])"), "fetal_item_right");
    EXPECT_EQ(xpath("string(/fetal_info/fetal_item_left[2]/col1)"), "Bladder");
    EXPECT_EQ(xpath("string(/fetal_info/fetal_item_left[1]/title1)"), "Abdomen");
    EXPECT_EQ(xpath("string(/fetal_info/fetal_item_left[1]/title2)"), "");
    EXPECT_EQ(xpath("concat(/fetal_info/fetal_item_right/title1, '|', /fetal_info/fetal_item_right/title2, '|', "
                    "/fetal_info/fetal_item_right/col1, '|', /fetal_info/fetal_item_right/col2)"),
              "Profile|Score|Breathing|2");
}

TEST_F(FetalProfilePage, PrintsOnlyTheSidesThatHaveValues)
{
    text(1, 10, 10, L"[FETAL_ABD_TITLE]", L"Abdomen");
    text(2, 400, 10, L"[BIO_PROFILE_TITLE]", L"Profile");
    text(4, 10, 40, L"[FETAL_ABD_TEXT]", L"Stomach");
    text(5, 200, 40, L"[FETAL_ABD]", L"");
    text(6, 400, 40, L"[BIO_PROFILE_TEXT]", L"Breathing");
    std::string all = printed();
    EXPECT_EQ(all.find("Abdomen"), std::string::npos) << all;
    EXPECT_EQ(all.find("Profile"), std::string::npos);
    EXPECT_EQ(all.find("Breathing"), std::string::npos) << "a right label without a value";

    page->GetControlByID(5)->wnd->SetWindowText(L"seen");
    static_cast<CCustomStatic*>(page->GetControlByID(5)->wnd)->SetText(L"seen");
    all = printed();
    EXPECT_NE(all.find("Abdomen"), std::string::npos) << all;
    EXPECT_NE(all.find("Stomach"), std::string::npos);
    EXPECT_NE(all.find("seen"), std::string::npos);
    EXPECT_EQ(all.find("Profile"), std::string::npos);
    EXPECT_EQ(all.find("Breathing"), std::string::npos);
}

} // namespace
