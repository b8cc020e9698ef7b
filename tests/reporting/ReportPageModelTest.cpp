/*
 * Exercises the page and control bookkeeping of CReportWnd and CReportPageWnd: pages are inserted,
 * counted and copied, and controls are added, looked up, deleted, remade and filled by tag. Every
 * test but the first builds a ReportRig, whose report already has one page, and reads the results
 * back through the getters. Most adds return the control's window, or null when refused, while
 * AddLine returns a record because a line has no window. Two small subclasses feed in a page kind
 * and a reserved id through virtual functions, and a stub screen supplies the patient record.
 */
#include "ReportRig.h"

#include "Reporting/CColoredButton.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/IReportScreen.h"
#include "platform/gui/CButton.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Makes comment pages (kind 6) as generic pages of that kind, and no
// page of kind 5.
class KindsReport : public CReportWnd {
public:
    KindsReport() : CReportWnd(kRigColours) {}

    std::unique_ptr<CReportPageWnd> CreatePage(int kind) override
    {
        // Kind 0 goes on to the base class, so the ordinary cases in the insert table still run
        // the stock page creation.
        if (kind != kCommentPage)
            return CReportWnd::CreatePage(kind);
        // The constructor is given colours only, so the kind is stamped on the page here; the
        // insert test reads m_pageType back and expects 6.
        auto page = std::make_unique<CReportPageWnd>(GetColours());
        page->m_pageType = kind;
        return page;
    }
};

// A page kind owning control 20.
class ReservingPage : public CReportPageWnd {
public:
    ReservingPage() : CReportPageWnd(kRigColours) {}

protected:
    // Appends to both lists in step, so id 20 and the name chart share an index. The reserved-id
    // test gets its refusals of 20 from this override.
    void GetReservedControls(std::vector<UINT>& ids, CStringArray& names) const override
    {
        ids.push_back(20);
        names.Add(L"chart");
    }
};

// The entity is a public member so that a test can set attributes on it before the report asks the
// screen for its patient.
class PatientScreen : public IReportScreen {
public:
    CEntity GetPatientEntity() const override { return patient; }
    CEntity patient{L"patient"};
};

// The pages of a report, named by their first static's text.
std::vector<std::wstring> pageNames(const CReportWnd& report)
{
    std::vector<std::wstring> names;
    // The argument 1 counts added and temporary pages too, so no page is left out of the order
    // being compared.
    for (int i = 0; i < report.GetPageCount(1); ++i) {
        // The naming static must already be on the page, because GetControl throws for an index at
        // or past the control count.
        const _controlData* first = report.GetPage(i)->GetControl(0);
        names.push_back(first ? CReportPageWnd::GetControlText(*first).str() : L"?");
    }
    return names;
}

} // namespace

TEST(ReportPageModel, InsertPageTakesTheIndexOrTheLastPageAndAppendsComments)
{
    struct Case {
        int pages;
        int kind;
        int index;
        std::vector<std::wstring> order;
    };
    // An index of an existing page puts the new page before it, and an index outside the range
    // falls back to the last page: with three pages, 3 and -1 both give p0, p1, new, p2, just as 2
    // does. Kind 6 ignores the index and goes to the end, so index 0 still gives p0, p1, p2, new.
    // With no pages, index 5 simply makes the first one.
    const Case cases[] = {
        {0, 0, 0, {L"new"}},
        {0, 0, 5, {L"new"}},
        {3, 0, 0, {L"new", L"p0", L"p1", L"p2"}},
        {3, 0, 1, {L"p0", L"new", L"p1", L"p2"}},
        {3, 0, 2, {L"p0", L"p1", L"new", L"p2"}},
        {3, 0, 3, {L"p0", L"p1", L"new", L"p2"}},
        {3, 0, -1, {L"p0", L"p1", L"new", L"p2"}},
        {3, 6, 0, {L"p0", L"p1", L"p2", L"new"}},
        {1, 6, 0, {L"p0", L"new"}},
    };
    // There is no rig here, and Qt widgets need an application object before the first of them is
    // built.
    qtTestApp();
    for (const Case& c : cases) {
        // The screen is declared before the report, so the report is destroyed first and never
        // outlives its parent window.
        CWnd screen;
        screen.CreateEx(0, nullptr, L"", 0, CRect(0, 0, 820, 620), nullptr, 0);
        KindsReport report;
        ASSERT_TRUE(report.CreateReport(L"r", kReportDocument, 1, 1, &screen));
        for (int i = 0; i < c.pages; ++i)
            report.AddPage(0)->AddStatic(1, CRect(0, 0, 50, 20), (L"p" + std::to_wstring(i)).c_str(), L"", L"", 0,
                                         0, 0, 0, 1);
        CReportPageWnd* inserted = report.InsertPage(c.kind, c.index);
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->m_pageType, c.kind);
        EXPECT_EQ(inserted->GetParent(), &report);
        // This static has to be the page's first control, since pageNames looks at index 0 only.
        inserted->AddStatic(1, CRect(0, 0, 50, 20), L"new", L"", L"", 0, 0, 0, 0, 1);
        EXPECT_EQ(pageNames(report), c.order) << c.pages << " pages, kind " << c.kind << " at " << c.index;
    }
}

