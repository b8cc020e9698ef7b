/*
 * Checks the headings, row pairs and property lines the control lays out on a page. The builders
 * share two counters: the id passed by reference, which moves on with each control added, and the
 * control's row top, which moves on by 30 for each line. Tests set the row top first where the
 * position matters, call one builder, and then compare controls by their index on the page.
 */
#include "MeasurementControlRig.h"

#include <gtest/gtest.h>

namespace {

// The labels of a page from the index on: caption, left, right, print setting.
std::vector<std::tuple<std::wstring, int, int, int>> pageLabels(CReportPageWnd& page, int from = 0)
{
    std::vector<std::tuple<std::wstring, int, int, int>> found;
    for (int i = from; i < page.GetControlCount(); ++i) {
        const _controlData& c = *page.GetControl(i);
        found.emplace_back(CReportPageWnd::GetControlText(c).str(), c.rect.left, c.rect.right, c.printSetting);
    }
    return found;
}

} // namespace

TEST(MeasurementHeadings, TheObstetricHeadingsPrintOnlyWhenAsked)
{
    MeasurementControlRig r;
    int id = 500;
    // Each heading line is 30 high: the first starts at 20, the second at 50, and the row top ends
    // at 80. Nine labels a line take the id from 500 to 518.
    r.probe.rowTop() = 20;
    r.probe.addHeadingsOB(id, r.rig.page, 0);
    r.probe.addHeadingsOB(id, r.rig.page, 1);
    // Each label starts 5 to the right of where the one before it ends, for example 145 and 150.
    const std::vector<std::tuple<std::wstring, int, int, int>> expected = {
        {L"2D Measurements", 10, 145, 0}, {L"AUA", 150, 190, 0}, {L"Value", 195, 265, 0},
        {L"m1", 270, 355, 0},             {L"m2", 360, 445, 0},  {L"m3", 450, 535, 0},
        {L"Meth.", 540, 615, 0},          {L"Age", 620, 685, 0}, {L"Range", 690, 750, 0}};
    auto all = pageLabels(*r.rig.page);
    ASSERT_EQ(all.size(), 18u);
    EXPECT_EQ(std::vector(all.begin(), all.begin() + 9), expected);
    for (std::size_t i = 9; i < 18; ++i)
        EXPECT_EQ(std::get<3>(all[i]), 0x21) << i;
    EXPECT_EQ(r.rig.page->GetControl(9)->rect.top, 50);
    EXPECT_EQ(r.rig.page->GetControl(3)->align, 2);
    EXPECT_EQ(r.probe.rowTop(), 80);
    // Without a page nothing is added and the row stays.
    r.probe.addHeadingsOB(id, nullptr, 1);
    r.probe.addHeadingTool(id, nullptr, L"Title", 0);
    EXPECT_EQ(r.probe.rowTop(), 80);
    EXPECT_EQ(id, 518);
}

