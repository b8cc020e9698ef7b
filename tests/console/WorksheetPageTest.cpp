#include "TouchPageRig.h"

#include "PdfTools.h"

#include "Measurements/CMeasurementCollection.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Presets/CPreset.h"
#include "foundation/CEntity.h"
#include "platform/ChildOutput.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/DisplayDevices.h"
#include "console/TouchPanelWorksheet.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/print/CQPrint.h"
#include "widgets/CXCombo.h"
#include "widgets/CXListCtrl.h"
#include "widgets/DropMessages.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kWorksheetPageElement = R"(<Panel name="worksheet" type="18"><Rect width="900" height="500"/></Panel>)";

constexpr const char* kWorksheetSchema = R"(<schema><ExamTemplate name="" preset="">
  <ExamSection name=""><Item name=""/></ExamSection>
</ExamTemplate></schema>)";

// Abdomen's form with one section of each style.
constexpr const char* kAbdomenForm = R"(<worksheets>
  <ExamTemplate name="Abdomen" preset="ABD-Liver">
    <ExamSection name="Organs" style="CheckBox">
      <Item name="Liver" default_value="1"/><Item name="Kidney"/><Item name="Spleen" check="1"/>
      <Item name="Pancreas"/><Item name="Aorta"/>
    </ExamSection>
    <ExamSection name="Echo" style="RadioButton">
      <Item name="Texture" option="fine,coarse,,patchy,mixed" default_value="fine"/>
      <Item name="Edge" option="smooth"><Option>lobulated</Option><Option> </Option></Item>
    </ExamSection>
    <ExamSection name="Size" style="DropList">
      <Item name="Length" option="small,normal" default_value="normal"/>
      <Item name="Width"><Option> wide </Option></Item>
      <Item name="Depth" option="deep"/>
    </ExamSection>
    <ExamSection name="Notes" style="Edit"/>
  </ExamTemplate>
</worksheets>)";

// Records the texts published for the worksheet action.
class WorksheetLabelRecorder : public IActionStateConsumer {
public:
    WorksheetLabelRecorder() { RegisterActionSignal(ActionStateInfo(L"Worksheet", ActionStateText)); }
    void OnActionState(const ActionStateInfo&, int) override {}
    void OnActionText(const ActionStateInfo&, const std::wstring& label, const std::wstring&) override
    {
        labels.push_back(label);
    }
    std::vector<std::wstring> labels;
};