TEST(ReportPageModel, APageThatCannotBeMadeIsLoggedAndNull)
{
    ReportRig rig;
    CReportPageWnd* page = rig.page;
    // The capture wraps just the failing call, so the single matching line must come from this
    // insert.
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(rig.report.InsertPage(5, 0), nullptr); });
    EXPECT_EQ(linesWith(lines, L"Failed to insert page[type 5, index 0]").size(), 1u);
    // A refused insert leaves the report as it was, with the same page at index 0. GetPage answers
    // null on both sides of its range, whereas GetControl on a page throws.
    EXPECT_EQ(rig.report.GetPageCount(1), 1);
    EXPECT_EQ(rig.report.GetPage(0), page);
    EXPECT_EQ(rig.report.GetPage(1), nullptr);
    EXPECT_EQ(rig.report.GetPage(-1), nullptr);
}

TEST(ReportPageModel, PageCountLeavesOutAddedAndTemporaryPagesUnlessAllAreAsked)
{
    ReportRig rig;
    // Makes four pages in all: the rig's own, one added, one temporary and one plain. Counting
    // with 1 gives 4, and counting with 0 drops the two flagged ones and gives 2.
    rig.report.AddPage(0)->m_addedPage = 1;
    rig.report.AddPage(0)->m_tempPage = 1;
    rig.report.AddPage(0);
    EXPECT_EQ(rig.report.GetPageCount(1), 4);
    EXPECT_EQ(rig.report.GetPageCount(0), 2);
    EXPECT_EQ(rig.report.GetTemplateCount(), 0);
    // Templates are kept apart from the pages: adding one leaves the page count at 4, and an index
    // past the last template gives null.
    CReportPageWnd* kept = rig.report.AddTemplate(0);
    EXPECT_EQ(rig.report.GetTemplate(0), kept);
    EXPECT_EQ(rig.report.GetTemplate(1), nullptr);
    EXPECT_EQ(rig.report.GetPageCount(1), 4);
}