TEST(MeasurementHeadings, TitlesAreColouredByKindAndRadioTitlesJoinTheirSide)
{
    MeasurementControlRig r;
    int id = 500;
    r.probe.addHeadingTool(id, r.rig.page, L"Blue", 0);
    r.probe.addHeadingTool(id, r.rig.page, L"Grey", 1);
    r.probe.addHeadingTool(id, r.rig.page, L"Plain", 2);
    // A radio title adds two controls, a label and then its radio button, so the page holds labels
    // at 3 and 5 and radios at 4 and 6. The first radio stands at 90, below three title lines of
    // 30.
    r.probe.addHeadingToolRadio(id, r.rig.page, L"Lt CCA");
    r.probe.addHeadingToolRadio(id, r.rig.page, L"Middle ICA");
    const auto colour = [&](int index) {
        return dynamic_cast<CCustomStatic*>(r.rig.page->GetControl(index)->wnd)->GetTextColor();
    };
    EXPECT_EQ(colour(0), 0xF6CE6Au);
    EXPECT_EQ(colour(1), 0xF0F0F0u);
    EXPECT_EQ(colour(2), 0xF0F0F0u);
    EXPECT_EQ(colour(3), 0xF6CE6Au);
    EXPECT_EQ(r.rig.page->GetControl(0)->printSetting, 0x21);
    EXPECT_EQ(r.rig.page->GetControl(0)->rect, CRect(5, 0, 360, 25));
    const _controlData* cca = r.rig.page->GetControl(4);
    EXPECT_EQ(cca->type, eReportRadio);
    EXPECT_EQ(cca->tag, L"CCA PSV");
    EXPECT_EQ(cca->tag2, L"Lt CCA");
    EXPECT_EQ(cca->rect, CRect(5, 90, 30, 115));
    // The list holds the page's own control, not a copy, so the pointers are compared. The cast
    // only matches the list's element type.
    EXPECT_EQ(r.probe.ltRadios(), std::vector<_controlData*>{const_cast<_controlData*>(cca)});
    EXPECT_EQ(r.rig.page->GetControl(6)->tag, L"ICA PSV");
    // "Middle ICA" gets its tag like the other title but names no side, so its radio joins neither
    // list.
    EXPECT_TRUE(r.probe.rtRadios().empty());
    EXPECT_EQ(r.probe.rowTop(), 150);
}

TEST(MeasurementHeadings, TwoColumnGroupsFillTheLeftColumnFirst)
{
    struct Case {
        int rows;
        std::vector<std::pair<int, int>> pairs;
    };
    // Each pair holds the row indexes of its first and second member, with -1 for none. The first
    // members take half the rows, rounded up: of five rows 0, 1 and 2 come first, 3 and 4 are set
    // beside 0 and 1, and row 2 stays alone.
    const Case cases[] = {
        {5, {{0, 3}, {1, 4}, {2, -1}}},
        {4, {{0, 2}, {1, 3}}},
        {1, {{0, -1}}},
    };
    for (const Case& c : cases) {
        MeasurementControlRig r;
        CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 10);
        // The kidney length has a map id, and copies sharing it would all join one row in spite of
        // their names. With it cleared, each new name makes a row of its own.
        first.setMapId(L"");
        for (int i = 1; i < c.rows; ++i)
            r.addTo(first, 10 + i, 0).setName(L"Part" + std::to_wstring(i));
        r.fileStack();
        MmtCtrlInfoArray& rows = r.probe.rows();
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
        MmtCtrlInfoArray none;
        int id = 500;
        r.probe.addShowHeadingMmts(id, r.rig.page, rows[0], rows, none, 1, 0);
        std::vector<std::pair<int, int>> pairs;
        for (const auto& [right, left] : r.probe.pairedOutput()) {
            const auto at = [&rows](MmtCtrlInfo* row) {
                return row ? static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin()) : -1;
            };
            pairs.emplace_back(at(right), at(left));
        }
        EXPECT_EQ(pairs, c.pairs) << c.rows;
        // The title comes from the tool's name and is the first label without a tag.
        EXPECT_EQ(r.texts(L"").front(), L"Kidney");
        for (MmtCtrlInfo* row : rows)
            EXPECT_EQ(row->m_grouped, 1);
    }
}