class WorksheetPageTest : public TouchPageRig {
protected:
    WorksheetPageTest()
    {
        KvzTString::loadStringTable(scratch.write("strings.txt", std::string(kStrings) +
                                                                     "touchscreen.buttonlabels.worksheet=Worksheet\n"
                                                                     "touchscreen.buttonlabels.report=Report\n"));
        presets.settings("worksheet_schema.xml", kWorksheetSchema);
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1")");
        presets.factoryPreset("ABD-Liver (Deep)", R"(probe="1" app="1")");
        presets.factoryPreset("ABD-Other", R"(probe="1" app="1")");
        presets.factoryPreset("WH-Pelvis", R"(probe="1" app="13")");
        presets.factoryPreset("VAS-Carotid", R"(probe="1" app="12")");
        loadPresetsMap();
        kvzPath::setPath(kvzPath::PatientInfo, scratch.file("Patients") + L"/");
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
        writeStudy("<study><patientdata id=\"7\"/></study>");
        templates(kAbdomenForm);
        activate(L"ABD-Liver");
    }
    ~WorksheetPageTest() override { Patient::SetCollection(nullptr); }

    void activate(const wchar_t* preset)
    {
        ASSERT_TRUE(modes.LoadPreset(CPreset(preset, CPreset::Any), 1));
        modes.OnChangePreset(CString(preset));
    }
    void writeStudy(const std::string& text)
    {
        studyFile = scratch.write("Study/study.xml", text);
        Patient::GetCollection()->SetPatientStudy(CEntity(), CEntity(studyFile.c_str(), 0));
    }
    void templates(const std::string& text) { templateFile = scratch.write("Suite/worksheet.xml", text); }
    CTouchPanelWorksheet& worksheet()
    {
        if (!m_page)
            m_page = &page<CTouchPanelWorksheet>(kWorksheetPageElement);
        return *m_page;
    }
    CTouchPanelWorksheet& shown()
    {
        CTouchPanelWorksheet& page = worksheet();
        page.Show(1, false, nullptr, true);
        return page;
    }
    void hide() { worksheet().Show(0, false, nullptr, true); }

    // What xmllint finds in the study file.
    std::string xpath(const std::string& expression) const
    {
        const platform::ChildOutput result =
            platform::runForOutput("/usr/bin/xmllint", {"--xpath", expression, std::filesystem::path(studyFile).string()}, 1u << 20,
                                   std::chrono::seconds(30));
        std::string found = result.exitCode == 0 ? result.output : std::string();
        while (!found.empty() && found.back() == '\n')
            found.pop_back();
        return found;
    }
    // The section's element in the page's current template.
    kvzXMLNode item(const wchar_t* name) const
    {
        std::vector<kvzXMLNode> items;
        m_page->GetCurrentTemplate().getChildrenByName(items, L"Item", true);
        for (const kvzXMLNode& i : items)
            if (i.getAttribute(L"name", L"") == name)
                return i;
        return {};
    }
    std::vector<std::wstring> sectionNames() const
    {
        std::vector<std::wstring> names;
        for (kvzXMLNode s = m_page->GetCurrentTemplate().getFirstChild(); s.isValid(); ++s)
            names.push_back(s.getName() + L":" + s.getAttribute(L"name", L""));
        return names;
    }
    CXListCtrl& list(int index) const { return *m_page->GetLists().at(static_cast<std::size_t>(index)); }
    // Presses and releases the cell, then lets its posted notification arrive.
    void clickCell(CXListCtrl& list, int row, int column)
    {
        CRect cell;
        list.GetSubItemRect(row, column, 0, cell);
        QTest::mouseClick(list.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
        settlePosted();
    }
    // The thread's queue is first in, first out: once a marker posted now
    // arrives, everything posted before it has been handled.
    void settlePosted()
    {
        constexpr UINT kMarker = WM_USER + 77;
        const std::size_t seen = mainWindow.received(kMarker).size();
        mainWindow.PostMessage(kMarker, 0, 0);
        ASSERT_TRUE(mainWindow.waitFor(kMarker, seen + 1));
    }
    // A form with fewer pages fails the test: the next-page button stops at
    // the last page, and pressing it on would never end.
    void goToPage(int index)
    {
        ASSERT_LT(index, m_page->GetPageCount()) << "the form has no page " << index;
        for (int pressed = 0; m_page->GetCurrentPage() < index; ++pressed) {
            ASSERT_LT(pressed, index) << "the next-page button did not turn the page";
            click(*m_page->GetNextPageButton());
        }
    }
    std::vector<WPARAM> hostCodes() const
    {
        std::vector<WPARAM> codes;
        for (const auto& r : mainWindow.received(WM_APP + 2))
            codes.push_back(r.wParam);
        return codes;
    }

    std::wstring studyFile;
    std::wstring templateFile;

private:
    CTouchPanelWorksheet* m_page = nullptr;
};

} // namespace

