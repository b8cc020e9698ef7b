/*
 * Drives the section through a shown report window: the tests generate or populate a page, then
 * type, click, select or step the heart rate source. They look at the control texts, the stored
 * values and the study file afterwards. EventRig creates a report whose own section does the work,
 * reached as sections and sectionsProbe, over the collection of the base rig. Measurements must be
 * added before generate() or PopulateMeasurements() runs. In the populate tests a control first
 * shows its tag as its text, so an untouched control can be recognised by its unchanged text.
 */
#include "MeasurementControlRig.h"
#include "ObstetricTables.h"
#include "ReportExamScreen.h"
#include "ReportFileRig.h"

#include "Measurements/CMeasurementValue.h"
#include "foundation/kvzXMLFile.h"
#include "actions/ActionState.h"
#include "actions/IActionStateConsumer.h"
#include "platform/gui/CButton.h"
#include "platform/gui/GuiMessagePump.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

namespace {

// Each param text must equal the tag that a test puts on its page. ABD_TAGGED and ABD_UNSET differ
// in setByUser, which decides whether the tag is filled in. The item "K.W" has a dot in its name
// because dots also separate the fields of a tag.
constexpr const char* kEventMeasurements = R"x(<measurements>
<application id="3" name="Abdomen"><package name="Abdomen" worksheetMode="0">
  <measurement id="ABD_KIDNEY" name="Kidney" type="21"><item id="KL" name="Kidney length" unit="mm"/>
    <item id="KW" name="K.W" unit="mm"/></measurement>
  <measurement id="ABD_TAGGED" name="Tagged" type="21" param="_MMT[Tagged.Tagged.TL.mm.2.0.0]">
    <item id="TL" name="Tagged length" unit="mm" setByUser="1"/></measurement>
  <measurement id="ABD_UNSET" name="Unset" type="21" param="_MMT[Unset.Unset.UL.mm.2.0.0]">
    <item id="UL" name="Unset length" unit="mm"/></measurement>
  <measurement id="ABD_AGED" name="Aged" type="21" param="_MMT[Aged.Aged.AC.mm.2.0.1]">
    <item id="AC" name="AC" unit="mm" setByUser="1"/></measurement>
  <measurement id="ABD_SAC" name="Sac" type="21" param="_MMT[Sac.Sac.GS.mm.2.0.1]">
    <item id="GS" name="GS" unit="mm" setByUser="1"/></measurement>
  <measurement id="ABD_LATE" name="Late" type="21" param="_MMT[Late.Late.AC.mm.2.0.1]">
    <item id="AC" name="AC" unit="mm" setByUser="1"/></measurement>
</package></application>
<application id="4" name="Vascular"><package name="Carotid">
  <measurement id="RT_ICA_VELOCITY" name="Rt ICA" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
  <measurement id="RT_ICA_DIST_VELOCITY" name="Rt ICA Dist" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
  <measurement id="RT_CCA_VELOCITY" name="Rt CCA" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
</package></application>
</measurements>)x";

// A report of the application whose own sections serve its pages, over a
// study folder with a study.xml.
struct EventRig : MeasurementControlRig {
    // The members below are built before this body runs. The report thus already holds the address
    // of screen, and the folder and application filled in here are in place before CreateReport is
    // called.
    explicit EventRig(int appId) : MeasurementControlRig(kEventMeasurements, "<calculations/>")
    {
        collection.m_packages.SetApp(appId);
        // The folder must exist first, because an ofstream does not create folders. The stream is
        // a temporary and closes at the end of its statement, so the file is complete on disk when
        // the report uses it.
        std::filesystem::create_directories(studyFolder);
        std::ofstream(studyFolder / "study.xml") << "<study/>";
        screen.folder = CString(studyFolder.wstring() + L"/");
        screen.app = appId;
        report.CreateReport(L"Events", kReportDocument, appId, 1, &rig.screen);
        report.ShowWindow(SW_SHOW);
        page = report.AddPage(0);
        page->ShowWindow(SW_SHOW);
        report.AddTemplate(0);
        // A Qt widget gets the keyboard focus only while its window is active, and activation
        // arrives later as an event. Without the wait, the first focus() of a test could fail.
        QApplication::setActiveWindow(rig.screen.widget());
        runQtUntil([&] { return rig.screen.widget()->isActiveWindow(); });
    }
    void generate(int appId, int mode) { sections.Generate(&report, appId, mode); }
    // Takes the first control with the tag, so with several rows it is the first row's. There must
    // be at least one, since front() of an empty list is undefined; textOf() has the same
    // condition.
    CWnd* window(const wchar_t* tag) { return controlsOf(tag).front()->wnd; }
    std::vector<const _controlData*> controlsOf(const wchar_t* tag) const { return controls(tag, page); }
    std::wstring textOf(const wchar_t* tag) const { return texts(tag, page).front(); }