TEST(MeasurementHeadings, SingleColumnGroupsCheckThePageWithHeadingsAfterEveryRow)
{
    for (const int singleColumn : {1, 0}) {
        MeasurementControlRig r;
        r.probe.report() = &r.rig.report;
        // Rows on an added page start right above its bottom.
        r.rig.report.AddTemplate(0)->AddStatic(1, CRect(0, 530, 50, 555), L"T", L"[tpl]", L"", 0, 0, 0, 0, 1);
        CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 10);
        first.setMapId(L"");
        r.addTo(first, 11, 0).setName(L"Part1");
        r.addTo(first, 12, 0).setName(L"Part2");
        r.fileStack();
        MmtCtrlInfoArray none;
        int id = 500;
        r.probe.rowTop() = 560;
        // No title is asked for, since a title is also a label without a tag and would be counted
        // among the headings below.
        CReportPageWnd* last = r.probe.addShowHeadingMmts(id, r.rig.page, r.probe.rows()[0], r.probe.rows(), none, 0,
                                                          singleColumn);
        const int pages = r.rig.report.GetPageCount(1);
        int headings = 0;
        for (int i = 0; i < pages; ++i)
            headings += static_cast<int>(r.texts(L"", r.rig.report.GetPage(i)).size());
        if (singleColumn) {
            EXPECT_EQ(pages, 4);
            // Three rows with nine labels after each make 27. The template's own label has a tag
            // and is not counted.
            EXPECT_EQ(headings, 27);
        } else {
            // Two pairs: one check between them, none after the last.
            EXPECT_EQ(pages, 2);
            EXPECT_EQ(headings, 0);
        }
        // Index 2 of four pages in the single column, index 0 of two otherwise. A caller has to go
        // on with the page returned, which need not be the one it passed in.
        EXPECT_EQ(last, r.rig.report.GetPage(pages - 2));
    }
}

TEST(MeasurementHeadings, PropertyLinesComeFromTheMeasurementTypeOfTheRows)
{
    MeasurementControlRig r;
    r.add(L"Abdomen", L"HIP", 65);
    r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.fileStack();
    MmtCtrlInfoArray& rows = r.probe.rows();
    for (MmtCtrlInfo* row : rows)
        row->m_lastValue = row->m_results.front()->getValue();
    int id = 500;
    r.probe.rowTop() = 40;
    MmtCtrlInfoArray unknown{rows[1]};
    // With the type unknown there is no property to look up: the same page comes back, nothing is
    // added and the row top stays at 40, which the next call relies on.
    rows[1]->m_mmtType = MmtCtrlInfo::kUnknownType;
    EXPECT_EQ(r.probe.addRowProperties(id, r.rig.page, unknown), r.rig.page);
    EXPECT_EQ(r.rig.page->GetControlCount(), 0);

    // Two rows go in but only the hip's type brings a property, so one line is added: a name and a
    // selector, with the row top going from 40 to 70.
    r.probe.addRowProperties(id, r.rig.page, rows);
    ASSERT_EQ(r.rig.page->GetControlCount(), 2);
    const _controlData* name = r.rig.page->GetControl(0);
    const _controlData* list = r.rig.page->GetControl(1);
    EXPECT_EQ(CReportPageWnd::GetControlText(*name), L"Graf");
    EXPECT_EQ(name->rect, CRect(10, 40, 105, 65));
    EXPECT_EQ(list->type, eReportCombo);
    EXPECT_EQ(list->rect, CRect(110, 40, 770, 65));
    EXPECT_EQ(list->printSetting, 0x11);
    auto* choices = dynamic_cast<CCustomCombo*>(list->wnd);
    ASSERT_NE(choices, nullptr);
    ASSERT_EQ(choices->GetCount(), 3);
    EXPECT_EQ(choices->GetLBText(2), L"Ib");
    EXPECT_EQ(choices->GetLBText(choices->GetCurSel()), L"Ia-b");
    // The row remembers the selector under the property's name, and it is the same object the page
    // shows. That is how updateProperties reaches it later without a page.
    EXPECT_EQ(rows[0]->m_properties.at(L"Graf"), choices);
    EXPECT_TRUE(rows[1]->m_properties.empty());
    EXPECT_EQ(r.probe.rowTop(), 70);

    // A changed angle refills the selector with the options of its class.
    rows[0]->m_lastValue = CValue(55.0, rows[0]->m_lastValue.getUnit());
    r.probe.updateProperties(rows[0]);
    ASSERT_EQ(choices->GetCount(), 3);
    EXPECT_EQ(choices->GetLBText(0), L"IIa-b");
    EXPECT_EQ(choices->GetLBText(choices->GetCurSel()), L"IIa-b");
}