TEST_F(WorksheetPageTest, TheTemplateIsChosenByApplicationAndPreset)
{
    struct Case {
        const wchar_t* preset;
        const char* templates;
        const wchar_t* firstSection;
        const wchar_t* storedPreset;
    };
    const Case cases[] = {
        // The exact long name before the base name.
        {L"ABD-Liver (Deep)",
         R"x(<w><ExamTemplate name="Abdomen" preset="ABD-Liver"><ExamSection name="Base" style="Edit"/></ExamTemplate>
            <ExamTemplate name="Abdomen" preset="ABD-Liver (Deep)"><ExamSection name="Exact" style="Edit"/></ExamTemplate></w>)x",
         L"Exact", L"ABD-Liver (Deep)"},
        {L"ABD-Liver (Deep)",
         R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver"><ExamSection name="Base" style="Edit"/></ExamTemplate></w>)",
         L"Base", L"ABD-Liver"},
        // Any preset of the application is kept under "General".
        {L"ABD-Other",
         R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver"><ExamSection name="Base" style="Edit"/></ExamTemplate></w>)",
         L"Base", L"General"},
        {L"VAS-Carotid",
         R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver"><ExamSection name="Base" style="Edit"/></ExamTemplate></w>)",
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        writeStudy("<study/>");
        templates(c.templates);
        activate(c.preset);
        CTouchPanelWorksheet& page = shown();
        if (!c.firstSection) {
            EXPECT_TRUE(page.GetLists().empty()) << c.preset;
            EXPECT_EQ(page.GetPageCount(), 0) << "the earlier form's pages go too";
            EXPECT_FALSE(page.GetCurrentTemplate().isValid());
        } else {
            ASSERT_EQ(page.GetLists().size(), 1u) << c.preset;
            EXPECT_EQ(page.GetCurrentTemplate().getFirstChild().getAttribute(L"name", L""), c.firstSection);
            EXPECT_EQ(page.GetCurrentTemplate().getAttribute(L"preset", L""), c.storedPreset);
            EXPECT_EQ(page.GetCurrentTemplate().getParent().getAttribute(L"template", L""), templateFile);
        }
        hide();
    }
    // Without the study's file there is nothing to show.
    activate(L"ABD-Liver");
    std::filesystem::remove(studyFile);
    EXPECT_TRUE(shown().GetLists().empty());
    hide();
    EXPECT_FALSE(std::filesystem::exists(studyFile));
}

TEST_F(WorksheetPageTest, PooledSectionsMoveToTheirReferenceAndEmptyEntriesGo)
{
    templates(R"(<w><SectionPool><Group><ExamSection name="Pooled" style="CheckBox"><Item name="a"/></ExamSection></Group></SectionPool>
      <ExamTemplate name="Abdomen" preset="ABD-Liver">
        <ExamSectionRef name="Pooled"/><ExamSectionRef name="Missing"/><ExamSectionRef name="Pooled"/>
        <ExamSection name="Blank" style="CheckBox"><Item name=" "/><Item name=""/></ExamSection>
        <ExamSection name="Choices" style="RadioButton"><Item name="r" option="x"><Option>  </Option><Option>y</Option></Item></ExamSection>
        <ExamSection name="Empty notes" style="Edit"/>
      </ExamTemplate></w>)");
    CTouchPanelWorksheet& page = shown();
    EXPECT_EQ(sectionNames(), (std::vector<std::wstring>{L"ExamSection:Pooled", L"ExamSectionRef:Missing",
                                                         L"ExamSectionRef:Pooled", L"ExamSection:Choices",
                                                         L"ExamSection:Empty notes"}));
    // The references without a section and the blank section make no page.
    EXPECT_EQ(page.GetLists().size(), 3u);
    EXPECT_EQ(page.GetPageCount(), 3);
    std::vector<kvzXMLNode> options;
    page.GetCurrentTemplate().getChildrenByName(options, L"Option", true);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].getValue(), L"y");
}

