/*
 * Drives a list control that fetches its cells on demand through real Qt paints, clicks and key
 * presses, and checks what it asks of its data source. ListRig joins the three parts: a provider
 * that counts calls and answers with made-up cells, a customizer that builds the columns, and the
 * list between them. Columns have two numbers here, their place in the header and the data column
 * mapped to it, and the tests keep the two apart. Log and saved layout live in the rig, so
 * successive customizers write to the same ones.
 */
#include "platformgui/QtTestApp.h"

#include "Patient/CDynamicListCtrl.h"
#include "Patient/IDataProvider.h"
#include "Patient/IListCtrlCustomizer.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "platform/gui/CDC.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Rows whose cells name their place; counts what the list asks of it.
class CountingProvider : public IDataProvider {
public:
    explicit CountingProvider(int rows) : rows(rows) {}
    int Sort(int column, int ascending) override
    {
        sorts.push_back({column, ascending});
        return 1;
    }
    // Answers row 7 whatever is searched for, so a test can tell that the selected row came from
    // here.
    int Find(int column, const std::wstring& text, int start) override
    {
        finds.push_back({column, start});
        found = text;
        return 7;
    }
    int GetCount() const override { return rows; }
    IndexValue GetValue(int row, const IndexValue& column) const override
    {
        ++values;
        if (cell)
            return *cell;
        return IndexValue(std::to_wstring(row) + L"/" + std::to_wstring(column.integer()));
    }
    int IsProcessing() const override { return processing; }
    void FillRecords(int, CEntity&, CEntity&, int) const override {}
    std::wstring GetFieldName(unsigned) const override { return {}; }
    int GetFieldOrdinal(const std::wstring&) const override { return -1; }
    int Query(const CEntity&) override { return 1; }

    int rows;
    int processing = 0;
    mutable int values = 0;
    // While set, stands in for every cell; when null, a cell reads as row and column, such as 2/5.
    std::unique_ptr<IndexValue> cell;
    std::vector<std::pair<int, int>> sorts;
    std::vector<std::pair<int, int>> finds;
    std::wstring found;
};

// Three columns mapped onto data columns 4, 5 and 6; records its calls and
// the layout it saves.
class RecordingCustomizer : public IListCtrlCustomizer {
public:
    RecordingCustomizer(std::vector<std::string>& log, std::vector<std::uint8_t>& saved, int columns = 3)
        : m_log(log), m_saved(saved), m_columns(columns)
    {
    }
    void Attach(CDynamicListCtrl* list) override
    {
        if (!list)
            return;
        m_log.push_back("attach");
        list->DeleteAllColumns();
        for (int i = 0; i < m_columns; ++i) {
            LVCOLUMNW column;
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = L"Column";
            column.cx = 60;
            list->InsertColumn(i, &column);
            // The offset of 4 keeps header and data numbers from being equal: header column 1
            // shows data column 5.
            list->SetColumnMap(i, 4 + i);
        }
    }
    void Detach(CDynamicListCtrl* list) override
    {
        if (!list)
            return;
        m_log.push_back("detach");
        std::uint8_t* data = nullptr;
        int length = 0;
        // The layout must be read before the columns are deleted below. The buffer comes back to
        // this caller, who frees it with delete[].
        list->GetHeaderState(&data, &length);
        m_saved.assign(data, data + length);
        delete[] data;
        list->DeleteAllColumns();
    }

private:
    std::vector<std::string>& m_log;
    std::vector<std::uint8_t>& m_saved;
    int m_columns;
};

struct ListRig {
    CWnd parent;
    CDynamicListCtrl list;
    std::shared_ptr<CountingProvider> provider;
    std::vector<std::string> log;
    std::vector<std::uint8_t> saved;

    explicit ListRig(int rows = 10000) : provider(std::make_shared<CountingProvider>(rows))
    {
        // Qt needs its application object before the first widget is created.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 400, 300), &parent, 5);
        list.SetProvider(provider);
        list.SetCustomizer(new RecordingCustomizer(log, saved));
        // -1 makes the list take its count from the provider.
        list.OnDataChanged(-1);
    }
    void paint()
    {
        list.Invalidate();
        list.widget()->repaint();
        QCoreApplication::processEvents();
    }
    void clickHeading(int column)
    {
        CRect heading;
        list.GetSortHeader().GetItemRect(column, &heading);
        // The point is relative to the header widget, 10 pixels in from the column's left edge, so
        // the press does not land on the border between two columns.
        QTest::mouseClick(list.GetSortHeader().widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(heading.left + 10, heading.top + 5));
    }
};

