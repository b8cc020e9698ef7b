/*
 * Exercises the report window as a document: page order, copying, filling tags from patient and
 * study files, locking, and the exchange of notes with the study. Most tests build an ExamReport,
 * whose exam screen points at a scratch folder, so the files the report writes land there. Data is
 * followed both ways: a text set in an edit is looked up in study.xml, and a value in the file is
 * looked up in the controls after a load or a Share. Files are read back with an outside XML tool,
 * or as raw text where the exact characters matter.
 */
#include "MeasurementControlRig.h"
#include "ReportExamScreen.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "platform/ChildOutput.h"
#include "platform/ScratchFolder.h"
#include "platform/UserLocale.h"
#include "platform/gui/CButton.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/LogLineCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A report of the exam screen's application with named pages.
struct ExamReport {
    explicit ExamReport(int pages = 0)
    {
        qtTestApp();
        screen.folder = CString(scratch.path().wstring());
        window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        report.CreateReport(L"Exam", kReportDocument, 3, 1, &window);
        for (int i = 0; i < pages; ++i)
            name(report.AddPage(0), i);
    }
    // Every page gets its static under id 1, and names() reads that id without a check, so a page
    // added by a test needs a name before names() is called. The [PAGE] tag makes the same static
    // the target of SetPageNumbers.
    static void name(CReportPageWnd* page, int i)
    {
        page->AddStatic(1, CRect(0, 0, 100, 20), (L"p" + std::to_wstring(i)).c_str(), L"[PAGE]", L"", 0, 0, 0, 0, 1);
    }
    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < report.GetPageCount(1); ++i)
            out.push_back(CReportPageWnd::GetControlText(*report.GetPage(i)->GetControlByID(1)).str());
        return out;
    }
    // The file as raw text, for what a query would decode, such as character references. A file
    // that can't be opened gives an empty string.
    std::string study() const
    {
        std::ifstream in(scratch.path() / "study.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeStudy(const std::string& text) { scratch.write("study.xml", text); }

    // The order matters: the report holds a pointer to the screen and has the window as its
    // parent, so it is declared last and destroyed first.
    ScratchFolder scratch;
    ReportExamScreen screen;
    CWnd window;
    CReportWnd report{kRigColours, &screen};
};

// The query runs in a separate program, so the result does not depend on the XML code under test.
// Trailing line feeds are cut, which lets callers compare with plain values such as "1".
std::string xpath(const std::filesystem::path& file, const std::string& query)
{
    const platform::ChildOutput out = platform::runForOutput("/usr/bin/xmllint", {"--xpath", query, file.string()},
                                                             1 << 20, std::chrono::seconds(30));
    std::string text = out.output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Message boxes answered at once, their texts kept.
struct MessageBoxes {
    MessageBoxes()
    {
        // The answerer captures this object, so the destructor has to put the previous one back
        // before the object is gone.
        previous = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            texts.push_back(request.text);
            return IDOK;
        });
    }
    ~MessageBoxes() { platform::gui::setMessageBoxAnswerer(previous); }
    platform::gui::MessageBoxAnswerer previous;
    std::vector<std::wstring> texts;
};

} // namespace

TEST(ReportDocument, PagesOpenByIndexAndMoveWithinBounds)
{
    ExamReport exam(4);
    CReportWnd& report = exam.report;
    // An index below the range opens page 0. Further down, index 5 of four pages ends on page 1,
    // not on the last page, and the page shown before is hidden.
    report.OpenReport(-3);
    EXPECT_TRUE(report.IsOpen());
    EXPECT_EQ(report.GetCurPageIndex(), 0);
    EXPECT_TRUE(report.GetPage(0)->IsWindowVisible());
    report.OpenPage(5);
    EXPECT_EQ(report.GetCurPageIndex(), 1);
    EXPECT_TRUE(report.GetPage(1)->IsWindowVisible());
    EXPECT_FALSE(report.GetPage(0)->IsWindowVisible());

    // The first page can't go up nor the last one down, so these two calls leave the order alone.
    report.MovePageUp(0);
    report.MovePageDown(3);
    EXPECT_EQ(exam.names(), (std::vector<std::wstring>{L"p0", L"p1", L"p2", L"p3"}));
    // Moving index 2 up gives p0, p2, p1, p3; moving index 0 down then gives p2, p0, p1, p3.
    report.MovePageUp(2);
    report.MovePageDown(0);
    EXPECT_EQ(exam.names(), (std::vector<std::wstring>{L"p2", L"p0", L"p1", L"p3"}));

    // This overwrites the texts that tell the pages apart, so it has to follow the checks of the
    // order.
    report.SetPageNumbers();
    EXPECT_EQ(exam.names(), (std::vector<std::wstring>{L"Page 1/4", L"Page 2/4", L"Page 3/4", L"Page 4/4"}));

    // While a template page is open no ordinary page is current: the index is -1 and page 1, open
    // until now, is hidden.
    CReportPageWnd* shown = report.AddTemplate(0);
    report.OpenTemplate(0);
    EXPECT_EQ(report.GetCurPageIndex(), -1);
    EXPECT_TRUE(shown->IsWindowVisible());
    EXPECT_FALSE(report.GetPage(1)->IsWindowVisible());
    report.CloseTemplates();
    EXPECT_FALSE(shown->IsWindowVisible());
    EXPECT_TRUE(report.CloseReport(0));
    // The second call finds the report already closed and says so by returning false.
    EXPECT_FALSE(report.CloseReport(0));
}