TEST_F(WorksheetPageTest, ItemsAddedToTheFormKeepTheStudysEntries)
{
    for (const bool noMerge : {false, true}) {
        writeStudy(R"(<study><Worksheet template="old.xml"><ExamTemplate name="Abdomen" preset="ABD-Liver">
          <ExamSection name="Organs" style="CheckBox"><Item name="Liver" check="1"/><Item name="Kidney"/></ExamSection>
          <ExamSection name="Echo" style="RadioButton"><Item name="Texture" option="fine,coarse" value="coarse"/></ExamSection>
        </ExamTemplate></Worksheet></study>)");
        templates(std::string(R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver" nomerge=")") + (noMerge ? "1" : "0") +
                  R"(">
          <ExamSection name="Organs" style="CheckBox"><Item name="Liver"/><Item name="Kidney"/><Item name="Gallbladder"/></ExamSection>
          <ExamSection name="Echo" style="RadioButton"><Item name="Texture" option="fine,coarse"/></ExamSection>
        </ExamTemplate></w>)");
        shown();
        EXPECT_EQ(item(L"Liver").getAttribute(L"check", L""), L"1") << noMerge;
        EXPECT_EQ(item(L"Texture").getAttribute(L"value", L""), L"coarse") << noMerge;
        EXPECT_EQ(item(L"Gallbladder").isValid(), !noMerge);
        std::vector<kvzXMLNode> copies;
        worksheet().GetCurrentTemplate().getParent().getChildrenByName(copies, L"ExamTemplate", false);
        EXPECT_EQ(copies.size(), 1u);
        EXPECT_EQ(list(0).GetCheckedState(0, 0), 1);
        hide();
    }
}

TEST_F(WorksheetPageTest, SectionsBecomeListsOfTheirStyle)
{
    CTouchPanelWorksheet& page = shown();
    ASSERT_EQ(page.GetLists().size(), 4u);
    // Five check boxes in two columns.
    CXListCtrl& organs = list(0);
    EXPECT_EQ(organs.GetItemCount(), 3);
    EXPECT_EQ(organs.GetItemText(2, 0), L"Aorta");
    EXPECT_TRUE(organs.IsSubItemCheckbox(1, 1));
    EXPECT_EQ(organs.GetCheckedState(1, 0), 1) << "Spleen is checked";
    // Five choices (one empty) in the two choice columns of three: three rows.
    CXListCtrl& echo = list(1);
    ASSERT_EQ(echo.GetItemCount(), 4);
    EXPECT_EQ(echo.GetItemText(0, 0), L"Texture");
    EXPECT_EQ(echo.GetItemText(1, 0), L"");
    EXPECT_EQ(echo.GetItemText(0, 2), L"coarse");
    EXPECT_EQ(echo.GetItemText(1, 1), L"");
    EXPECT_TRUE(echo.IsSubItemRadio(1, 1)) << "the empty choice";
    EXPECT_EQ(echo.GetItemText(2, 1), L"mixed");
    EXPECT_FALSE(echo.IsSubItemRadio(2, 2));
    EXPECT_EQ(echo.GetItemText(3, 0), L"Edge");
    EXPECT_EQ(echo.GetItemText(3, 2), L"lobulated");
    EXPECT_NE(echo.GetRadioGroup(0, 1), echo.GetRadioGroup(3, 1));
    // Name and drop-down pairs, two to a row of four columns.
    CXListCtrl& size = list(2);
    ASSERT_EQ(size.GetItemCount(), 2);
    EXPECT_EQ(size.GetItemText(0, 2), L"Width");
    EXPECT_TRUE(size.IsSubItemCombo(0, 3));
    EXPECT_EQ(size.GetItemText(1, 0), L"Depth");
    EXPECT_TRUE(size.IsSubItemCombo(1, 1));
}