TEST(ReportPageModel, ControlsAreRecordedAndATakenIdIsRefusedByEveryAdd)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    // The numbers differ from one another so that a swapped field would show: 120 has to come back
    // as the font size, 2 as the alignment, 1 as generated and 0x21 as the print setting.
    ASSERT_NE(page.AddStatic(10, CRect(5, 6, 100, 26), L"Name", L"[Name]", L"exam", 0, 120, 2, 1, 0x21), nullptr);
    const _controlData* label = page.GetControlByID(10);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->type, eReportStatic);
    EXPECT_EQ(label->rect, CRect(5, 6, 100, 26));
    EXPECT_EQ(label->tag, L"[Name]");
    EXPECT_EQ(label->tag2, L"exam");
    EXPECT_EQ(label->fontSize, 120);
    EXPECT_EQ(label->align, 2);
    EXPECT_EQ(label->generated, 1);
    EXPECT_EQ(label->printSetting, 0x21);
    ASSERT_NE(label->wnd, nullptr);
    EXPECT_EQ(label->wnd->GetParent(), &page);
    EXPECT_EQ(static_cast<int>(label->wnd->GetDlgCtrlID()), 10);

    // The shared return type turns each control pointer into a CWnd*, so one loop can run all six
    // adds and name a failing one by its index.
    const std::vector<std::function<CWnd*()>> adds = {
        [&] { return page.AddStatic(10, CRect(0, 0, 9, 9), L"", L"", L"", 0, 0, 0, 0, 1); },
        [&] { return page.AddEdit(10, CRect(0, 0, 9, 9), L"", L"", L"", 0, 0, 0, 0, 0, 1); },
        [&] { return page.AddCombo(10, CRect(0, 0, 9, 9), L"", L"", 0, 0, 0, 0, 1); },
        [&] { return page.AddCheckbox(10, CRect(0, 0, 9, 9), L"", L"", L"", 0, 0, 0, 1); },
        [&] { return page.AddRadio(10, CRect(0, 0, 9, 9), L"", L"", L"", 0, 0, 0, 1); },
        [&] { return page.AddButton(10, CRect(0, 0, 9, 9), L"", L"", L"", 0, 0, 1); },
    };
    for (std::size_t i = 0; i < adds.size(); ++i)
        EXPECT_EQ(adds[i](), nullptr) << "add " << i;
    // A refused add may leave neither a record nor a stray child window behind, so both counts
    // have to stay at one.
    EXPECT_EQ(page.GetControlCount(), 1);
    EXPECT_EQ(page.GetChildren().size(), 1u);
    // CheckID answers 0 for a taken id and 1 for a free one.
    EXPECT_EQ(page.CheckID(10), 0);
    EXPECT_EQ(page.CheckID(11), 1);
    EXPECT_EQ(page.GetControlByID(11), nullptr);

    // The same ids are free on another page.
    CReportPageWnd* second = rig.report.AddPage(0);
    EXPECT_NE(second->AddEdit(10, CRect(0, 0, 50, 20), L"", L"", L"", 0, 0, 0, 0, 0, 1), nullptr);
}