TEST(ReportDocument, InsertingAtTheEndsAndExamPaths)
{
    ExamReport exam(3);
    // An index past the end puts the page before the last one, not after it: with three pages, 99
    // gives p0, p1, p9, p2. Index 0 puts it in front.
    ExamReport::name(exam.report.InsertPage(0, 99), 9);
    EXPECT_EQ(exam.names(), (std::vector<std::wstring>{L"p0", L"p1", L"p9", L"p2"}));
    ExamReport::name(exam.report.InsertPage(0, 0), 8);
    EXPECT_EQ(exam.names().front(), L"p8");

    exam.report.GetPage(1)->AddEdit(2, CRect(5, 6, 100, 30), L"", L"[Name]", L"", 0, 0, 0, 0, 0, 1);
    exam.report.GetPage(1)->AddEdit(3, CRect(5, 40, 100, 60), L"", L"[MasterID]", L"", 0, 0, 0, 0, 0, 1);
    // Here the tag has other text beside it. Such a control is left out of the patient rectangles,
    // which take only a control whose whole tag is the patient field.
    exam.report.GetPage(1)->AddEdit(4, CRect(5, 70, 100, 90), L"", L"[Name] x", L"", 0, 0, 0, 0, 0, 1);
    // The rectangles are those of the open page, so before any page is opened there are none.
    EXPECT_TRUE(exam.report.GetPatientInfoRects().empty());
    exam.report.OpenPage(1);
    EXPECT_EQ(exam.report.GetPatientInfoRects(), (std::vector<CRect>{CRect(5, 6, 100, 30), CRect(5, 40, 100, 60)}));

    // The file name and the study folder above it are dropped, which leaves the patient's folder.
    // The pages are given the new path too.
    exam.report.SetExamPathFromStudyPath(L"C:\\Exams\\Patient1\\Study2\\Patient.xml");
    EXPECT_EQ(exam.report.GetExamPath(), L"C:\\Exams\\Patient1");
    EXPECT_EQ(exam.report.GetPage(2)->GetExamPath(), L"C:\\Exams\\Patient1");
    // The name patient.xml is taken out wherever it stands and in any case, so the folder
    // Jane_PATIENT.XMLx becomes Jane_x. The rest of the path keeps its capitals.
    exam.report.SetExamPathFromStudyPath(L"/data/Jane_PATIENT.XMLx/MixedCase/Study1/patient.XML");
    EXPECT_EQ(exam.report.GetExamPath(), L"/data/Jane_x/MixedCase");
}