TEST_F(WorksheetPageTest, CellClicksWriteIntoTheStudyDocument)
{
    CTouchPanelWorksheet& page = shown();
    clickCell(list(0), 1, 0); // Spleen off
    EXPECT_FALSE(item(L"Spleen").hasAttribute(L"check"));
    clickCell(list(0), 0, 1); // Kidney on
    EXPECT_EQ(item(L"Kidney").getAttribute(L"check", L""), L"1");
    EXPECT_TRUE(page.IsModified());

    goToPage(1);
    clickCell(list(1), 0, 2);
    EXPECT_EQ(item(L"Texture").getAttribute(L"value", L"-"), L"coarse");
    clickCell(list(1), 0, 2);
    EXPECT_EQ(item(L"Texture").getAttribute(L"value", L"-"), L"") << "the choice clicked again";
    EXPECT_EQ(list(1).GetCheckedState(0, 2), 0);

    goToPage(2);
    clickCell(list(2), 0, 1);
    CXCombo* combo = nullptr;
    for (CWnd* child : list(2).GetChildren())
        if (auto* found = dynamic_cast<CXCombo*>(child))
            combo = found;
    ASSERT_NE(combo, nullptr);
    if (!combo->GetDropWnd())
        combo->SendMessage(WM_ACB_TOGGLE);
    combo->SendMessage(WM_ACB_SELECT, 1);
    combo->SendMessage(WM_ACB_CLOSEUP);
    EXPECT_TRUE(runQtUntil([&] { return item(L"Length").getAttribute(L"value", L"") == L"normal"; }));

    // Notifications of another page's list change nothing.
    list(0).SendRegisteredMessage(WM_XLISTCTRL_CHECKBOX_CLICKED, 2, 0, true);
    EXPECT_FALSE(item(L"Aorta").hasAttribute(L"check"));
}

TEST_F(WorksheetPageTest, TheNotesCellReplacesTheSectionText)
{
    CTouchPanelWorksheet& page = shown();
    goToPage(3);
    CXListCtrl& notes = list(3);
    notes.SetItemText(0, 0, L"small cyst");
    notes.SendRegisteredMessage(WM_XLISTCTRL_EDIT_END, 0, 0, true);
    kvzXMLNode current = page.GetCurrentTemplate();
    EXPECT_EQ(current.findElementByAttribute(L"ExamSection", L"name", L"Notes", false).getValue(), L"small cyst");
    hide();
    EXPECT_EQ(xpath("string(/study/notes/text[@appID='Abdomen' and not(@fetus)])"), "small cyst");
    EXPECT_EQ(xpath("string(//ExamSection[@name='Notes'])"), "small cyst");
}

TEST_F(WorksheetPageTest, StoringKeepsWhatOthersWroteIntoTheStudy)
{
    CTouchPanelWorksheet& page = shown();
    clickCell(list(0), 0, 1);
    {
        CEntity study(studyFile.c_str(), L"study", 0);
        CEntity report(L"report", study);
        report.SetAttribute(L"by", L"reporting");
        ASSERT_TRUE(study.Save());
    }
    hide();
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(xpath("string(/study/report/@by)"), "reporting");
    EXPECT_EQ(xpath("string(/study/patientdata/@id)"), "7");
    EXPECT_EQ(xpath("string(//Item[@name='Kidney']/@check)"), "1");
    EXPECT_EQ(xpath("count(/study/Worksheet)"), "1");
    EXPECT_EQ(hostCodes(), std::vector<WPARAM>{CTouchPanelWorksheet::kStudySavedCode});
}

TEST_F(WorksheetPageTest, ReportAndPrintStoreAModifiedWorksheetFirst)
{
    CTouchPanelWorksheet& page = shown();
    click(*page.GetPageButton(CTouchPanelWorksheet::kReportId));
    EXPECT_EQ(hostCodes(), std::vector<WPARAM>{CTouchPanelWorksheet::kReportCode});
    EXPECT_EQ(xpath("count(/study/Worksheet)"), "0") << "nothing changed, nothing saved";
    clickCell(list(0), 0, 1);
    click(*page.GetPageButton(CTouchPanelWorksheet::kPrintId));
    EXPECT_EQ(hostCodes(), (std::vector<WPARAM>{CTouchPanelWorksheet::kReportCode, CTouchPanelWorksheet::kStudySavedCode,
                                                CTouchPanelWorksheet::kPrintCode}));
    EXPECT_EQ(xpath("string(//Item[@name='Kidney']/@check)"), "1");
}