TEST(ReportPageModel, EveryControlIsFoundByIdAndWindowThroughDeletionsAndRemakes)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    constexpr int kEdits = 120;
    // Lays the edits out ten to a row, 80 apart across and 40 apart down. Edit 23, for example,
    // gets id 1023 and lands in column 3 of row 2, with its left at 240 and its top at 80.
    for (int i = 0; i < kEdits; ++i)
        ASSERT_NE(page.AddEdit(1000 + i, CRect(i % 10 * 80, i / 10 * 40, i % 10 * 80 + 70, i / 10 * 40 + 30),
                               L"", L"", L"", 0, 0, 0, 0, 0, 1),
                  nullptr);
    // AddLine takes no id from the caller. The page hands out the lowest free one from 301 up, so
    // the four lines get 301 to 304.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page.AddLine(CPoint(0, i), CPoint(800, i), 0, 1)->id, 301 + i);
    // Lookup by id and lookup by window must lead to the very same record, not to two that look
    // alike.
    for (int i = 0; i < kEdits; ++i) {
        const _controlData* record = page.GetControlByID(1000 + i);
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(page.GetControlByHWND(record->wnd->GetSafeHwnd()), record) << i;
    }
    // Four records with a null window exist at this point, and a null handle must not match one of
    // them.
    EXPECT_EQ(page.GetControlByHWND(nullptr), nullptr) << "a line has no window";

    // A deleted line's id is the first free one again; ids above it stay.
    ASSERT_TRUE(page.DeleteControl(302));
    EXPECT_EQ(page.AddLine(CPoint(0, 9), CPoint(800, 9), 0, 1)->id, 302);
    // With 302 filled again and 303 and 304 still held, the next free id is 305.
    EXPECT_EQ(page.AddLine(CPoint(0, 9), CPoint(800, 9), 0, 1)->id, 305);
    // An edit may take an id that lines would; the next line passes it.
    ASSERT_NE(page.AddEdit(306, CRect(0, 500, 50, 520), L"", L"", L"", 0, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(page.AddLine(CPoint(0, 9), CPoint(800, 9), 0, 1)->id, 307);

    // The handle is read before the deletion, because the record that leads to it is gone
    // afterwards.
    const HWND deleted = page.GetControlByID(1005)->wnd->GetSafeHwnd();
    ASSERT_TRUE(page.DeleteControl(1005));
    EXPECT_EQ(page.GetControlByID(1005), nullptr);
    EXPECT_EQ(page.CheckID(1005), 1);
    EXPECT_EQ(page.GetControlByHWND(deleted), nullptr);
    // Deleting an id that is no longer there returns false.
    EXPECT_FALSE(page.DeleteControl(1005));

    // A combo box made again answers by its new window only.
    ASSERT_NE(page.AddCombo(7, CRect(0, 550, 100, 570), L"", L"", 0, 0, 1, 0, 1), nullptr);
    const HWND first = page.GetControlByID(7)->wnd->GetSafeHwnd();
    page.SetListOnlyCombo(page.GetControlByID(7), 0);
    // The record is looked up again and not reused, since the call above swaps the window and may
    // replace the record with it.
    const _controlData* remade = page.GetControlByID(7);
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->dropList, 0);
    EXPECT_EQ(page.GetControlByHWND(remade->wnd->GetSafeHwnd()), remade);
    EXPECT_NE(remade->wnd->GetSafeHwnd(), first);
    EXPECT_EQ(page.GetControlByHWND(first), nullptr);
    EXPECT_EQ(page.GetControlCount(), kEdits - 1 + 4 + 1 + 1 + 1 + 1);

    page.RemoveControls();
    EXPECT_EQ(page.GetControlCount(), 0);
    EXPECT_EQ(page.GetControlByID(1000), nullptr);
    EXPECT_EQ(page.GetControlByID(7), nullptr);
    // Removing the controls frees their ids too, so the numbering of lines starts again at 301.
    EXPECT_EQ(page.AddLine(CPoint(0, 1), CPoint(800, 1), 0, 1)->id, 301);
}