TEST(ReportDocument, CopyingTakesTheHeaderPagesAndTemplatePages)
{
    ExamReport exam(2);
    CReportWnd& source = exam.report;
    source.SetWorksheetPath(L"/r/a.rpt.xml");
    // The window text is changed after creation, so the copy shows whether it takes the current
    // text, "Typed", or the initial one, "Clinic".
    source.AddHeaderEdit(1, CRect(0, 0, 100, 20), L"Clinic", L"[Inst]", 0, 0, 0, 1)->SetWindowText(L"Typed");
    source.AddHeaderStatic(1, CRect(0, 30, 100, 50), L"Head", L"", 120, 2, 1);
    source.AddHeaderLine(CPoint(0, 60), CPoint(800, 60), 1);
    // Marks the second of the two pages as temporary, which is why the copy ends up with a single
    // page.
    source.GetPage(1)->m_tempPage = 1;
    source.AddTemplate(0)->SetMmtTemplate(4);

    CReportWnd copy(kRigColours, &exam.screen);
    ASSERT_TRUE(copy.CreateReport(L"Copy", kReportDocument, 5, 2, &exam.window));
    // A null source is refused, and the copy stays usable for the next call.
    EXPECT_FALSE(copy.CopyReport(nullptr, 1));
    // With 0 the target keeps its own name. With 1, as for the last report below, it also takes
    // the source's identity: "Other" with application 5 becomes "Exam" with application 3.
    ASSERT_TRUE(copy.CopyReport(&source, 0));
    EXPECT_EQ(copy.GetWorksheetPath(), L"/r/a.rpt.xml");
    EXPECT_EQ(copy.GetName(), L"Copy");
    EXPECT_TRUE(copy.IsPagesLoaded());
    ASSERT_EQ(copy.GetHeaderCount(), 3);
    EXPECT_EQ(CString(copy.GetHeaderControl(0)->wnd->GetWindowText()), L"Typed");
    EXPECT_FALSE(copy.GetHeaderControl(0)->wnd->IsWindowVisible());
    EXPECT_EQ(copy.GetHeaderControl(1)->fontSize, 120);
    // A header line is added without an id of its own; it is known by this shared one.
    EXPECT_EQ(copy.GetHeaderControl(2)->id, CReportWnd::kHeaderLineId);
    // Temporary pages are not copied; template pages are.
    EXPECT_EQ(copy.GetPageCount(1), 1);
    ASSERT_EQ(copy.GetTemplateCount(), 1);
    EXPECT_EQ(copy.GetTemplate(0)->GetMmtTemplate(), 4);

    CReportWnd identity(kRigColours, &exam.screen);
    identity.CreateReport(L"Other", kReportDocument, 5, 2, &exam.window);
    identity.CopyReport(&source, 1);
    EXPECT_EQ(identity.GetName(), L"Exam");
    EXPECT_EQ(identity.GetAppID(), 3);
}

TEST(ReportDocument, PatientAndStudyValuesFillTheTags)
{
    ExamReport exam(1);
    CReportPageWnd& page = *exam.report.GetPage(0);
    page.AddStatic(2, CRect(0, 30, 200, 50), L"", L"[dob]", L"", 0, 0, 0, 0, 1);
    page.AddStatic(3, CRect(0, 60, 200, 80), L"", L"[born]", L"", 0, 0, 0, 0, 1);
    page.AddStatic(4, CRect(0, 90, 200, 110), L"", L"[city]", L"", 0, 0, 0, 0, 1);
    // Tags may stand within other text, and only the tag is replaced: this one becomes "Exam
    // Abdomen". The next has no value in the patient file, so its tag vanishes and "ID" is left.
    page.AddStatic(5, CRect(0, 120, 200, 140), L"", L"Exam [exam_type]", L"", 0, 0, 0, 0, 1);
    page.AddStatic(6, CRect(0, 150, 200, 170), L"", L"ID[ID]", L"", 0, 0, 0, 0, 1);
    page.AddStatic(7, CRect(0, 180, 200, 200), L"", L"[ga]", L"", 0, 0, 0, 0, 1);
    page.AddStatic(8, CRect(0, 210, 200, 230), L"", L"[TITLE]", L"", 0, 0, 0, 0, 1);
    // The birth date has day, month and year, so it is built from them and its text "x" is
    // ignored. The second date lacks a year, so its text "early" is shown instead. The city lies
    // one level deeper, inside the address, and is still found.
    exam.scratch.write("patient.xml", R"(<patient><dob day="5" month="7" year="1980">x</dob>)"
                                      R"(<born day="1" month="2">early</born><address><city>Turin</city></address>)"
                                      R"(</patient>)");
    const CString patient((exam.scratch.path() / "patient.xml").wstring());
    const auto text = [&](int id) { return CReportPageWnd::GetControlText(*page.GetControlByID(id)).str(); };

    // The locale decides the order of day and month: 5/7/1980 for en_GB, 7/5/1980 for en_US. It is
    // set by a static call, so it is set again after the loads rather than left to later tests.
    UserLocale::SetLocale("en_GB");
    ASSERT_TRUE(exam.report.LoadPatientInfo(patient));
    EXPECT_EQ(text(2), L"5/7/1980");
    UserLocale::SetLocale("en_US");
    exam.report.LoadPatientInfo(patient);
    UserLocale::SetLocale("");
    EXPECT_EQ(text(2), L"7/5/1980");
    EXPECT_EQ(text(3), L"early");
    EXPECT_EQ(text(4), L"Turin");
    EXPECT_EQ(text(5), L"Exam Abdomen");
    EXPECT_EQ(text(6), L"ID");
    EXPECT_EQ(text(8), L"Ultrasound Report");

    // An age of 0 counts as no value and leaves the field empty. The 140 days written next are 20
    // weeks and no days, shown as 20w0d.
    exam.scratch.write("study.xml", "<study><ga>0</ga></study>");
    const CString study((exam.scratch.path() / "study.xml").wstring());
    ASSERT_TRUE(exam.report.LoadStudyInfo(study));
    EXPECT_EQ(text(7), L"");
    exam.scratch.write("study.xml", "<study><ga>140</ga></study>");
    exam.report.LoadStudyInfo(study);
    EXPECT_EQ(text(7), L"20w0d");

    // Put in place only now, so that the count below covers just the two failing loads: an empty
    // path is a missing parameter, a path with no file behind it a missing file.
    MessageBoxes boxes;
    EXPECT_FALSE(exam.report.LoadStudyInfo(L""));
    EXPECT_FALSE(exam.report.LoadPatientInfo(CString((exam.scratch.path() / "none.xml").wstring())));
    // Without a language database the texts show their keys.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find(L"report.missingparam"), std::wstring::npos);
    EXPECT_NE(boxes.texts[1].find(L"report.missingfile"), std::wstring::npos);
}

