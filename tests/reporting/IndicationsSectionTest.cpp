/*
 * Checks how GenerateIndications turns the worksheet in a folder's study.xml into titles, labels,
 * disabled check boxes and selectors on a report page, and how OnComboChange writes a choice back.
 * The templates shown are those named like selected_application. A test writes the record with
 * study(), generates from the folder it returns and reads the controls through section and
 * combo(). Generating again reads the record anew and cuts the earlier selectors off from it.
 */
#include "SectionRig.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "platform/gui/CButton.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One study with the special cases. A check of -1 drops the item, and 2 counts as checked. Hidden
// has one item without a check and one with -1, so nothing is left to show and its title goes too.
// A single choice becomes a label instead of a selector, an empty value drops the item, and the
// Cardiac template does not match the selected application.
constexpr const char* kOneGeneralTemplate = R"x(<study><selected_application>Abdomen</selected_application>
<Worksheet>
  <ExamTemplate name="Abdomen" preset="General">
    <Group name="Findings" columns="3" style="CheckBox">
      <Item name="a" check="1"/><Item name="b" check="0"/><Item name="c" check="2"/><Item name="d" check="-1"/>
      <Item name="e" check="1"/><Item name="f" check="0"/>
    </Group>
    <Group name="Hidden" style="CheckBox"><Item name="x"/><Item name="y" check="-1"/></Group>
    <Group name="Sides" style="RadioButton">
      <Item name="Side" value="left"><Choice>Right</Choice><Choice>Left</Choice><Choice>left lower</Choice></Item>
      <Item name="Fixed" value="Only"><Choice>Only</Choice></Item>
      <Item name="Unset" value=""><Choice>One</Choice><Choice>Two</Choice></Item>
    </Group>
    <Group name="Again" style="DropList">
      <Item name="Side" value="R"><Choice>Right</Choice><Choice>Rear</Choice></Item>
      <Item name="Wrap" value="ri"><Choice>Right</Choice><Choice>Rear</Choice></Item>
    </Group>
    <Group name="Odd" style="Slider"><Item name="z" value="1"/></Group>
  </ExamTemplate>
  <ExamTemplate name="Cardiac" preset="Heart"><Group name="Not shown" style="CheckBox"><Item name="h" check="1"/></Group></ExamTemplate>
</Worksheet></study>)x";

// The indications over a report of one page.
struct IndicationsRig : MeasurementControlRig {
    // Set in the body because section is a member, built after the base part.
    IndicationsRig() { probe.report() = &section.report; }
    // A study folder with its record; the folder with its separator.
    std::wstring study(const std::string& text, const std::string& folder = "study")
    {
        // The separator is part of the result, because the tests append study.xml to it directly.
        return std::filesystem::path(scratch.folder.write(folder + "/study.xml", text)).parent_path().wstring() +
               L"/";
    }
    // Gives null for two matches as well as for none, so a result also proves that the tag is
    // unique on the page.
    const _controlData* combo(const wchar_t* tag) const
    {
        const auto found = controls(tag, section.page);
        return found.size() == 1 ? found.front() : nullptr;
    }
    SectionReport section{*this, 3};
};

using Texts = std::vector<std::wstring>;

} // namespace