TEST_F(WorksheetPageTest, AllNegativeSetsTheDefaultsAndMakesHidingSave)
{
    CTouchPanelWorksheet& page = shown();
    click(*page.GetPageButton(CTouchPanelWorksheet::kAllNegativeId));
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(list(0).GetCheckedState(0, 0), 1);
    EXPECT_EQ(item(L"Liver").getAttribute(L"check", L""), L"1");
    EXPECT_EQ(list(1).GetCheckedState(0, 1), 1);
    EXPECT_EQ(item(L"Texture").getAttribute(L"value", L""), L"fine");
    EXPECT_EQ(list(2).GetItemText(0, 1), L"normal");
    EXPECT_EQ(item(L"Spleen").getAttribute(L"check", L""), L"1") << "no default, no change";
    hide();
    EXPECT_EQ(xpath("string(//Item[@name='Length']/@value)"), "normal");

    // A form without defaults is saved all the same.
    templates(R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver"><ExamSection name="S" style="CheckBox"><Item name="a"/></ExamSection></ExamTemplate></w>)");
    writeStudy("<study/>");
    shown();
    click(*page.GetPageButton(CTouchPanelWorksheet::kAllNegativeId));
    hide();
    EXPECT_EQ(xpath("count(//Item[@name='a'])"), "1");
}

TEST_F(WorksheetPageTest, ShowingMarksAPendingReviewAsDone)
{
    for (const auto& [before, after] : std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 2}}) {
        sysutil::WriteProfileInt(L"Settings\\Patient", L"ForceWorksheetReview", before);
        shown();
        EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Patient", L"ForceWorksheetReview", -1), after) << before;
        hide();
    }
}

TEST_F(WorksheetPageTest, ScrollButtonsServeOnlyListsLongerThanThePage)
{
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "<Item name=\"i" + std::to_string(i) + "\"/>";
    templates(R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver"><ExamSection name="Short" style="CheckBox"><Item name="a"/></ExamSection>
      <ExamSection name="Long" style="CheckBox" columns="1">)" + many + "</ExamSection></ExamTemplate></w>");
    CTouchPanelWorksheet& page = shown();
    EXPECT_FALSE(page.GetPageButton(CTouchPanelWorksheet::kScrollDownId)->IsWindowEnabled());
    EXPECT_FALSE(page.GetPageButton(CTouchPanelWorksheet::kScrollUpId)->IsWindowEnabled());
    goToPage(1);
    EXPECT_TRUE(page.GetPageButton(CTouchPanelWorksheet::kScrollDownId)->IsWindowEnabled());
    click(*page.GetPageButton(CTouchPanelWorksheet::kScrollDownId));
    EXPECT_EQ(list(1).GetTopIndex(), list(1).GetCountPerPage() - 1);
}

TEST_F(WorksheetPageTest, TheWorksheetActionIsNamedAfterTheApplicationsTemplates)
{
    WorksheetLabelRecorder labels;
    CTouchPanelWorksheet& page = worksheet();
    EXPECT_TRUE(page.HasTemplate());
    activate(L"VAS-Carotid");
    EXPECT_FALSE(page.HasTemplate());
    activate(L"ABD-Liver (Deep)");
    EXPECT_TRUE(page.HasTemplate());
    EXPECT_EQ(labels.labels, (std::vector<std::wstring>{L"Worksheet", L"Report", L"Worksheet"}));
}