TEST(ReportDocument, AHeartRateComesFromTheEcgTheSectionsOrThePatient)
{
    MeasurementControlRig r;
    ReportExamScreen screen;
    CReportWnd report(&r.collection, r.ages, r.growth, kRigColours, &screen);
    EXPECT_FALSE(report.HasHR());
    // Each source is tried alone, with the others at zero, so every true answer can come from that
    // source only.
    screen.patient.SetValue(L"default_heart_rate", 60);
    EXPECT_TRUE(report.HasHR());
    screen.patient.SetValue(L"default_heart_rate", 0);
    MeasurementControlProbe(*report.GetMeasurementControl()).measuredHr() = 72;
    EXPECT_TRUE(report.HasHR());
    EXPECT_EQ(report.GetMeasuredHR(), 72);
    MeasurementControlProbe(*report.GetMeasurementControl()).measuredHr() = 0;
    CMeasurementCollection::SetHR(80);
    EXPECT_TRUE(report.HasHR());
    // This rate is set through a static call and would otherwise stay for the tests that follow.
    CMeasurementCollection::SetHR(0);
    report.EnableCommands(0);
    EXPECT_EQ(screen.commands, 0);
}

TEST(ReportDocument, TheOutputListsTheApplicationAndThePngImagesInOrder)
{
    ExamReport exam;
    // The extension is compared without regard to case, so a.PNG stays while the avi and jpg files
    // drop out. The names themselves are not folded: a.PNG and a.png both appear, in the order
    // given.
    exam.screen.images = {L"/s/b.png", L"/s/clip.avi", L"/s/a.PNG", L"/s/c.jpg", L"/s/a.png"};
    ASSERT_TRUE(exam.report.CreateReportOutput());
    const std::filesystem::path output = exam.scratch.path() / "report_output.xml";
    EXPECT_EQ(xpath(output, "string(/report_output/report_app)"), "Abdomen");
    EXPECT_EQ(xpath(output, "count(/report_output/mmts)"), "1");
    EXPECT_EQ(xpath(output, "/report_output/images/image/text()"), "/s/b.png\n/s/a.PNG\n/s/a.png");
}

TEST(ReportDocument, WithoutAStudyFolderNothingIsWrittenOrReadAndTheLogSaysSo)
{
    ExamReport exam(1);
    exam.screen.folder = L"";
    CCustomEdit* notes =
        exam.report.GetPage(0)->AddEdit(2, CRect(0, 30, 300, 50), L"", L"[notes]", L"", 0, 0, 0, 0, 0, 1);
    CCustomEdit* afc =
        exam.report.GetPage(0)->AddEdit(3, CRect(0, 60, 300, 80), L"", L"[AFC_Left]", L"", 0, 0, 0, 0, 0, 1);
    // With no folder in front, the file names would point at the root of the file system. Nothing
    // may be there beforehand, or the same checks after the run would prove nothing.
    ASSERT_FALSE(std::filesystem::exists("/report_output.xml"));
    ASSERT_FALSE(std::filesystem::exists("/study.xml"));
    const std::vector<std::wstring> lines = LogLineCapture::during([&] {
        EXPECT_FALSE(exam.report.CreateReportOutput());
        notes->SetWindowText(L"typed");
        afc->SetWindowText(L"3");
        exam.report.Share(false, L"", L"");
    });
    EXPECT_FALSE(std::filesystem::exists("/report_output.xml"));
    EXPECT_FALSE(std::filesystem::exists("/study.xml"));
    EXPECT_EQ(linesWith(lines, L"No study folder: report_output.xml is neither read nor written").size(), 1u);
    // One line for each attempt: the two edits changed and the Share.
    EXPECT_EQ(linesWith(lines, L"No study folder: study.xml is neither read nor written").size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(exam.scratch.path()));
}