TEST(IndicationsSection, GroupsShowTheirItemsAsBoxesLabelsAndSelectors)
{
    IndicationsRig r;
    r.control.GenerateIndications(r.study(kOneGeneralTemplate).c_str());

    // One template of the preset General: no title; the hidden group, the
    // unset item and the unknown style show nothing.
    EXPECT_EQ(r.section.lines(), (Texts{L"Findings", L"a", L"b", L"c", L"e", L"f", L"Sides", L"Side", L"Fixed",
                                        L"Only", L"Again", L"Side", L"Wrap"}));
    // Three columns of 266: a line of three boxes and one of two.
    std::vector<std::pair<int, int>> boxes;
    std::vector<int> checks;
    for (const _controlData* control : r.section.all())
        if (control->type == eReportCheckbox) {
            boxes.emplace_back(control->rect.left, control->rect.top);
            checks.push_back(dynamic_cast<CButton*>(control->wnd)->GetCheck());
            // The boxes show the record and take no input; choices are made in the selectors
            // alone.
            EXPECT_FALSE(control->wnd->IsWindowEnabled());
        }
    ASSERT_EQ(boxes.size(), 5u);
    // A third of the width of 800 is 266, and 239 is nine tenths of that, cut to a whole number.
    // The boxes of a line then stand 266 apart.
    EXPECT_EQ(boxes[0].first, 239);
    EXPECT_EQ(boxes[1].first, 266 + 239);
    EXPECT_EQ(boxes[2].first, 532 + 239);
    // The dropped item d leaves no gap: e is the fourth box and starts the second line, 30 lower.
    EXPECT_EQ(boxes[3], std::make_pair(239, boxes[0].second + 30));
    EXPECT_EQ(boxes[4].first, 266 + 239);
    // In the order a, b, c, e, f; the 2 of c shows as a plain check.
    EXPECT_EQ(checks, (std::vector<int>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_UNCHECKED}));

    // The selectors: tags by group index, the entry found by prefix from
    // the second on, round to the first.
    const _controlData* side = r.combo(L"[2_Side_combo]");
    // The index counts the hidden group too: Findings is 0, Hidden 1, Sides 2 and Again 3. It also
    // keeps the two items named Side apart.
    const _controlData* again = r.combo(L"[3_Side_combo]");
    const _controlData* wrap = r.combo(L"[3_Wrap_combo]");
    ASSERT_TRUE(side && again && wrap);
    const auto selected = [](const _controlData* control) {
        return dynamic_cast<CComboBox*>(control->wnd)->GetCurSel();
    };
    // The value left finds Left at 1 before left lower at 2, without regard to case. R fits both
    // Right and Rear, and the search from 1 on gives Rear. ri does not fit Rear, so the search
    // comes round to Right at 0.
    EXPECT_EQ(selected(side), 1);
    EXPECT_EQ(selected(again), 1);
    EXPECT_EQ(selected(wrap), 0);
    EXPECT_EQ(side->rect.left, 600);
    EXPECT_TRUE(r.controls(L"[3_Unset_combo]", r.section.page).empty());
}

TEST(IndicationsSection, AChoiceIsWrittenIntoTheStudyRecord)
{
    IndicationsRig r;
    const std::wstring folder = r.study(kOneGeneralTemplate);
    r.control.GenerateIndications(folder.c_str());
    const _controlData* side = r.combo(L"[2_Side_combo]");
    ASSERT_NE(side, nullptr);
    auto* box = dynamic_cast<CComboBox*>(side->wnd);
    // As with a Windows combo box, setting the selection from code sends no notification, so the
    // handler is called by hand.
    box->SetCurSel(2);
    r.control.OnComboChange(side->id, box);
    // Read again from disk, so the checks see what was saved and not a copy in memory.
    const CEntity saved((folder + L"study.xml").c_str(), 0);
    const auto value = [&saved](const wchar_t* item) {
        return saved.GetValueEntity(item, false).GetAttribute(L"value", L"(none)");
    };
    // The path names the group because two items are called Side.
    EXPECT_EQ(value(L"./Worksheet/ExamTemplate/Group[@name='Sides']/Item[@name='Side']"), L"left lower");
    // The other selector's item is untouched.
    EXPECT_EQ(value(L"./Worksheet/ExamTemplate/Group[@name='Again']/Item[@name='Side']"), L"R");
}

TEST(IndicationsSection, TemplatesAreTitledUnlessOneGeneralStandsAlone)
{
    IndicationsRig r;
    // Beside other templates of the application even General gets its title. The third template
    // has no preset and adds no title line.
    r.control.GenerateIndications(r.study(R"(<study><selected_application>Abdomen</selected_application><Worksheet>
      <ExamTemplate name="Abdomen" preset="General"/><ExamTemplate name="Abdomen" preset="Liver"/>
      <ExamTemplate name="Abdomen"/></Worksheet></study>)")
                                      .c_str());
    EXPECT_EQ(r.section.lines(), (Texts{L"Template: General", L"Template: Liver"}));
    EXPECT_EQ(r.section.titled(L"Template: General").front()->printSetting, 0x21);
}