TEST_F(WorksheetPageTest, PrintingLoadsTheFormAndPutsEachListOnItsOwnPage)
{
    const std::filesystem::path pdf = scratch.path() / "worksheet.pdf";
    auto printers = std::make_shared<platform::SimulatedPrinters>();
    printers->addPrinter(L"Ward PDF", pdf.wstring());
    platform::SetPrinters(printers);
    templates(R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver">
      <ExamSection name="Organs" style="CheckBox"><Item name="Liverlobe"/></ExamSection>
      <ExamSection name="Vessels" style="CheckBox"><Item name="Portalvein"/></ExamSection></ExamTemplate></w>)");
    {
        CQPrint print;
        ASSERT_EQ(print.Dialog(L"Ward PDF", 1), 0);
        ASSERT_TRUE(print.StartPrint());
        ASSERT_EQ(print.StartPage(), 0);
        EXPECT_TRUE(worksheet().Print(print));
        print.EndPage();
        print.EndPrint();
    }
    platform::SetPrinters(nullptr);
    EXPECT_EQ(worksheet().GetLists().size(), 2u);
    EXPECT_EQ(kvztest::pdfInfoNumber(pdf, "Pages"), 2);
    const std::string first = kvztest::pdfText(pdf, 1);
    const std::string second = kvztest::pdfText(pdf, 2);
    EXPECT_NE(first.find("Liverlobe"), std::string::npos) << first;
    EXPECT_EQ(first.find("Portalvein"), std::string::npos);
    EXPECT_NE(second.find("Portalvein"), std::string::npos) << second;
}

// Women's Health (13) is an obstetric application whose name holds a quote.
class WorksheetNotesTest : public WorksheetPageTest {
protected:
    WorksheetNotesTest()
    {
        templates(R"(<w><ExamTemplate name="Women's Health" preset="WH-Pelvis">
          <ExamSection name="Notes" style="Edit"/><ExamSection name="More notes" style="Edit"/></ExamTemplate></w>)");
        activate(L"WH-Pelvis");
    }
    void typeNotes(int listIndex, const wchar_t* text)
    {
        goToPage(listIndex);
        list(listIndex).SetItemText(0, 0, text);
        list(listIndex).SendRegisteredMessage(WM_XLISTCTRL_EDIT_END, 0, 0, true);
    }
};

TEST_F(WorksheetNotesTest, NotesOfAnApplicationWithAQuoteAreReadAndWrittenOnce)
{
    writeStudy(R"(<study><notes><text appID="Women's Health" fetus="1">first look</text>
      <text appID="Women's Health" fetus="2">twin</text><text appID="Abdomen">other</text></notes></study>)");
    shown();
    ASSERT_EQ(worksheet().GetLists().size(), 2u);
    EXPECT_EQ(list(0).GetItemText(0, 0), L"first look");
    EXPECT_EQ(list(1).GetItemText(0, 0), L"first look") << "both notes sections show the notes";
    typeNotes(0, L"second look");
    typeNotes(1, L"ignored");
    hide();
    EXPECT_EQ(xpath("count(/study/notes/text)"), "3");
    EXPECT_EQ(xpath("string(/study/notes/text[@fetus='1'])"), "second look");
    EXPECT_EQ(xpath("string(/study/notes/text[@fetus='2'])"), "twin");
}