TEST(ReportDocument, LockingLeavesOnlyTheReviewFieldsChangeable)
{
    ExamReport exam(1);
    CReportPageWnd& page = *exam.report.GetPage(0);
    CCustomEdit* edit = page.AddEdit(2, CRect(0, 30, 200, 50), L"", L"[Notes]", L"", 0, 0, 0, 0, 0, 1);
    CCustomEdit* review = page.AddEdit(3, CRect(0, 60, 200, 80), L"", L"review", L"", 0, 0, 1, 0, 0, 1);
    CButton* feedback = page.AddCheckbox(4, CRect(0, 90, 200, 110), L"OK", L"", L"review_feedback", 0, 1, 0, 1);
    CCustomCombo* combo = page.AddCombo(5, CRect(0, 120, 200, 140), L"", L"", 0, 0, 1, 0, 1);
    page.AddButton(6, CRect(0, 150, 200, 170), L"Default", L"", L"", 0, 0, 1);

    // The weaker lock has to be tried first, since the full lock below overwrites the marks that
    // set the review fields apart.
    exam.report.LockReportForReview();
    EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
    // A locked control has its second tag replaced by "disabled". The feedback box still has its
    // own tag after this lock and loses it only to LockReport.
    EXPECT_EQ(page.GetControlByID(2)->tag2, L"disabled");
    EXPECT_FALSE(review->GetStyle() & ES_READONLY);
    EXPECT_EQ(page.GetControlByID(3)->readOnly, 0);
    EXPECT_TRUE(feedback->IsWindowEnabled());
    EXPECT_EQ(page.GetControlByID(4)->tag2, L"review_feedback");
    // The combo is locked by disabling its window, the edit by its read-only style.
    EXPECT_FALSE(combo->IsWindowEnabled());
    EXPECT_EQ(page.GetControlByID(6)->readOnly, 1);
    // The static keeps its state.
    EXPECT_EQ(page.GetControlByID(1)->readOnly, 0);

    exam.report.LockReport();
    EXPECT_TRUE(review->GetStyle() & ES_READONLY);
    EXPECT_FALSE(feedback->IsWindowEnabled());
    EXPECT_EQ(page.GetControlByID(4)->tag2, L"disabled");
}

TEST(ReportDocument, NotesAreSharedWithTheStudyPerApplicationAndFetus)
{
    ExamReport exam(1);
    exam.screen.app = 5;
    CCustomEdit* notes =
        exam.report.GetPage(0)->AddEdit(2, CRect(0, 30, 300, 50), L"", L"[notes]", L"", 0, 0, 0, 0, 0, 1);
    // The study starts without a notes element, so the first text has to create it. Setting the
    // edit's text is enough to save; no Share is needed.
    exam.writeStudy("<study/>");
    notes->SetWindowText(L"first");
    const std::filesystem::path study = exam.scratch.path() / "study.xml";
    EXPECT_EQ(xpath(study, "string(/study/notes/text[@appID='Obstetrics' and @fetus='1'])"), "first");
    // The same application and fetus again, so the entry is replaced rather than joined by a
    // second one.
    notes->SetWindowText(L"second");
    EXPECT_EQ(xpath(study, "count(/study/notes/text)"), "1");
    EXPECT_EQ(xpath(study, "string(/study/notes/text)"), "second");

    // This field goes to another place than the notes: a control under edit_page, whose id is the
    // tag without brackets and in lower case, afc_left.
    exam.report.GetPage(0)->AddEdit(3, CRect(0, 60, 300, 80), L"", L"[AFC_Left]", L"", 0, 0, 0, 0, 0, 1)
        ->SetWindowText(L"7");
    EXPECT_EQ(xpath(study, "string(/study/edit_page/control[@id='afc_left' and @appID='Obstetrics']/@edit_val)"),
              "7");
    // Other fields stay out of the study.
    exam.report.GetPage(0)->AddEdit(4, CRect(0, 90, 300, 110), L"", L"[other]", L"", 0, 0, 0, 0, 0, 1)
        ->SetWindowText(L"x");
    EXPECT_EQ(xpath(study, "count(//*[@id='other'])"), "0");

    // Added after the notes were saved and with no text of its own, so what it shows after Share
    // can only have come from the study.
    CCustomStatic* shown =
        exam.report.GetPage(0)->AddStatic(5, CRect(0, 120, 300, 140), L"", L"[notes]", L"", 0, 0, 0, 0, 1);
    exam.report.Share(false, L"", L"");
    EXPECT_EQ(shown->GetText(), L"second");
}

