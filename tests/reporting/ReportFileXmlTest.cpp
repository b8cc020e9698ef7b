/*
 * Exercises the XML form of report documents in both directions: files written as text are read
 * into fresh documents, and saved documents are queried with XPath and then read back. Small
 * builders wrap control elements into a complete report, so a test spells out little more than the
 * elements it is about. Several tests deal with combo box lists, which boxes of one tag can share
 * and which a save writes once. Others feed in files that are broken, oversized or placed beyond
 * the page, or ask for the tags or the identity alone.
 */
#include "ReportFileRig.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/ReportControlFile.h"
#include "Presets/CApplication.h"
#include "platform/CArchive.h"
#include "platform/Utf8.h"
#include "platform/gui/CButton.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <tuple>
#include <utility>

namespace {

class ReportFileXml : public ::testing::Test, protected ReportFileRig {
protected:
    std::filesystem::path write(const std::string& name, const std::string& text)
    {
        return std::filesystem::path(scratch.write(name, text));
    }
    // A report file holding the page's controls after a header of one edit.
    std::filesystem::path page(const std::string& controls, const std::string& more = "")
    {
        // The second argument lands after the page but inside the root, where a test can put lists
        // that controls of the page refer to by tag.
        return write("p.rpt.xml", "<Report name=\"x\" type=\"report\" id=\"1\" appID=\"3\"><Header/><Page type=\"0\">" +
                                      controls + "</Page>" + more + "</Report>");
    }
    // The control must exist, as its window is taken without a check; a control that is not a
    // combo box gives null.
    static CComboBox* combo(CReportPageWnd* page, int id)
    {
        return dynamic_cast<CComboBox*>(page->GetControlByID(id)->wnd);
    }
};

TEST_F(ReportFileXml, WritesHeaderThenPagesThenTemplatesAndLeavesOutWhatIsNotKept)
{
    // Made with type master template, application 3 and id 9 by the rig; the root's attributes are
    // compared with these below.
    auto report = created();
    report->AddHeaderEdit(1, CRect(10, 10, 200, 30), L"Dr. Who", L"[doctor]", 0, 0, 0, kPrintVisible);
    report->AddHeaderStatic(2, CRect(10, 40, 200, 60), L"Clinic", L"", 120, 1, kPrintVisible | kPrintBold);
    report->AddPage(0)->AddStatic(11, CRect(0, 0, 100, 20), L"first", L"", L"", 0, 0, 2, 0, kPrintVisible);
    CReportPageWnd* second = report->AddPage(0);
    second->AddEdit(21, CRect(0, 0, 100, 20), L"kept", L"[a]", L"", 0, 0, 0, 0, 0, kPrintVisible);
    second->AddEdit(22, CRect(0, 30, 100, 50), L"made", L"", L"", 0, 0, 0, 0, 1, kPrintVisible);
    CReportPageWnd* temporary = report->AddPage(0);
    // A page marked temporary is left out of the file as a whole, together with its edit 31, which
    // is not a generated one.
    temporary->SetTempPage(1);
    temporary->AddEdit(31, CRect(0, 0, 100, 20), L"temporary", L"", L"", 0, 0, 0, 0, 0, kPrintVisible);
    CReportPageWnd* mmt = report->AddTemplate(0);
    mmt->SetMmtTemplate(2);
    mmt->AddStatic(41, CRect(0, 0, 100, 20), L"row", L"", L"", 0, 0, 0, 0, kPrintVisible);
    report->SetWorksheetPath(CString((scratch.path() / "a.rpt").wstring()));

    ASSERT_TRUE(report->Save());
    // Save appends ".xml" to a path without it and makes the result the document's path; nothing
    // is created under the old name.
    const std::filesystem::path saved = scratch.path() / "a.rpt.xml";
    EXPECT_EQ(report->GetWorksheetPath().str(), saved.wstring());
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "a.rpt"));
    // Four children: the header, the two lasting pages and the template. A template is a Page
    // element too, told apart by its mmtTemplate attribute, which ordinary pages do not carry.
    EXPECT_EQ(xpath(saved, "concat(name(/Report/*[1]),' ',name(/Report/*[2]),' ',name(/Report/*[3]),' ',"
                           "name(/Report/*[4]),' ',count(/Report/*))"),
              "Header Page Page Page 4");
    EXPECT_EQ(xpath(saved, "string(/Report/Page[3]/@mmtTemplate)"), "2");
    EXPECT_EQ(xpath(saved, "count(/Report/Page[1]/@mmtTemplate)"), "0");
    EXPECT_EQ(xpath(saved, "count(//Control[@id=22 or @id=31])"), "0");
    EXPECT_EQ(xpath(saved, "string(/Report/Page[2]/Control/@caption)"), "kept");
    EXPECT_EQ(xpath(saved, "string(/Report/Page[1]/Control/@captionAlign)"), "center");
    // The rig created the document under the name "Exam", yet the file carries the name of
    // application 3.
    EXPECT_EQ(xpath(saved, "concat(/Report/@name,'|',/Report/@type,'|',/Report/@id,'|',/Report/@appID)"),
              std::string(platform::toUtf8(CApplication(static_cast<clinicalApps>(3)).getName())) +
                  "|master template|9|3");
    // Header controls write their subset: no second tag or edit mode.
    EXPECT_EQ(xpath(saved, "concat(/Report/Header/Control[1]/@caption,'|',/Report/Header/Control[1]/@tag,'|',"
                           "count(/Report/Header/Control[1]/@tag2),'|',/Report/Header/Control[2]/@printFont,'|',"
                           "/Report/Header/Control[2]/@captionAlign)"),
              "Dr. Who|[doctor]|0|bold|right");

    // The alignment passes through words in the file: 2 is written as "center" and 1 as "right",
    // and "center" has to come back as 2.
    const auto back = readXml(saved);
    ASSERT_EQ(back->GetPageCount(true), 2);
    ASSERT_EQ(back->GetTemplateCount(), 1);
    EXPECT_EQ(back->GetTemplate(0)->GetMmtTemplate(), 2);
    const _controlData* centred = back->GetPage(0)->GetControlByID(11);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->align, 2);
    EXPECT_EQ(back->GetHeaderCount(), 2);
    EXPECT_EQ(CReportWnd::GetControlText(*back->GetHeaderControl(0)).str(), L"Dr. Who");
    EXPECT_EQ(back->GetHeaderControl(1)->printSetting, kPrintVisible | kPrintBold);
    EXPECT_EQ(back->IsPagesLoaded(), 1);
}