TEST(DynamicListTest, APaintAsksOnlyForTheVisibleCells)
{
    ListRig rig;
    EXPECT_EQ(rig.list.GetItemCount(), 10000);
    // Drops what the set-up asked for, so that just this paint is counted.
    rig.provider->values = 0;
    rig.paint();
    // One more than the full rows, for a row cut off at the bottom. With 12 full rows the limit is
    // 13 * 3 = 39 of the 30000 cells.
    const int visible = rig.list.GetCountPerPage() + 1;
    EXPECT_GT(rig.provider->values, 0);
    EXPECT_LE(rig.provider->values, visible * 3) << "three columns of the visible rows at most";
    EXPECT_EQ(rig.list.GetItemText(2, 1), L"2/5") << "the column's mapped data column";
}

TEST(DynamicListTest, CellsShowDatesAloneOrWithTheirTimeAndEmptyCellsAsNothing)
{
    ListRig rig;
    COleDateTime day(2020, 3, 14, 0, 0, 0);
    rig.provider->cell = std::make_unique<IndexValue>(day);
    const std::wstring dateOnly = rig.list.GetItemText(0, 0);
    EXPECT_EQ(dateOnly, day.FormatDate());
    // Half a day added to midnight is noon, which makes the time part appear.
    rig.provider->cell = std::make_unique<IndexValue>(day + 0.5);
    EXPECT_EQ(rig.list.GetItemText(0, 0), day.FormatDate() + L" 12:00:00");
    rig.provider->cell = std::make_unique<IndexValue>();
    EXPECT_EQ(rig.list.GetItemText(0, 0), L"");
}

TEST(DynamicListTest, AnEmptyListSaysSoBelowTheHeaderUnlessDisabled)
{
    ListRig rig(0);
    std::wstring text;
    CRect where;
    ASSERT_TRUE(rig.list.EmptyListMessage(&text, &where));
    EXPECT_EQ(text, L"No records were found");
    CRect heading;
    rig.list.GetSortHeader().GetItemRect(0, &heading);
    EXPECT_EQ(where.top, heading.bottom + 10);
    // The message's ink stands below the gap, none in it.
    rig.paint();
    const QImage picture = rig.list.widget()->grab().toImage();
    // Counts the pixel rows from top up to but not including bottom that hold at least one dark
    // pixel; the break ends a row at its first one, so a row counts once.
    const auto inkRows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 100) {
                    ++rows;
                    break;
                }
        return rows;
    };
    EXPECT_EQ(inkRows(heading.bottom + 1, where.top), 0);
    EXPECT_GT(inkRows(where.top, where.top + 20), 3);
    rig.provider->processing = 1;
    ASSERT_TRUE(rig.list.EmptyListMessage(&text, &where));
    EXPECT_EQ(text, GetStr("patient.customlistctrl.caption").str());
    rig.list.EnableWindow(false);
    EXPECT_FALSE(rig.list.EmptyListMessage(&text, &where));
}

TEST(DynamicListTest, ColumnClicksSortUpThenDownAndClearTheSelection)
{
    ListRig rig;
    // Selects a row first, or the check for -1 after the click would prove nothing.
    rig.list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    rig.clickHeading(1);
    EXPECT_EQ(rig.list.GetSortColumn(false), 1);
    EXPECT_EQ(rig.list.GetSortColumn(true), 5);
    EXPECT_EQ(rig.list.IsSortAscending(), 1);
    EXPECT_EQ(rig.list.GetSelectedItem(), -1);
    rig.clickHeading(1);
    EXPECT_EQ(rig.list.IsSortAscending(), 0);
    // Both calls carry data column 5, not header column 1; the second element is the ascending
    // flag, 1 then 0.
    EXPECT_EQ(rig.provider->sorts, (std::vector<std::pair<int, int>>{{5, 1}, {5, 0}}));
    EXPECT_EQ(rig.list.GetSortHeader().GetSortImage(0), -1);
}

class UnsortableList : public CDynamicListCtrl {
public:
    int IsSortable() const override { return 0; }
};