TEST(ReportDocument, NotesOfSeveralLinesKeepTheirLineBreaksInTheStudy)
{
    ExamReport exam(1);
    CCustomEdit* notes =
        exam.report.GetPage(0)->AddEdit(2, CRect(0, 30, 300, 90), L"", L"[notes]", L"", 0, 0, 0, 1, 0, 1);
    exam.writeStudy("<study/>");
    // The single line feed comes back as a carriage return and line feed. In the file the carriage
    // return must be written as a character reference, because an XML parser turns a raw pair into
    // one line feed and the break would come back changed.
    notes->SetWindowText(L"first\nsecond");
    EXPECT_NE(exam.study().find("first&#13;\nsecond"), std::string::npos) << exam.study();
    CCustomStatic* shown =
        exam.report.GetPage(0)->AddStatic(3, CRect(0, 120, 300, 140), L"", L"[notes]", L"", 0, 0, 0, 0, 1);
    exam.report.Share(false, L"", L"");
    EXPECT_EQ(shown->GetText(), L"first\r\nsecond");
}

TEST(ReportDocument, OlderNotesMoveOnceIntoTheNotesElement)
{
    ExamReport exam(1);
    CCustomEdit* notes =
        exam.report.GetPage(0)->AddEdit(2, CRect(0, 30, 300, 50), L"", L"[notes]", L"", 0, 0, 0, 0, 0, 1);
    // The older form keeps the notes as an edit_page control. Share moves them to the notes
    // element and trims the blanks around them.
    exam.writeStudy(R"(<study><edit_page><control id="notes" appID="Abdomen" edit_val="  old words "/>)"
                    R"(</edit_page></study>)");
    exam.report.Share(false, L"", L"");
    EXPECT_EQ(notes->GetWindowText(), L"old words");
    const std::filesystem::path study = exam.scratch.path() / "study.xml";
    EXPECT_EQ(xpath(study, "string(/study/notes/text[@appID='Abdomen'])"), "old words");
    // A second Share finds the notes already moved. It must neither add another entry nor save the
    // file again, which the unchanged time shows.
    const auto saved = std::filesystem::last_write_time(study);
    exam.report.Share(false, L"", L"");
    EXPECT_EQ(xpath(study, "count(/study/notes/text)"), "1");
    EXPECT_EQ(std::filesystem::last_write_time(study), saved);
}

TEST(ReportDocument, AnApplicationNameWithAnApostropheKeepsItsNotes)
{
    ExamReport exam(1);
    // The name of this application, Women's Health, holds an apostrophe, which would end a query's
    // single-quoted text too early.
    exam.screen.app = 8;
    CCustomEdit* notes =
        exam.report.GetPage(0)->AddEdit(2, CRect(0, 30, 300, 50), L"", L"[notes]", L"", 0, 0, 0, 0, 0, 1);
    exam.writeStudy("<study/>");
    notes->SetWindowText(L"kept");
    // The second text has to find the entry made by the first through that name. If the lookup
    // failed, there would be two entries instead of one.
    notes->SetWindowText(L"kept again");
    const std::filesystem::path study = exam.scratch.path() / "study.xml";
    EXPECT_EQ(xpath(study, "count(/study/notes/text)"), "1");
    // The name is in double quotes here, unlike in the other queries, so that its apostrophe can
    // stand inside.
    EXPECT_EQ(xpath(study, "string(/study/notes/text[@appID=\"Women's Health\"])"), "kept again");
    CCustomStatic* shown =
        exam.report.GetPage(0)->AddStatic(5, CRect(0, 120, 300, 140), L"", L"[notes]", L"", 0, 0, 0, 0, 1);
    exam.report.Share(false, L"", L"");
    EXPECT_EQ(shown->GetText(), L"kept again");
}