    void focus(CWnd* control)
    {
        // The wait lets the focus events arrive, so the field that lost the focus has handled its
        // text before the test goes on.
        control->SetFocus();
        runQtUntil([&] { return control->widget()->hasFocus(); });
    }
    // Types the text over the edit's own and moves the focus on.
    void type(CWnd* edit, const char* text)
    {
        focus(edit);
        auto* line = qobject_cast<QLineEdit*>(edit->widget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        // keyClicks with an empty text sends no key and would leave the old text in place.
        // Clearing therefore needs the Delete key on the selected text.
        if (*text)
            QTest::keyClicks(line, text);
        else
            QTest::keyClick(line, Qt::Key_Delete);
        // Leaving the field is what makes the section take the text. The test must therefore have
        // set elsewhere to another control before it calls type().
        focus(elsewhere);
    }

    GuiMessagePump pump;
    std::filesystem::path studyFolder = scratch.folder.path() / "study";
    // The order of these members matters: report takes the address of screen, sections refers into
    // report, and sectionsProbe refers to sections. Each must stay below the one it uses.
    ReportExamScreen screen;
    CReportWnd report{&collection, ages, growth, kRigColours, &screen};
    CReportPageWnd* page = nullptr;
    CMeasurementControl& sections = *report.GetMeasurementControl();
    MeasurementControlProbe sectionsProbe{sections};
    CWnd* elsewhere = nullptr;
};

// Listens on the channel that carries the text of the heart rate button and keeps each label in
// the order of arrival. Changes of state are of no interest here, so that handler is empty.
class HeartRateLabels : public IActionStateConsumer {
public:
    HeartRateLabels() { RegisterActionSignal(ActionStateInfo(L"Report", ActionStateText, L"hr")); }
    void OnActionState(const ActionStateInfo&, int) override {}
    void OnActionText(const ActionStateInfo&, const std::wstring& label, const std::wstring&) override
    {
        labels.push_back(label);
    }
    std::vector<std::wstring> labels;
};

} // namespace