TEST(DynamicListTest, AnUnsortableListIgnoresClicks)
{
    qtTestApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    UnsortableList list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 300, 200), &parent, 5);
    auto provider = std::make_shared<CountingProvider>(5);
    list.SetProvider(provider);
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH;
    column.cx = 80;
    list.InsertColumn(0, &column);
    QTest::mouseClick(list.GetSortHeader().widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(list.GetSortColumn(false), -1);
    EXPECT_TRUE(provider->sorts.empty());
}

TEST(DynamicListTest, TypingSearchesTheSortColumnsDataColumn)
{
    ListRig rig;
    // Header column 2 maps to data column 4 + 2 = 6, the one Find has to receive.
    rig.list.Sort(2, 1, false);
    rig.list.SetFocus();
    QTest::keyClick(rig.list.widget(), Qt::Key_S, Qt::NoModifier);
    ASSERT_EQ(rig.provider->finds.size(), 1u);
    EXPECT_EQ(rig.provider->finds[0].first, 6);
    EXPECT_EQ(rig.provider->found, L"s");
    EXPECT_EQ(rig.list.GetSelectedItem(), 7);

    // A search by item data instead of text, sent as the reflected notification. The list answers
    // -1, no match.
    NMLVFINDITEMW byParam;
    byParam.hdr = NMHDR{rig.list.GetSafeHwnd(), 5, LVN_ODFINDITEMW};
    byParam.lvfi.flags = LVFI_PARAM;
    EXPECT_EQ(rig.list.SendMessage(OCM_NOTIFY, 5, reinterpret_cast<LPARAM>(&byParam)), -1);
}

TEST(DynamicListTest, ACountOfMinusOneWithoutProviderOrANegativeCountEmptiesTheList)
{
    ListRig rig;
    rig.list.OnDataChanged(-5);
    EXPECT_EQ(rig.list.GetItemCount(), 0);
    // Fills the list again, so that the 0 below comes from the -1 and not from the step before.
    rig.list.OnDataChanged(12);
    rig.list.SetProvider(nullptr);
    rig.list.OnDataChanged(-1);
    EXPECT_EQ(rig.list.GetItemCount(), 0);
    EXPECT_EQ(rig.provider->NotifyConsumers(3), 0) << "the list left the provider";
}

TEST(DynamicListTest, TheOldCustomizerSavesBeforeTheNewOneBuildsAndDestroyingSavesToo)
{
    ListRig rig;
    rig.list.SetColumnWidth(1, 90);
    rig.list.SetCustomizer(new RecordingCustomizer(rig.log, rig.saved));
    EXPECT_EQ(rig.log, (std::vector<std::string>{"attach", "detach", "attach"}));
    // 4 bytes for the column count and 8 for each column: 4 + 8 * 3 = 28. The second column's
    // record starts at 4 + 8 = 12, with its width first.
    ASSERT_EQ(rig.saved.size(), 28u);
    EXPECT_EQ(rig.saved[0], 3);
    EXPECT_EQ(rig.saved[12], 90) << "the second column's width";
    // A saved layout of five columns does not fit six.
    std::vector<std::uint8_t> five(4 + 8 * 5, 0);
    five[0] = 5;
    for (int i = 0; i < 5; ++i)
        five[4 + 8 * i] = 33;
    LVCOLUMNW sixth;
    sixth.mask = LVCF_WIDTH;
    sixth.cx = 40;
    for (int i = 0; i < 3; ++i)
        rig.list.InsertColumn(3, &sixth);
    rig.list.SetHeaderState(five.data(), static_cast<int>(five.size()));
    EXPECT_EQ(rig.list.GetColumnWidth(0), 60);
    // The count byte says five columns, which take 4 + 8 * 5 = 44 bytes, but 20 are passed. Column
    // 0 keeps its 60 rather than taking the stored 33.
    rig.list.SetHeaderState(five.data(), 20);
    EXPECT_EQ(rig.list.GetColumnWidth(0), 60) << "a truncated value";
    // Emptied so that the layout checked below can come only from the detach during DestroyWindow.
    rig.saved.clear();
    rig.list.DestroyWindow();
    EXPECT_EQ(rig.log.back(), "detach");
    EXPECT_EQ(rig.saved.size(), 4u + 8 * 6);
}

} // namespace