TEST_F(ReportFileXml, MultiLineTextKeepsItsLineBreaksInXmlAndArchiveFiles)
{
    auto report = created(kReportDocument);
    // A lone line feed is given here, and a mixture of both line endings below. The controls hold
    // each break as CR LF.
    report->AddHeaderEdit(1, CRect(10, 10, 200, 50), L"Ward 3\nEast", L"", 0, 0, 1, kPrintVisible);
    CReportPageWnd* page = report->AddPage(0);
    page->AddEdit(2, CRect(0, 0, 300, 60), L"first\r\nsecond\nthird", L"[a]", L"", 0, 0, 0, 1, 0, kPrintVisible);
    const std::wstring body = L"first\r\nsecond\r\nthird";
    const auto texts = [](const CReportWnd& document) {
        return std::pair{CReportWnd::GetControlText(*document.GetHeaderControl(0)).str(),
                         CReportWnd::GetControlText(*document.GetPage(0)->GetControlByID(2)).str()};
    };
    const std::pair<std::wstring, std::wstring> expected{L"Ward 3\r\nEast", body};
    // Compared before anything is saved, so that a failure further down points to the file and not
    // to the controls. The existing CR LF has not been doubled.
    EXPECT_EQ(texts(*report), expected);

    report->SetWorksheetPath(CString((scratch.path() / "m.rpt").wstring()));
    ASSERT_TRUE(report->Save());
    const std::filesystem::path xml = scratch.path() / "m.rpt.xml";
    std::ifstream in(xml, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The breaks must be written as character references, because an XML parser turns a literal
    // line break inside an attribute into a space.
    EXPECT_NE(bytes.find("first&#xD;&#xA;second&#xD;&#xA;third"), std::string::npos) << bytes;
    const auto back = readXml(xml);
    ASSERT_EQ(back->GetPageCount(true), 1);
    EXPECT_EQ(texts(*back), expected);

    const std::filesystem::path archive = scratch.path() / "m.rpt";
    {
        // The same document goes through the archive form as well; its path differs from the saved
        // XML file by the missing ".xml".
        platform::CArchive out(archive, platform::CArchive::store);
        report->serialize(out, &window);
        ASSERT_TRUE(out.Close());
    }
    auto read = fresh();
    platform::CArchive reader(archive);
    read->serialize(reader, &window);
    ASSERT_EQ(read->GetPageCount(true), 1);
    EXPECT_EQ(CReportWnd::GetControlText(*read->GetPage(0)->GetControlByID(2)).str(), body);
}

TEST_F(ReportFileXml, ReadsAttributesWithTheirDefaults)
{
    const auto report = readXml(page(R"(
        <Control id="1" type="1" rLeft="5" rTop="6" rWidth="100" rHeight="20" caption="left" captionAlign="LEFT"/>
        <Control id="2" type="1" caption="odd" captionAlign="justified"/>
        <Control id="3" type="0" caption="plain"/>
        <Control id="4" type="0" caption="shown" printSetting="Visible" printFont="BOLD"/>
        <Control id="5" type="10" caption="unknown"/>
        <Control caption="no type"/>
        <Something id="6" type="2" caption="check" check="1" readOnly="1"/>)"));
    CReportPageWnd* page = report->GetPage(0);
    ASSERT_NE(page, nullptr);
    // Seven elements give five controls: the unknown type 10 and the element without a type are
    // skipped, while the name of the element does not matter, as "Something" shows.
    ASSERT_EQ(page->GetControlCount(), 5);
    const _controlData* left = page->GetControlByID(1);
    // The file holds a width and a height, the control its right and bottom edges: 5 + 100 = 105
    // and 6 + 20 = 26.
    EXPECT_EQ(left->rect, CRect(5, 6, 105, 26));
    // An unrecognized word falls back to 2, as control 2 shows, so the 0 here proves that "LEFT"
    // was understood in spite of its capitals.
    EXPECT_EQ(left->align, 0);
    EXPECT_EQ(page->GetControlByID(2)->align, 2);
    EXPECT_EQ(page->GetControlByID(3)->printSetting, 0) << "a page control prints only when its file says so";
    EXPECT_EQ(page->GetControlByID(4)->printSetting, kPrintVisible | kPrintBold);
    EXPECT_EQ(page->GetControlByID(5), nullptr);
    const _controlData* check = page->GetControlByID(6);
    ASSERT_NE(check, nullptr) << "after the skipped controls";
    EXPECT_EQ(dynamic_cast<CButton*>(check->wnd)->GetCheck(), BST_CHECKED);
    // For a check box, readOnly ends up as a disabled window.
    EXPECT_FALSE(check->wnd->IsWindowEnabled());
}

TEST_F(ReportFileXml, HeaderControlsPrintUnlessTheFileSaysOtherwise)
{
    const auto report = readXml(write("h.rpt.xml", R"(<Report type="REPORT"><Header>
        <Control id="1" type="0" caption="a"/>
        <Control id="2" type="1" caption="b" printSetting="not visible"/>
        <Control id="3" type="2" caption="skipped"/>
        <Control id="300" type="8" rLeft="0" rTop="50" rWidth="700" rHeight="0"/>
      </Header></Report>)"));
    // The type is matched without regard to case. A root without a name gives an empty one, and a
    // root without an id gives -1.
    EXPECT_EQ(report->GetType(), kReportDocument);
    EXPECT_EQ(report->GetName().str(), L"");
    EXPECT_EQ(report->GetID(), -1);
    // The check box is skipped, as the header takes no control of type 2; the edit, the static
    // text and the line remain.
    ASSERT_EQ(report->GetHeaderCount(), 3);
    // With no printSetting in the file, a header control is visible and regular, whereas a page
    // control gets 0.
    EXPECT_EQ(report->GetHeaderControl(0)->printSetting, kPrintVisible | kPrintRegular);
    EXPECT_EQ(report->GetHeaderControl(1)->printSetting, 0);
    EXPECT_EQ(report->GetHeaderControl(2)->type, eReportLine);
    // A line may have no height: top and bottom are both 50, and it is not dropped for its empty
    // rectangle.
    EXPECT_EQ(report->GetHeaderControl(2)->rect, CRect(0, 50, 700, 50));
}

TEST_F(ReportFileXml, ComboBoxesTakeTheirOwnListElseTheFirstSharedListOfTheirTag)
{
    const auto report = readXml(page(R"(
        <Control id="1" type="4" tag="[side]" dropList="1"/>
        <Control id="2" type="4" tag="[none]"/>
        <Control id="3" type="4" tag="[side]"><List selected="0"><Item id="7" name="own"/></List></Control>
        <Control id="4" type="4"><List selected="2"><Item id="1" name="a"/><Item id="2" name="b"/></List></Control>
        <Control id="5" type="4"><List selected="-1"><Item name="unnamed"/></List></Control>)",
                                     R"(<Extras><List tag="[other]"><Item id="9" name="wrong"/></List>
               <List tag="[side]" selected="1"><Item id="10" name="left"/><Item id="11" name="right"/></List>
               <List tag="[side]"><Item id="12" name="second"/></List></Extras>)"));
    CReportPageWnd* page = report->GetPage(0);
    ASSERT_NE(page, nullptr);
    CComboBox* shared = combo(page, 1);
    // The list with the tag "[other]" comes first in the file and is passed over. Of the two lists
    // tagged "[side]" the first is used, and it brings its selection along.
    ASSERT_EQ(shared->GetCount(), 2);
    EXPECT_EQ(shared->GetLBText(1), L"right");
    EXPECT_EQ(shared->GetItemData(1), 11);
    EXPECT_EQ(shared->GetCurSel(), 1);
    // The drop list flag belongs to the control, not to the shared list.
    EXPECT_EQ(page->GetControlByID(1)->dropList, 1);
    EXPECT_EQ(combo(page, 2)->GetCount(), 0);
    ASSERT_EQ(combo(page, 3)->GetCount(), 1);
    // The box has the tag of the shared lists too, but a list of its own comes first.
    EXPECT_EQ(combo(page, 3)->GetLBText(0), L"own");
    EXPECT_EQ(combo(page, 4)->GetCount(), 2);
    // The selection counts from 0, so with two entries 1 is the highest valid value and 2 leaves
    // the box without a selection.
    EXPECT_EQ(combo(page, 4)->GetCurSel(), -1) << "a selection past the entries";
    EXPECT_EQ(combo(page, 5)->GetCurSel(), -1);
    // An entry without an id gets -1 as its item data.
    EXPECT_EQ(static_cast<int>(combo(page, 5)->GetItemData(0)), -1);
}

TEST_F(ReportFileXml, TheSharedListOfATagIsTheFirstInTheFileWhereverItLies)
{
    // The first list of "[side]" is the own list of a control on the second
    // page; a list without a tag is shared by none.
    auto report = readXml(write("shared.rpt.xml", R"(<Report name="x" type="report" id="1" appID="3">
        <Page type="0">
          <Control id="1" type="4" tag="[side]"/><Control id="2" type="4" tag="[side]"/>
          <Control id="3" type="4" tag=""/><Control id="4" type="4" tag="[untagged]"/>
        </Page>
        <Page type="0"><Control id="5" type="4" tag="[other]">
          <List tag="[side]" selected="0"><Item id="3" name="nested"/></List></Control></Page>
        <List tag="[side]"><Item id="4" name="later"/></List>
        <List><Item id="5" name="untagged"/></List><List tag=""><Item id="6" name="empty tag"/></List>
        </Report>)"));
    ASSERT_EQ(report->GetPageCount(true), 2);
    CReportPageWnd* page = report->GetPage(0);
    // Both boxes stand before the list in the file and on another page, so the lists have to be
    // known before the controls are filled. The later "[side]" list under the root is not used.
    for (int id : {1, 2}) {
        ASSERT_EQ(combo(page, id)->GetCount(), 1) << id;
        EXPECT_EQ(combo(page, id)->GetLBText(0), L"nested");
        EXPECT_EQ(combo(page, id)->GetItemData(0), 3);
        EXPECT_EQ(combo(page, id)->GetCurSel(), 0);
    }
    // A box whose tag is empty matches a list whose tag is present and empty; the list with no tag
    // attribute at all, "untagged", is passed over.
    ASSERT_EQ(combo(page, 3)->GetCount(), 1);
    EXPECT_EQ(combo(page, 3)->GetLBText(0), L"empty tag");
    EXPECT_EQ(combo(page, 4)->GetCount(), 0);
    // The box's own list serves it even though the list bears the tag "[side]" and the box
    // "[other]".
    EXPECT_EQ(combo(report->GetPage(1), 5)->GetLBText(0), L"nested");
}

// Boxes of one tag holding the first list of that tag the file writes
// take that list when read instead of a copy of their own; others, and
// boxes without a tag, keep their own.
TEST_F(ReportFileXml, ComboBoxesHoldingOneListSaveItOnceAndReadItBack)
{
    // Boxes 1 to 5 all start with the shared list, right selected.
    std::string boxes;
    for (int id = 1; id <= 5; ++id)
        boxes += R"(<Control id=")" + std::to_string(id) + R"(" type="4" tag="[side]"/>)";
    boxes += R"(<Control id="6" type="4"><List selected="1"><Item id="1" name="left"/><Item id="2" name="right"/>)"
             R"(</List></Control><Control id="7" type="4" tag="[other]"/>)";
    auto report = readXml(page(boxes, R"(<Extras><List tag="[side]" selected="1"><Item id="1" name="left"/>)"
                                      R"(<Item id="2" name="right"/></List></Extras>)"));
    CReportPageWnd* page = report->GetPage(0);
    ASSERT_NE(page, nullptr);
    // Box 3 now differs from the shared list in its selection and box 4 in the data of an entry.
    // Either difference is enough for a list of their own.
    combo(page, 3)->SetCurSel(0);
    combo(page, 4)->SetItemData(1, 9);
    // A second page's box shares the first page's list.
    report->AddPage(0)->AddCombo(8, CRect(0, 0, 100, 20), L"[side]", L"", 0, 0, 0, 0, kPrintVisible);
    report->SetWorksheetPath(CString((scratch.path() / "shared.rpt.xml").wstring()));
    ASSERT_TRUE(report->Save());
    const std::filesystem::path saved = scratch.path() / "shared.rpt.xml";
    // Of eight boxes, 2 and 5 write no list, which leaves six. Two of those carry a tag: the
    // "[side]" list of box 1, which 2 and 5 refer to, and the "[other]" list of box 7. Box 6 holds
    // equal entries but has no tag to share them by.
    EXPECT_EQ(xpath(saved, "concat(count(//List),'|',count(//List[@tag]),'|',//Control[@id=1]/List/@tag,'|',"
                           "count(//Control[@id=2 or @id=5]/List),'|',count(//Control[@id=6]/List/@tag))"),
              "6|2|[side]|0|0");

    const auto back = readXml(saved);
    CReportPageWnd* read = back->GetPage(0);
    ASSERT_NE(read, nullptr);
    struct Box {
        int id;
        int count;
        int selected;
        int secondData;
    };
    // Id, number of entries, selection and item data of the second entry. Boxes 2 and 5 get
    // everything from the list of box 1, while 3 and 4 show their own changes.
    for (const Box& box : {Box{1, 2, 1, 2}, Box{2, 2, 1, 2}, Box{3, 2, 0, 2}, Box{4, 2, 1, 9}, Box{5, 2, 1, 2},
                           Box{6, 2, 1, 2}, Box{7, 0, -1, 0}}) {
        CComboBox* again = combo(read, box.id);
        ASSERT_EQ(again->GetCount(), box.count) << box.id;
        EXPECT_EQ(again->GetCurSel(), box.selected) << box.id;
        // Box 7 has no entries, so there is no second one to look at.
        if (box.count > 1) {
            EXPECT_EQ(again->GetLBText(1), L"right") << box.id;
            EXPECT_EQ(static_cast<int>(again->GetItemData(1)), box.secondData) << box.id;
        }
    }
    ASSERT_NE(back->GetPage(1), nullptr);
    // An empty box has to write its empty list: without one it would take the shared "[side]" list
    // on reading and come back with two entries.
    EXPECT_EQ(combo(back->GetPage(1), 8)->GetCount(), 0);
}

// A box's text that is its selected entry, whole or as far as its field
// holds it, is in the list already: the file keeps that entry once however
// many boxes share the list, and reads back to the same boxes.
TEST_F(ReportFileXml, ABoxShowingItsSelectedEntryWritesNoCaption)
{
    // Longer than a box's field holds.
    const std::string longEntry(40000, 'w');
    std::string boxes;
    for (int id = 1; id <= 3; ++id)
        boxes += R"(<Control id=")" + std::to_string(id) + R"(" type="4" tag="[s]"/>)";
    // Box 4 has a tag and a list that no other box uses; boxes 5 and 6 join 1 to 3 in sharing
    // "[s]".
    boxes += R"(<Control id="4" type="4" dropList="1" tag="[own]"><List selected="0"><Item id="7" name="own"/>)"
             R"(</List></Control><Control id="5" type="4" tag="[s]"/><Control id="6" type="4" tag="[s]"/>)";
    auto report = readXml(page(boxes, R"(<List tag="[s]" selected="1"><Item id="1" name="short"/><Item id="2" name=")" +
                                          longEntry + R"("/></List>)"));
    CReportPageWnd* page = report->GetPage(0);
    ASSERT_NE(page, nullptr);
    // Counts whole copies of the long entry in the file. Stepping on by one character finds no
    // second match in a single copy, since 39999 letters are left. Text cut short is not counted,
    // so captions are checked separately.
    const auto timesHeld = [&](const std::filesystem::path& file) {
        const std::string text = readFileBytes(file);
        std::size_t held = 0;
        for (std::size_t at = text.find(longEntry); at != std::string::npos; at = text.find(longEntry, at + 1))
            ++held;
        return held;
    };
    const std::filesystem::path unchanged = scratch.path() / "unchanged.rpt.xml";
    report->SetWorksheetPath(CString(unchanged.wstring()));
    ASSERT_TRUE(report->Save());
    // Five boxes show the long entry as their selection, yet it stands in the file a single time,
    // in the shared list.
    EXPECT_EQ(timesHeld(unchanged), 1u);
    EXPECT_EQ(xpath(unchanged, "count(//Control[@caption])"), "0");

    // Selecting the short entry makes this box differ from the shared list, so it is saved with a
    // list of its own.
    combo(page, 2)->SetCurSel(0);
    // A text typed into the field is no entry: it is kept.
    combo(page, 5)->SetCurSel(-1);
    COMBOBOXINFO info;
    // The text field is a child window of the combo box, and the typed text has to be set there.
    ASSERT_TRUE(combo(page, 5)->GetComboBoxInfo(&info));
    ASSERT_NE(info.hwndItem, nullptr);
    CWnd::FromHandle(info.hwndItem)->SetWindowText(L"typed");
    const std::filesystem::path saved = scratch.path() / "captions.rpt.xml";
    report->SetWorksheetPath(CString(saved.wstring()));
    ASSERT_TRUE(report->Save());

    // Four lists: the shared one, those of boxes 2 and 5, and the one that box 4 had from the
    // start.
    EXPECT_EQ(xpath(saved, "concat(count(//Control[@caption]),'|',//Control[@id=5]/@caption,'|',count(//List))"),
              "1|typed|4");
    // Once in the shared list and once in each of the two lists of the
    // boxes whose selection left the shared one: in no caption.
    EXPECT_EQ(timesHeld(saved), 3u);

    const auto back = readXml(saved);
    CReportPageWnd* read = back->GetPage(0);
    ASSERT_NE(read, nullptr);
    for (const auto& [id, count, selected] :
         {std::tuple{1, 2, 1}, std::tuple{2, 2, 0}, std::tuple{3, 2, 1}, std::tuple{4, 1, 0}, std::tuple{6, 2, 1}}) {
        CComboBox* box = combo(read, id);
        ASSERT_EQ(box->GetCount(), count) << id;
        EXPECT_EQ(box->GetCurSel(), selected) << id;
        // The last entry tells the boxes apart: the long one where there are two entries, "own" in
        // box 4. It must come back in full, although the text field cannot hold all of it.
        EXPECT_EQ(box->GetLBText(box->GetCount() - 1), count == 2 ? std::wstring(longEntry.begin(), longEntry.end()) : L"own")
            << id;
    }
}

TEST_F(ReportFileXml, ComboBoxEntriesAndChecksSurviveARoundTrip)
{
    auto report = created();
    CReportPageWnd* page = report->AddPage(0);
    // The two flags checked later in the file are the second tag "t2" and the edit mode 1 right
    // after it.
    CCustomCombo* box = page->AddCombo(1, CRect(0, 0, 100, 20), L"[c]", L"t2", 1, 0, 1, 0, kPrintVisible);
    box->SetItemData(box->AddString(L"one"), 4);
    box->SetItemData(box->AddString(L"two"), 5);
    box->SetCurSel(1);
    page->AddRadio(2, CRect(0, 30, 100, 50), L"yes", L"[r]", L"", 0, 0, 0, kPrintVisible)->SetCheck(BST_CHECKED);
    page->AddListbox(3, CRect(0, 60, 100, 160), L"[list]", L"", 0, 1, 0, kPrintVisible);
    report->SetWorksheetPath(CString((scratch.path() / "b.rpt.xml").wstring()));
    ASSERT_TRUE(report->Save());
    const std::filesystem::path saved = scratch.path() / "b.rpt.xml";
    // A list box is written with a List element even when it holds nothing, and its selection is
    // then given as 0.
    EXPECT_EQ(xpath(saved, "concat(//Control[@id=3]/List/@selected,'|',count(//Control[@id=3]/List/Item))"), "0|0");
    EXPECT_EQ(xpath(saved, "concat(//Control[@id=1]/@editMode,'|',//Control[@id=1]/@tag2)"), "1|t2");

    const auto back = readXml(saved);
    CReportPageWnd* read = back->GetPage(0);
    ASSERT_NE(read, nullptr);
    CComboBox* again = combo(read, 1);
    ASSERT_EQ(again->GetCount(), 2);
    EXPECT_EQ(again->GetLBText(0), L"one");
    EXPECT_EQ(again->GetItemData(1), 5);
    EXPECT_EQ(again->GetCurSel(), 1);
    EXPECT_EQ(read->GetControlByID(1)->editMode, 1);
    EXPECT_EQ(dynamic_cast<CButton*>(read->GetControlByID(2)->wnd)->GetCheck(), BST_CHECKED);
    EXPECT_NE(read->GetControlByID(3), nullptr);
}

TEST_F(ReportFileXml, ATypeWithoutTextIsWrittenEmptyAndReadAsNone)
{
    // 7 is a type that has no word in the file.
    auto report = created(7);
    report->SetWorksheetPath(CString((scratch.path() / "c.rpt.xml").wstring()));
    ASSERT_TRUE(report->Save());
    const std::filesystem::path saved = scratch.path() / "c.rpt.xml";
    // An XPath query gives an empty string for a missing attribute as well, so the count of 1 is
    // what proves that the attribute is there.
    EXPECT_EQ(xpath(saved, "concat('[',/Report/@type,']',count(/Report/@type))"), "[]1");
    EXPECT_EQ(readXml(saved)->GetType(), 0);
}

TEST_F(ReportFileXml, AHeartRateFieldSetsThePageAndTheDocumentRate)
{
    const auto report = readXml(page(R"(<Control id="1" type="0" tag="[HR]" caption="72 BPM"/>)"));
    ASSERT_NE(report->GetPage(0), nullptr);
    EXPECT_EQ(report->GetPage(0)->GetReportHR(), 72);
    EXPECT_EQ(report->GetReportHR(), 72);
    // Every "BPM" goes, one that closes only once another inside it is gone
    // too.
    for (const auto& [caption, rate] : {std::pair{"BPM 7BBPMPM2 BPM", 72}, std::pair{"BPMBPM", 0}}) {
        const auto spelled = readXml(page(std::string(R"(<Control id="1" type="0" tag="[HR]" caption=")") + caption +
                                          R"("/>)"));
        // Removal repeats until no "BPM" is left: "7BBPMPM2" first becomes "7BPM2" and then "72".
        // A caption with nothing else in it gives 0.
        EXPECT_EQ(spelled->GetPage(0)->GetReportHR(), rate) << caption;
    }
    const auto other = readXml(page(R"(<Control id="1" type="0" tag="[hr]" caption="72 BPM"/>)"));
    // The tag is compared with regard to case, so "[hr]" is an ordinary field and the page's rate
    // stays at -1, its value when no rate was found.
    EXPECT_EQ(other->GetPage(0)->GetReportHR(), -1);
}

TEST_F(ReportFileXml, TheRootsApplicationBecomesTheScreens)
{
    screen.app = 5;
    // The document is dropped at once; what counts is its effect on the screen, which outlives it.
    // An id of -1 leaves the application as it was.
    readXml(write("d.rpt.xml", R"(<Report appID="-1"/>)"));
    EXPECT_EQ(screen.app, 5);
    readXml(write("e.rpt.xml", R"(<Report appID="12"/>)"));
    EXPECT_EQ(screen.app, 12);
}

TEST_F(ReportFileXml, AFileThatDoesNotParseLoadsNoPages)
{
    auto report = created();
    // The text breaks off inside an attribute, after a page has already been opened, and still no
    // page may remain.
    report->SetWorksheetPath(CString(write("broken.rpt.xml", "<Report><Page type=\"0\"><Control id=").wstring()));
    report->LoadPages();
    EXPECT_EQ(report->GetPageCount(true), 0);
    EXPECT_EQ(report->IsPagesLoaded(), 0);
    report->SetWorksheetPath(CString((scratch.path() / "missing.rpt.xml").wstring()));
    report->LoadPages();
    EXPECT_EQ(report->GetPageCount(true), 0);
    report->SetWorksheetPath(CString());
    EXPECT_FALSE(report->Save());
}

TEST_F(ReportFileXml, ControlsBeyondThePageAreCutToItOrLeftOutWithALogLine)
{
    // Top plus height is 2147483648, one more than a 32-bit integer holds, so the sum has to be
    // formed in a wider type or be limited.
    const std::string header = R"(<Header><Control id="9" type="1" rLeft="10" rTop="2147483647" rHeight="1"/></Header>)";
    const auto path = write("edges.rpt.xml",
                            R"(<Report name="x" type="report" id="1" appID="3">)" + header + R"(<Page type="0">)"
                            R"(<Control id="1" type="1" rLeft="2147483600" rTop="10" rWidth="100" rHeight="20"/>)"
                            R"(<Control id="2" type="1" rLeft="700" rTop="10" rWidth="300" rHeight="20"/>)"
                            R"(<Control id="3" type="1" rLeft="10" rTop="40" rWidth="100" rHeight="20"/>)"
                            R"(<Control id="4" type="1" rLeft="-2147483648" rTop="0" rWidth="-1" rHeight="20"/>)"
                            R"(<Control id="5" type="1" rLeft="790" rTop="590" rWidth="-2147483648" rHeight="50"/>)"
                            "</Page></Report>");
    std::unique_ptr<CReportWnd> report;
    const auto lines = LogLineCapture::during([&] { report = readXml(path); });
    ASSERT_EQ(report->GetPageCount(true), 1);
    CReportPageWnd* page = report->GetPage(0);
    // Its right edge would be 2147483700, again past the 32-bit range; a wrapped sum could land on
    // the page. Control 4 does the same at the negative end.
    EXPECT_EQ(page->GetControlByID(1), nullptr);
    EXPECT_EQ(page->GetControlByID(4), nullptr);
    ASSERT_NE(page->GetControlByID(2), nullptr);
    // 700 + 300 = 1000 is cut to the page's width of 800.
    EXPECT_EQ(page->GetControlByID(2)->rect, CRect(700, 10, 800, 30));
    EXPECT_EQ(page->GetControlByID(3)->rect, CRect(10, 40, 110, 60));
    // The edges keep their order, each cut to the page.
    ASSERT_NE(page->GetControlByID(5), nullptr);
    // The right edge, 790 - 2147483648, is cut to 0 and the bottom edge, 640, to 600. Right ends
    // up left of the left edge, and the rectangle is not turned round.
    EXPECT_EQ(page->GetControlByID(5)->rect, CRect(790, 590, 0, 600));
    EXPECT_EQ(report->GetHeaderCount(), 0);
    // Controls 1 and 4 and the header's 9 are left out; 2 and 5 are cut. Header controls obey the
    // same page bounds.
    EXPECT_EQ(linesWith(lines, L"lies outside the page; it is left out").size(), 3u);
    EXPECT_EQ(linesWith(lines, L"reaches beyond the page; it is cut to the page").size(), 2u);
}

TEST_F(ReportFileXml, AFileOfMorePagesOrControlsThanAReportHoldsIsRefusedAsDamaged)
{
    std::string pages;
    // The loop includes its upper bound, so it makes one page more than the limit; the controls
    // and lists below are counted in the same way.
    for (int i = 0; i <= ReportControlFile::kMaxPages; ++i)
        pages += R"(<Page type="0"/>)";
    std::string controls;
    for (int i = 0; i <= ReportControlFile::kMaxControls; ++i)
        controls += R"(<Control type="-1"/>)";
    // Lists count wherever they lie.
    std::string lists;
    for (int i = 0; i <= ReportControlFile::kMaxControls; ++i)
        lists += R"(<List tag="[t]"/>)";
    // The entries combo boxes take count for each box, a shared list's for
    // each box that takes it: one past the most here.
    std::string items;
    // The list is stored once but counted for each box that takes it: kMaxEntries / 512 boxes of
    // 512 entries reach the limit, and the last box adds one entry of its own.
    for (int i = 0; i < 512; ++i)
        items += R"(<Item id="1" name="n"/>)";
    std::string sharing;
    for (int i = 0; i < ReportControlFile::kMaxEntries / 512; ++i)
        sharing += R"(<Control type="4" tag="[s]"/>)";
    sharing += R"(<Control type="4" tag="[s]"><List><Item/></List></Control>)";
    // The characters of the entries likewise: one long entry shared by
    // boxes that together take one character past the most.
    const long long length = 65536;
    std::string long_;
    for (long long i = 0; i < ReportControlFile::kMaxEntryCharacters / length; ++i)
        long_ += R"(<Control type="4" tag="[l]"/>)";
    // The closing Page tag is part of this string, so that the shared list can follow outside the
    // page; the loop below supplies just the opening tag. The single "x" is the character that
    // goes past the limit.
    long_ += R"(<Control type="4" tag="[x]"><List><Item name="x"/></List></Control></Page>)"
             R"(<List tag="[l]"><Item name=")" +
             std::string(static_cast<std::size_t>(length), 'w') + R"("/></List>)";
    // Each body goes over one limit: pages, controls, lists, entries or characters of entries.
    for (const std::string& body : {pages, R"(<Page type="0">)" + controls + "</Page>",
                                    R"(<Page type="0"/><Extras>)" + lists + "</Extras>",
                                    R"(<Page type="0">)" + sharing + R"(</Page><List tag="[s]">)" + items + "</List>",
                                    R"(<Page type="0">)" + long_}) {
        auto report = created();
        report->SetWorksheetPath(
            CString(write("many.rpt.xml", R"(<Report name="x" type="report" id="1" appID="3">)" + body + "</Report>")
                        .wstring()));
        const auto lines = LogLineCapture::during([&] { report->LoadPages(); });
        EXPECT_EQ(report->GetPageCount(true), 0);
        EXPECT_EQ(report->IsPagesLoaded(), 0);
        // One line per refused file, so reading stops with the first limit passed.
        EXPECT_EQ(linesWith(lines, L"the file is damaged").size(), 1u);
    }
    // At the limits the file is read.
    pages.resize(pages.size() - std::string(R"(<Page type="0"/>)").size());
    // Taking the last element off leaves exactly kMaxPages pages.
    EXPECT_EQ(readXml(write("most.rpt.xml", R"(<Report name="x" type="report" id="1" appID="3">)" + pages +
                                                "</Report>"))
                  ->GetPageCount(true),
              ReportControlFile::kMaxPages);
}

TEST_F(ReportFileXml, TagListsNameEveryPageControlsTagInOrder)
{
    auto report = created();
    report->SetWorksheetPath(CString(write("t.rpt.xml", R"(<Report name="Abdomen"><Header>
        <Control id="1" type="0" tag="[header]"/></Header>
        <Page type="0"><Control id="1" tag="[a]"/><Control id="2"/></Page>
        <Other><Control tag="[ignored]"/></Other>
        <Page type="6"><Line tag="[b]"/></Page></Report>)")
                                             .wstring()));
    std::list<CString> tags;
    CString name;
    // The result is false although the name and the tags have been filled in; for an archive file
    // the same call gives true. A caller cannot take false to mean that nothing was read.
    EXPECT_FALSE(report->GetTagList(tags, name));
    EXPECT_EQ(name.str(), L"Abdomen");
    // The tags come from the children of Page elements, whatever these children are called, so
    // "Line" counts. The header's tag and the one under "Other" are left out, and a control
    // without a tag contributes an empty entry.
    EXPECT_EQ(std::vector<CString>(tags.begin(), tags.end()),
              (std::vector<CString>{CString(L"[a]"), CString(L""), CString(L"[b]")}));
    EXPECT_EQ(report->GetPageCount(true), 0) << "no page is built";
}

TEST_F(ReportFileXml, SettingsOnlyReadsTheIdentity)
{
    auto report = fresh();
    kvzXMLFile file;
    ASSERT_TRUE(file.open(write("s.rpt.xml", R"(<Report name="Cardiac" type="User Template" id="4" appID="8">
        <Page type="0"><Control id="1" type="0" caption="x"/></Page></Report>)")
                              .wstring(),
                          false));
    // The root's attributes are taken and its page is passed over, so the document still counts as
    // not loaded.
    report->serializeSettingOnly(file, &window);
    EXPECT_EQ(report->GetName().str(), L"Cardiac");
    EXPECT_EQ(report->GetType(), kReportUserTemplate);
    EXPECT_EQ(report->GetID(), 4);
    EXPECT_EQ(report->GetAppID(), 8);
    EXPECT_EQ(report->GetPageCount(true), 0);
    EXPECT_EQ(report->IsPagesLoaded(), 0);
}

} // namespace