TEST(MeasurementSectionEvents, TypedValuesAreTakenMarkedAndRecomputeTheRow)
{
    EventRig r(3);
    CMeasurementValue& first = r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KL", 10);
    CMeasurementValue& second = r.addTo(first, 11, 1);
    CMeasurementValue& third = r.addTo(first, 12, 2);
    r.generate(3, 1);
    // A field outside the rows, there just to take the focus away from the one being edited.
    r.elsewhere = r.page->AddEdit(900, CRect(10, 560, 60, 580), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    CWnd* m1 = r.window(L"[mmt1]");
    ASSERT_EQ(r.textOf(L"[value]"), L"11.00mm");

    // 0.0 is a number: the value becomes 0, marked as the operator's.
    r.type(m1, "0.0");
    EXPECT_EQ(m1->GetWindowText(), L"0.00*");
    EXPECT_EQ(first.getValue().getValue(), 0.0);
    EXPECT_TRUE(first.getModifiedByUser());
    const std::wstring withZero = r.textOf(L"[value]");
    // Asks just for a change from the old mean. The text is kept so that the later step can show
    // that a cleared value changes the mean again.
    EXPECT_NE(withZero, L"11.00mm");

    // Text that starts with a letter is no number: the old text stays.
    r.type(r.window(L"[mmt2]"), "abc");
    EXPECT_EQ(r.window(L"[mmt2]")->GetWindowText(), L"11.00");
    EXPECT_FALSE(second.getModifiedByUser());
    EXPECT_EQ(second.getValue().getValue(), 11.0);

    // Clearing makes the value null; the mark alone is left and the mean
    // is taken without it.
    r.type(r.window(L"[mmt3]"), "");
    EXPECT_EQ(r.window(L"[mmt3]")->GetWindowText(), L"*");
    EXPECT_TRUE(third.isNull());
    CValue expected;
    // The expected text comes from the row's own ComputeValue, with the mean over six columns. The
    // check is that the page shows what the row now computes, whatever that figure is.
    r.sectionsProbe.rows().front()->ComputeValue(expected, 1, 6, CValue::UNIT_MM);
    EXPECT_EQ(r.textOf(L"[value]"), expected.format(2, true));
    EXPECT_NE(r.textOf(L"[value]"), withZero);

    // While the field has the focus it shows the number alone.
    r.focus(m1);
    EXPECT_EQ(m1->GetWindowText(), L"0.00");
    r.focus(r.elsewhere);
    // Passing through the field without typing brings the star back and leaves the number as it
    // was.
    EXPECT_EQ(m1->GetWindowText(), L"0.00*");
}

TEST(MeasurementSectionEvents, TheMethodSelectorIsRememberedAndTakesTheLastSixOrThree)
{
    // The list is static and shared by the whole program, so it is cleared here and again at the
    // end to keep tests apart.
    CMeasurementCollection::m_methodList.clear();
    EventRig r(3);
    CMeasurementValue& first = r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KL", 30);
    // The results become 30 followed by 11 to 17, eight in all, so the last six are 12 to 17.
    for (int i = 1; i < 8; ++i)
        r.addTo(first, 10 + i, i);
    r.generate(3, 1);
    MmtCtrlInfo* row = r.sectionsProbe.rows().front();
    // Finds the entry by its method number and not by its position. SetCurSel sends no
    // notification to the parent, so the test sends CBN_SELCHANGE itself, as a choice by the user
    // would.
    const auto selectMethod = [&](int method) {
        for (int i = 0; i < row->m_methodCombo->GetCount(); ++i)
            if (static_cast<int>(row->m_methodCombo->GetItemData(i)) == method)
                row->m_methodCombo->SetCurSel(i);
        r.page->SendMessage(WM_COMMAND, MAKEWPARAM(row->m_methodCombo->GetDlgCtrlID(), CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(row->m_methodCombo->GetSafeHwnd()));
    };
    // The largest of the last six (12 to 17), not the first 30.
    selectMethod(3);
    EXPECT_EQ(r.textOf(L"[value]"), L"17.00mm");
    EXPECT_EQ(CMeasurementCollection::m_methodList.at(row->GetUID(L'_')), 3);
    // The mean changes a kept entry but never makes one.
    selectMethod(1);
    EXPECT_EQ(CMeasurementCollection::m_methodList.at(row->GetUID(L'_')), 1);
    // With the list empty, choosing the mean again must leave it empty, because the mean is the
    // default and needs no entry.
    CMeasurementCollection::m_methodList.clear();
    selectMethod(1);
    EXPECT_TRUE(CMeasurementCollection::m_methodList.empty());

    // An obstetric row takes its last three.
    row->m_isOb = 1;
    selectMethod(3);
    EXPECT_EQ(r.textOf(L"[value]"), L"17.00mm");
    // Changes the result behind the page's back; the text follows at the next selectMethod(),
    // which computes anew. The last three are then 15, 16 and 1, so the smallest is 1.00 and the
    // largest 16.00.
    row->m_results.back()->setValue(CValue(1.0, CValue::UNIT_MM));
    selectMethod(2);
    EXPECT_EQ(r.textOf(L"[value]"), L"1.00mm");
    selectMethod(3);
    EXPECT_EQ(r.textOf(L"[value]"), L"16.00mm");
    CMeasurementCollection::m_methodList.clear();
}

TEST(MeasurementSectionEvents, AVesselClickIsSavedInTheStudyAndUnchecksTheOthersOfItsKind)
{
    EventRig r(4);
    r.addItem(L"Carotid", L"RT_ICA_VELOCITY", L"PSV", 120);
    r.addItem(L"Carotid", L"RT_ICA_DIST_VELOCITY", L"PSV", 150);
    r.addItem(L"Carotid", L"RT_CCA_VELOCITY", L"PSV", 80);
    r.generate(4, 1);
    _controlData* ica = nullptr;
    _controlData* distal = nullptr;
    // Finds the radios by package and tool, as the list's order is not what is being tested.
    for (_controlData* radio : r.sectionsProbe.rtRadios()) {
        if (radio->tag2.str() == L"Carotid - Rt ICA")
            ica = radio;
        if (radio->tag2.str() == L"Carotid - Rt ICA Dist")
            distal = radio;
    }
    ASSERT_TRUE(ica && distal);
    auto* icaButton = dynamic_cast<CButton*>(ica->wnd);
    auto* distalButton = dynamic_cast<CButton*>(distal->wnd);
    // The faster distal vessel is the first choice.
    ASSERT_EQ(distalButton->GetCheck(), BST_CHECKED);
    EXPECT_EQ(r.textOf(L"[value]").empty(), false);

    // A real mouse click is sent, so the button's own handling runs and not just the section's.
    // The point lies near the corner, on the button itself.
    QTest::mouseClick(icaButton->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(icaButton->GetCheck(), BST_CHECKED);
    EXPECT_EQ(distalButton->GetCheck(), BST_UNCHECKED);
    const auto study = r.studyFolder / "study.xml";
    EXPECT_EQ(ReportFileRig::xpath(study, "string(/study/Rt_ICA)"), "Carotid - Rt ICA");
    // Just the kind of vessel that was clicked is saved. The common carotid was chosen by the
    // section, not by the user, so it leaves no entry.
    EXPECT_EQ(ReportFileRig::xpath(study, "count(/study/Rt_CCA)"), "0");
    CValue ps;
    CValue ed;
    r.sections.GetICACCA(0, ps, ed);
    // The ratio uses the clicked vessel, 120 / 80 = 1.5. The distal one chosen before would give
    // 150 / 80 = 1.875.
    EXPECT_NEAR(ps.getValue(), 1.5, 1e-9);
    std::vector<std::wstring> values = r.texts(L"[value]", r.page);
    EXPECT_NE(std::find(values.begin(), values.end(), L"1.50"), values.end());

    // The output marks the rows of the chosen vessels.
    kvzXMLFile output;
    ASSERT_TRUE(output.newDocument(L"report_output", false));
    kvzXMLNode mmts = output.getRootElement().createElement(L"mmts", nullptr);
    r.sections.OutputMmts(mmts);
    const auto written = r.scratch.folder.path() / "report_output.xml";
    ASSERT_TRUE(output.save(written.wstring().c_str()));
    const std::string rows = "/report_output/mmts/vascular_mmts/vascular_mmt";
    EXPECT_EQ(ReportFileRig::xpath(written, "string(" + rows + "[ToolName='Rt ICA']/IsChecked)"), "1");
    EXPECT_EQ(ReportFileRig::xpath(written, "string(" + rows + "[ToolName='Rt ICA Dist']/IsChecked)"), "0");
    // Checked without a click, since it is the one vessel of its kind and was chosen when the page
    // was generated.
    EXPECT_EQ(ReportFileRig::xpath(written, "string(" + rows + "[ToolName='Rt CCA']/IsChecked)"), "1");
    EXPECT_EQ(ReportFileRig::xpath(written, "string(/report_output/mmts/vascular_mmts/vascular_ratio[2]/value1)"),
              "1.50");
}

TEST(MeasurementSectionEvents, TheModeNamesFollowTheModeTable)
{
    // The sizes must agree before the loop, which uses one index for the mode table, the name list
    // and the expected names.
    ASSERT_EQ(CMeasurementControl::m_wsModeNames.GetSize(), CMeasurementControl::CountWSModes());
    const wchar_t* const names[] = {L"BMode", L"MMode", L"PwMode", L"VecDopMode", L"CwMode", L"ColourMode"};
    for (int i = 0; i < CMeasurementControl::CountWSModes(); ++i)
        EXPECT_EQ(CMeasurementControl::m_wsModeNames[i], names[i]);
}

TEST(MeasurementSectionEvents, FieldTagsTakeTheirMethodOverTheLastThreeResults)
{
    EventRig r(3);
    CMeasurementValue& first = r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KL", 20);
    r.addTo(first, 14, 1);
    r.addTo(first, 12, 2);
    r.addTo(first, 11, 3);
    r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KW", 7.5);
    // The fields are application, package, tool, item and method.
    const wchar_t* const tags[] = {L"[3.Abdomen.Kidney.Kidney length.MAX]", L"[3.Abdomen.Kidney.Kidney length.AVG]",
                                   L"[3.Abdomen.Kidney.K_W.LAST]", L"[3.Abdomen.Kidney.MAX]",
                                   L"[4.Abdomen.Kidney.Kidney length.MAX]", L"[3.Abdomen.Liver.Kidney length.MAX]"};
    int top = 10;
    for (const wchar_t* tag : tags) {
        // The tag is also the text at first, which is why the expected text of an untouched
        // control below is the tag itself.
        r.page->AddStatic(top, CRect(10, top, 200, top + 20), tag, tag, L"", 0, 0, 0, 0, 1);
        top += 25;
    }
    r.sections.PopulateMeasurements(&r.report);
    // The largest and the mean of 14, 12 and 11, without unit; a name's "."
    // is written "_"; three dots or another application or tool: untouched.
    const std::vector<std::wstring> expected = {L"14.00", L"12.33", L"7.50", tags[3], tags[4], tags[5]};
    // Of 20, 14, 12 and 11 the last three count: the largest is 14, not 20, and the mean is 37 / 3
    // = 12.33.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.textOf(tags[i]), expected[i]) << i;
}

TEST(MeasurementSectionEvents, TheHeartRateSourceStepsOverSourcesWithoutARate)
{
    EventRig r(7);
    r.page->AddStatic(10, CRect(10, 10, 200, 30), L"[HR]", L"[HR]", L"", 0, 0, 0, 0, 1);
    // The rate is static and may be left over from elsewhere; 0 means that the ECG has no rate.
    CMeasurementCollection::SetHR(0);
    r.sections.PopulateMeasurements(&r.report);
    // The channel keeps the last label for the whole program, hands it to a
    // new listener and passes on changes only: start from none, whatever
    // another test left.
    ActionState::Signal(ActionStateInfo(L"Report", ActionStateText, L"hr"), std::wstring(), std::wstring());
    // Registering delivers the label last sent, so the list is emptied afterwards. From here on
    // each entry belongs to one step of this test.
    HeartRateLabels button;
    button.labels.clear();
    // Backwards from the ECG with no other rate: none, and no rate shown.
    EXPECT_EQ(r.sections.SetHRType(false), 3);
    EXPECT_EQ(r.textOf(L"[HR]"), L"");

    r.sectionsProbe.measuredHr() = 72;
    r.screen.patient.SetValue(L"default_heart_rate", 60);
    // Forward from none the ECG would be next, but its rate is 0, so the step goes on to the
    // measured rate.
    EXPECT_EQ(r.sections.SetHRType(true), 1);
    EXPECT_EQ(r.textOf(L"[HR]"), L"72 BPM");
    EXPECT_EQ(r.sections.SetHRType(true), 2);
    EXPECT_EQ(r.textOf(L"[HR]"), L"60 BPM");
    CMeasurementCollection::SetHR(80);
    // None is a stop of its own and needs no rate. Now that the ECG has 80, the step after it
    // reaches 0 and no longer passes it over.
    EXPECT_EQ(r.sections.SetHRType(true), 3);
    EXPECT_EQ(r.sections.SetHRType(true), 0);
    EXPECT_EQ(r.textOf(L"[HR]"), L"80 BPM");
    EXPECT_EQ(r.sections.SetHRType(false), 3);
    // Published states are kept: leave the ECG's for the next reader.
    EXPECT_EQ(r.sections.SetHRType(true), 0);
    CMeasurementCollection::SetHR(0);

    // Seven steps, each to a different source than the one before, give seven labels. The
    // assertion also guards the loop below, which reads keys by the same index.
    ASSERT_EQ(button.labels.size(), 7u);
    // Without a language database the labels are their keys.
    const char* const keys[] = {"buttonlabelsreport.hr", "hrMeasuredShort", "hrPatientShort",
                                "buttonlabelsreport.hr", "hrEcgShort", "buttonlabelsreport.hr", "hrEcgShort"};
    for (std::size_t i = 0; i < button.labels.size(); ++i)
        EXPECT_NE(button.labels[i].find(std::wstring(keys[i], keys[i] + std::strlen(keys[i]))), std::wstring::npos)
            << i;
}

TEST(MeasurementSectionEvents, ParameterTagsShowTheNewestValueOfAToolItemTheUserSet)
{
    EventRig r(3);
    CMeasurementValue& first = r.addItem(L"Abdomen", L"ABD_TAGGED", L"TL", 10);
    // The second result is the newest, so 12 and not 10 must be shown.
    r.addTo(first, 12, 1);
    r.addItem(L"Abdomen", L"ABD_UNSET", L"UL", 5);
    const wchar_t* const tags[] = {L"_MMT[Tagged.Tagged.TL.mm.2.0.0]", L"_MMT[Unset.Unset.UL.mm.2.0.0]"};
    int top = 10;
    for (const wchar_t* tag : tags) {
        r.page->AddStatic(top, CRect(10, top, 200, top + 20), tag, tag, L"", 0, 0, 0, 0, 1);
        top += 25;
    }
    r.sections.PopulateMeasurements(&r.report);
    CValue expected(12.0, CValue::UNIT_MM);
    // The expected text is built with the value's own display unit and precision, so the test does
    // not depend on how these are set.
    expected.convert(first.getDisplayUnit());
    EXPECT_EQ(r.textOf(tags[0]), expected.format(first.getDisplayPrecision(), true));
    // An item the user did not set keeps its tag.
    EXPECT_EQ(r.textOf(tags[1]), tags[1]);
}

TEST(MeasurementSectionEvents, AParameterTagAskingForTheAgeShowsItAfterTheValue)
{
    EventRig r(3);
    // The table folders must be set and both files written before Load() reads them.
    useObTableFolders(r.scratch);
    // AC of "Hadlock": 10 mm at 10 weeks, 50 mm at 20; GS of "Hansmann":
    // 10 mm at 5 weeks, 30 mm at 7.
    r.scratch.folder.write("ObTables/ages.xml", R"(<tables author="Hadlock">
      <table type="age" name="AC" unit="mm" ageunit="weeks"><data>
        <point><ga>10</ga><mmt>10</mmt></point><point><ga>20</ga><mmt>50</mmt></point></data></table></tables>)");
    r.scratch.folder.write("ObTables/sacs.xml", R"(<tables author="Hansmann">
      <table type="age" name="GS" unit="mm" ageunit="weeks"><data>
        <point><ga>5</ga><mmt>10</mmt></point><point><ga>7</ga><mmt>30</mmt></point></data></table></tables>)");
    r.ages.Load(true);
    CMeasurementValue& ac = r.addItem(L"Abdomen", L"ABD_AGED", L"AC", 30);
    CMeasurementValue& gs = r.addItem(L"Abdomen", L"ABD_SAC", L"GS", 20);
    CMeasurementValue& late = r.addItem(L"Abdomen", L"ABD_LATE", L"AC", 80);
    // The last field of each tag is 1, which asks for the age; the tags of the test above end in 0
    // and show the value alone.
    const wchar_t* const tags[] = {L"_MMT[Aged.Aged.AC.mm.2.0.1]", L"_MMT[Sac.Sac.GS.mm.2.0.1]",
                                   L"_MMT[Late.Late.AC.mm.2.0.1]"};
    int top = 10;
    for (const wchar_t* tag : tags) {
        r.page->AddStatic(top, CRect(10, top, 200, top + 20), tag, tag, L"", 0, 0, 0, 0, 1);
        top += 25;
    }
    r.sections.PopulateMeasurements(&r.report);
    // Builds the value in its display unit followed by the age in brackets, in weeks with one
    // decimal.
    const auto expected = [](const CMeasurementValue& value, double millimetres, double weeks) {
        CValue shown(millimetres, CValue::UNIT_MM);
        shown.convert(value.getDisplayUnit());
        return shown.format(value.getDisplayPrecision(), true) + L" (" +
               CValue(weeks, CValue::UNIT_WEEKS).format(1, true) + L")";
    };
    // 30 mm lies halfway between 10 and 50, so the age is halfway between 10 and 20 weeks: 15. For
    // the sac, 20 mm is halfway between 10 and 30, which gives 6 weeks.
    EXPECT_EQ(r.textOf(tags[0]), expected(ac, 30, 15));
    EXPECT_EQ(r.textOf(tags[1]), expected(gs, 20, 6)) << "a sac is dated by its own author";
    // 80 mm is above the table's last point of 50. The value is still shown, with stars in place
    // of an age, and nothing is extrapolated.
    CValue shown(80, CValue::UNIT_MM);
    shown.convert(late.getDisplayUnit());
    EXPECT_EQ(r.textOf(tags[2]), shown.format(late.getDisplayPrecision(), true) + L" (***)") << "beyond the table";
}