TEST(IndicationsSection, NoOrZeroColumnsTakeOneColumn)
{
    // Both values fall back to one column of the full 800: the box starts at 720, nine tenths of
    // it, and ends at the right edge, and the second item goes to the next line.
    for (const char* columns : {"0", "-2"}) {
        IndicationsRig r;
        r.control.GenerateIndications(r.study(std::string(R"(<study><selected_application>A</selected_application>
          <Worksheet><ExamTemplate name="A"><Group name="G" style="CheckBox" columns=")") +
                                              columns + R"("><Item name="a" check="1"/><Item name="b" check="1"/>
          </Group></ExamTemplate></Worksheet></study>)")
                                          .c_str());
        std::vector<CRect> boxes;
        for (const _controlData* control : r.section.all())
            if (control->type == eReportCheckbox)
                boxes.push_back(control->rect);
        ASSERT_EQ(boxes.size(), 2u) << columns;
        EXPECT_EQ(boxes[0].left, 720) << columns;
        EXPECT_EQ(boxes[0].right, 800) << columns;
        EXPECT_EQ(boxes[1].top, boxes[0].top + 30) << columns;
    }
}

TEST(IndicationsSection, TheLastAddedPageWithRoomTakesThem)
{
    IndicationsRig r;
    CReportPageWnd* first = r.section.report.AddPage(0);
    CReportPageWnd* second = r.section.report.AddPage(0);
    // Both pages are marked as added and both are empty, so their order decides: the later one
    // takes the groups, and the page the section started on stays empty.
    first->m_addedPage = 1;
    second->m_addedPage = 1;
    r.control.GenerateIndications(r.study(kOneGeneralTemplate).c_str());
    EXPECT_TRUE(r.section.lines(r.section.page).empty());
    EXPECT_TRUE(r.section.lines(first).empty());
    EXPECT_EQ(r.section.lines(second).front(), L"Findings");
}

TEST(IndicationsSection, AnEmptyPathTakesTheCurrentStudyAndAMissingRecordChangesNothing)
{
    IndicationsRig r;
    // The store's root in the scratch folder, and no unassigned study made
    // for want of a current one.
    kvzPath::setPath(kvzPath::PatientInfo, (r.scratch.folder.path() / "patients/").wstring());
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    // Counted before three calls that find nothing to show: no current study, a record without a
    // worksheet and a folder without a record.
    const int before = r.section.page->GetControlCount();
    r.control.GenerateIndications(L"");
    r.control.GenerateIndications(r.study("<study/>").c_str());
    r.control.GenerateIndications((r.scratch.folder.path() / "nowhere/").wstring().c_str());
    EXPECT_EQ(r.section.page->GetControlCount(), before);

    // This record gets a folder of its own, apart from the empty one written above.
    const std::wstring folder = r.study(kOneGeneralTemplate, "current");
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    Patient::GetCollection()->SetPatientStudy(CEntity(L"patient"), CEntity((folder + L"study.xml").c_str(), 0));
    r.control.GenerateIndications(L"");
    // The collection is reached through static calls and would outlive this test, so it is dropped
    // here.
    Patient::SetCollection(nullptr);
    EXPECT_EQ(r.section.lines().front(), L"Findings");
    // Asking for the current study must not create the store's folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(r.scratch.folder.path() / "patients"));
}

TEST(IndicationsSection, ASelectorOfAnEarlierGenerationNoLongerWritesTheRecord)
{
    IndicationsRig r;
    const std::wstring folder = r.study(kOneGeneralTemplate);
    const std::wstring path = folder + L"study.xml";
    r.control.GenerateIndications(folder.c_str());
    // Taken before the second generation, which may put another selector with the same tag on the
    // page; combo() gives null for two.
    const _controlData* earlier = r.combo(L"[2_Side_combo]");
    ASSERT_NE(earlier, nullptr);
    // The record changes on disk; the next generation reads it again.
    {
        // The first generation has already loaded the record, so its copy lacks this value.
        CEntity record(path.c_str(), 0);
        record.SetValue(L"Rt_ICA", CEntityValue(std::wstring(L"Carotid - Rt ICA")));
        ASSERT_TRUE(record.Save());
    }
    r.control.GenerateIndications(folder.c_str());
    auto* box = dynamic_cast<CComboBox*>(earlier->wnd);
    // The shown choice is 1, so 0 is a real change that a selector still tied to the record would
    // save.
    box->SetCurSel(0);
    r.control.OnComboChange(earlier->id, box);
    // Had the earlier selector saved the copy it was made from, Rt_ICA would be gone from the
    // file.
    EXPECT_EQ(CEntity(path.c_str(), 0).GetValueString(L"Rt_ICA", L""), L"Carotid - Rt ICA");
}