TEST_F(WorksheetNotesTest, OlderNotesAreShownAndGainANotesRecord)
{
    writeStudy(R"(<study><edit_page><control id="notes" appID="Women's Health" edit_val=" from before "/></edit_page></study>)");
    shown();
    EXPECT_EQ(list(0).GetItemText(0, 0), L"from before");
    EXPECT_EQ(xpath("string(/study/notes/text[@appID=\"Women's Health\" and @fetus='1'])"), "from before");
    EXPECT_EQ(xpath("count(/study/notes/text)"), "1") << "the second notes section reads the new record";
    EXPECT_EQ(xpath("count(/study/edit_page/control)"), "1");
}

TEST_F(WorksheetNotesTest, EmptyNotesWriteNothing)
{
    shown();
    typeNotes(0, L"   ");
    hide();
    EXPECT_EQ(xpath("count(/study/notes)"), "0");
    EXPECT_EQ(xpath("count(/study/Worksheet)"), "1");
}

TEST_F(WorksheetNotesTest, TheCurrentFetusPicksTheRecordAndNoFetusMeansTheFirst)
{
    writeStudy(R"(<study><notes><text appID="Women's Health" fetus="1">one</text>
      <text appID="Women's Health" fetus="2">two</text></notes></study>)");
    // Without a measurement collection there is no current fetus.
    shown();
    EXPECT_EQ(list(0).GetItemText(0, 0), L"one");
    hide();
    CMeasurementCollection measurements;
    ASSERT_TRUE(measurements.SetFetusCount(2));
    params.measurementCollection = &measurements;
    applyParams();
    for (const auto& [fetus, notes] : std::vector<std::pair<int, std::wstring>>{{0, L"one"}, {1, L"two"}}) {
        measurements.SetCurrentFetus(fetus);
        shown();
        EXPECT_EQ(list(0).GetItemText(0, 0), notes) << fetus;
        typeNotes(0, (notes + L" seen").c_str());
        hide();
    }
    params.measurementCollection = nullptr;
    applyParams();
    EXPECT_EQ(xpath("count(/study/notes/text)"), "2");
    EXPECT_EQ(xpath("string(/study/notes/text[@fetus='1'])"), "one seen");
    EXPECT_EQ(xpath("string(/study/notes/text[@fetus='2'])"), "two seen");
}

TEST_F(WorksheetPageTest, TheOverlayAsksItsWorksheetPageAndReloadsItWithANewSuite)
{
    // The overlay's pages go before the mode variables they listen to.
    struct OverlayEnd {
        ~OverlayEnd() { CTouchOverlay::destroyInstance(); }
    } overlayEnd;
    const std::vector<platform::gui::DisplayDevice> devices = {{L"touch", false, false, 1024, 0, 800, 600}};
    platform::gui::setDisplayDevices(&devices);
    CTouchOverlay& overlay = *CTouchOverlay::getInstance();
    ASSERT_EQ(overlay.CreateOverlay(eResolution800x600, eInputMouse), 1);
    platform::gui::setDisplayDevices(nullptr);
    EXPECT_FALSE(overlay.HasWorksheet());
    scratch.write("Base/layouts.xml",
                  std::string(R"(<Touchscreen width="800"><Panels>)") + kWorksheetPageElement + "</Panels></Touchscreen>");
    overlay.LoadLayoutsXML();
    auto* page = dynamic_cast<CTouchPanelWorksheet*>(overlay.FindPanel(CTouchPanelWorksheet::kPanelType, nullptr));
    ASSERT_NE(page, nullptr);
    // Hidden, the page tells whether the application has a form; shown, it
    // is the worksheet.
    EXPECT_TRUE(overlay.HasWorksheet());
    activate(L"VAS-Carotid");
    EXPECT_FALSE(overlay.HasWorksheet());

    // Another suite's form is read as soon as the suite is switched.
    kvzPath::setPath(kvzPath::Protocols, scratch.file("Protocols") + L"/");
    scratch.write("Protocols/Other/protocols.xml", R"(<protocols><protocol name="Other" consoleVersion="WQZ"/></protocols>)");
    scratch.write("Protocols/Other/worksheet.xml", R"(<w><ExamTemplate name="Abdomen" preset="ABD-Liver">)"
                                                   R"(<ExamSection name="Vessels" style="CheckBox"><Item name="Portalvein"/>)"
                                                   R"(</ExamSection></ExamTemplate></w>)");
    utilsOrvena::SetConsoleType(eConsoleWQZ);
    activate(L"ABD-Liver");
    ASSERT_EQ(overlay.LoadProtocol(CString(L"Other")), 1);
    ASSERT_EQ(page->GetLists().size(), 1u);
    EXPECT_EQ(page->GetCurrentTemplate().getFirstChild().getAttribute(L"name", L""), L"Vessels");
    activate(L"VAS-Carotid");
    page->Show(1, false, nullptr, true);
    EXPECT_TRUE(overlay.HasWorksheet());
}