TEST(ReportPageModel, AReservedIdIsRefusedToStaticTextsOnly)
{
    ReportRig rig;
    // Lives on the stack and is declared after the rig, so it is destroyed before the report
    // window it is a child of.
    ReservingPage page;
    ASSERT_TRUE(page.CreateWnd(&rig.report));
    EXPECT_FALSE(page.CheckReservedID(20));
    // Id 20 is still unused on this page, so CheckID has no reason to refuse it. The static and
    // the bitmap come back null all the same, while the edit gets the id.
    EXPECT_EQ(page.AddStatic(20, CRect(0, 0, 50, 20), L"x", L"", L"", 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(page.AddBitmap(20, CRect(0, 0, 50, 20), L"", 0, 1), nullptr);
    EXPECT_NE(page.AddEdit(20, CRect(0, 0, 50, 20), L"x", L"", L"", 0, 0, 0, 0, 0, 1), nullptr);
    // The window already exists from the first call, and a second CreateWnd returns false.
    EXPECT_FALSE(page.CreateWnd(&rig.report));
}

TEST(ReportPageModel, TheLowestPointCountsAComboBoxAsItsTopPlusOneLine)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    EXPECT_EQ(page.GetLowestControlPoint(), 0);
    // The rectangle reaches down to 400, yet the box counts only as its top plus 25, which is 140
    // + 25 = 165.
    page.AddCombo(1, CRect(10, 140, 200, 400), L"", L"", 0, 0, 1, 0, 1);
    EXPECT_EQ(page.GetLowestControlPoint(), 165);
    // This edit ends at 150, above the combo box's 165, so the answer does not move.
    page.AddEdit(2, CRect(10, 40, 200, 150), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(page.GetLowestControlPoint(), 165);
    page.AddStatic(3, CRect(10, 150, 200, 170), L"", L"", L"", 0, 0, 0, 0, 1);
    EXPECT_EQ(page.GetLowestControlPoint(), 170);
    // Once the static and the combo box are gone the edit's bottom of 150 decides, so the lowest
    // point also has to rise again after deletions.
    page.DeleteControl(3);
    page.DeleteControl(1);
    EXPECT_EQ(page.GetLowestControlPoint(), 150);
}

TEST(ReportPageModel, ACopiedTemplatePageHoldsTheTemplatesControlsAsTheyStand)
{
    ReportRig rig;
    CReportPageWnd* source = rig.report.AddTemplate(0);
    source->m_mmtTemplate = 2;
    source->m_reportHR = 71;
    // The text is changed after the add, so the copy must take what the window shows now and not
    // the Heading it was made with.
    source->AddStatic(1, CRect(10, 10, 200, 30), L"Heading", L"[TITLE]", L"", 0, 140, 2, 0, 0x41)->SetText(L"Changed");
    source->AddEdit(2, CRect(10, 40, 200, 60), L"Typed", L"[Notes]", L"setup", 1, 0, 1, 1, 0, 2);
    source->AddCheckbox(3, CRect(10, 70, 200, 90), L"Check", L"", L"", 0, 0, 0, 1)->SetCheck(BST_CHECKED);
    source->AddRadio(4, CRect(10, 100, 200, 120), L"Radio", L"grp", L"", 0, 1, 0, 1);
    CCustomCombo* combo = source->AddCombo(5, CRect(10, 130, 200, 150), L"[sel]", L"", 0, 0, 1, 0, 1);
    // The second entry carries the item data and is also the selected one, so the copy has to
    // bring over texts, data and selection under the same indexes.
    combo->AddString(L"one");
    combo->AddString(L"two");
    combo->SendMessage(CB_SETITEMDATA, 1, 77);
    combo->SetCurSel(1);
    source->AddButton(6, CRect(10, 160, 100, 180), L"Default", L"", L"", 0, 0, 1);
    source->AddLine(CPoint(0, 200), CPoint(800, 200), 0, 1);

    CReportPageWnd* copy = rig.report.AddPage(0);
    ASSERT_TRUE(copy->CopyPage(source));
    // A null source returns false, and the checks below show that the copy made just before is
    // still in place.
    EXPECT_FALSE(copy->CopyPage(nullptr));
    EXPECT_EQ(copy->m_mmtTemplate, 2);
    EXPECT_EQ(copy->m_reportHR, 71);
    ASSERT_EQ(copy->GetControlCount(), source->GetControlCount());
    // Records are compared index by index, so the copy has to keep the order of the controls as
    // well as their contents.
    for (int i = 0; i < copy->GetControlCount(); ++i) {
        const _controlData& from = *source->GetControl(i);
        const _controlData& to = *copy->GetControl(i);
        EXPECT_EQ(to.type, from.type) << i;
        EXPECT_EQ(to.id, from.id) << i;
        EXPECT_EQ(to.rect, from.rect) << i;
        EXPECT_EQ(to.tag, from.tag) << i;
        EXPECT_EQ(to.tag2, from.tag2) << i;
        EXPECT_EQ(to.printSetting, from.printSetting) << i;
        EXPECT_EQ(to.readOnly, from.readOnly) << i;
        EXPECT_EQ(CReportPageWnd::GetControlText(to), CReportPageWnd::GetControlText(from)) << i;
        // A line has no window on either page. Each other control needs a window of its own whose
        // parent is the copy, not a share in the source's window.
        EXPECT_TRUE(to.type == eReportLine ? to.wnd == nullptr : to.wnd && to.wnd->GetParent() == copy) << i;
    }
    EXPECT_EQ(CReportPageWnd::GetControlText(*copy->GetControlByID(1)), L"Changed");
    EXPECT_EQ(copy->GetControlByID(1)->fontSize, 140);
    EXPECT_EQ(copy->GetControlByID(2)->multiline, 1);
    EXPECT_EQ(copy->IsDlgButtonChecked(3), BST_CHECKED);
    EXPECT_FALSE(copy->GetControlByID(4)->wnd->IsWindowEnabled());
    auto* copiedCombo = dynamic_cast<CComboBox*>(copy->GetControlByID(5)->wnd);
    ASSERT_NE(copiedCombo, nullptr);
    EXPECT_EQ(copiedCombo->GetCount(), 2);
    EXPECT_EQ(copiedCombo->GetCurSel(), 1);
    EXPECT_EQ(copiedCombo->SendMessage(CB_GETITEMDATA, 1), 77);
    // The line was added seventh. The target page held no lines before the copy, so the first free
    // id is again 301.
    EXPECT_EQ(copy->GetControl(6)->id, 301);
}

TEST(ReportPageModel, TagsFindAndFillControlsAcrossPages)
{
    ReportRig rig;
    rig.page->AddStatic(1, CRect(0, 0, 200, 20), L"", L"Patient: [Name] [ID]", L"", 0, 0, 0, 0, 1);
    CReportPageWnd* second = rig.report.AddPage(0);
    second->AddEdit(1, CRect(0, 0, 200, 20), L"", L"[Name]", L"", 0, 0, 0, 0, 0, 1);
    second->AddStatic(2, CRect(0, 30, 200, 50), L"Age", L"[Age]", L"", 0, 0, 0, 0, 1);

    // Lookup compares the whole tag. The static on the first page comes earlier and contains
    // [Name], but its full tag is longer, so the edit on the second page is the answer.
    EXPECT_EQ(rig.report.GetControl(L"[Name]"), second->GetControlByID(1));
    EXPECT_EQ(rig.report.GetControl(L"Patient: [Name] [ID]"), rig.page->GetControlByID(1));
    EXPECT_EQ(rig.report.GetControl(L"[Nothing]"), nullptr);

    // Replacing, unlike lookup, works on a part of the tag and reaches controls on both pages,
    // which is why the static and the edit both change.
    EXPECT_TRUE(rig.report.ReplaceTag(L"[Name]", L"Smith", 0));
    EXPECT_EQ(CReportPageWnd::GetControlText(*rig.page->GetControlByID(1)), L"Patient: Smith [ID]");
    EXPECT_EQ(CReportPageWnd::GetControlText(*second->GetControlByID(1)), L"Smith");
    // Each replacement starts again from the tag.
    EXPECT_TRUE(rig.report.ReplaceTag(L"[ID]", L"42", 0));
    EXPECT_EQ(CReportPageWnd::GetControlText(*rig.page->GetControlByID(1)), L"Patient: [Name] 42");
    // The value is asked for by the bare name, without the brackets that ReplaceTag is given, and
    // it is still there after [ID] has been replaced.
    EXPECT_EQ(second->GetTagData(L"Name"), L"Smith");
    EXPECT_FALSE(rig.report.ReplaceTag(L"[Unknown]", L"x", 0));

    // With 1 as the last argument the value goes into the static's tooltip and its visible text
    // stays Age.
    EXPECT_TRUE(second->ReplaceTag(L"[Age]", L"31 years", 1));
    auto* age = dynamic_cast<CCustomStatic*>(second->GetControlByID(2)->wnd);
    EXPECT_EQ(age->GetText(), L"Age");
    EXPECT_EQ(age->GetToolTip().GetToolText(age, CCustomStatic::kToolId), L"31 years");
}

TEST(ReportPageModel, ThePatientRecordComesFromTheScreen)
{
    ReportRig rig;
    // The rig's report yields an entity that is not valid, so callers have to test IsValid before
    // reading attributes.
    EXPECT_FALSE(rig.report.GetPatientEntity().IsValid());
    // Declared before the report that is given its address, so it still exists when that report is
    // destroyed.
    PatientScreen screen;
    screen.patient.SetAttribute(L"id", L"P1");
    CReportWnd report(kRigColours, &screen);
    const CEntity patient = report.GetPatientEntity();
    ASSERT_TRUE(patient.IsValid());
    EXPECT_EQ(patient.GetAttribute(L"id", L""), L"P1");
}
