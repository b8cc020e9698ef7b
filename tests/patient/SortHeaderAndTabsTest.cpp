/*
 * Drives the sort header, the tab control and the tab pixel helpers, and checks them by the state
 * they report or the picture they paint. HeaderRig and TabRig build a parent window with one
 * control on it as locals of a test, so a test starts from fresh columns or tabs. The painting
 * checks grab the widget into a QImage and count pixels of a known colour. ThemeMapping changes a
 * module mapping that lives outside the controls, so it is held in a scope around the rigs painted
 * with it. The pixel helper test works on plain buffers and needs no window.
 */
#include "TestData.h"
#include "platformgui/QtTestApp.h"

#include "Patient/CSortHeaderCtrl.h"
#include "Patient/CXPTabCtrl.h"
#include "Patient/TabItemBits.h"
#include "platform/DynamicModules.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A header of right-aligned text columns whose widths differ by one pixel (50, 51, 52), so a
// mixed-up column shows in the numbers. The right alignment matters to the sort image test, which
// expects it to be taken away.
struct HeaderRig {
    CWnd parent;
    CSortHeaderCtrl header;
    explicit HeaderRig(int columns)
    {
        // The Qt application has to exist before the first widget is made, so this comes ahead of
        // both windows.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0);
        header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, CRect(0, 0, 400, 20), &parent, 3);
        for (int i = 0; i < columns; ++i) {
            HDITEMW item;
            // The mask names the fields that count; the rest of the item is left unset and must
            // not be read.
            item.mask = HDI_WIDTH | HDI_FORMAT;
            item.cxy = 50 + i;
            item.fmt = HDF_STRING | HDF_RIGHT;
            header.InsertItem(i, &item);
        }
    }
    int width(int column)
    {
        HDITEMW item;
        item.mask = HDI_WIDTH;
        header.GetItem(column, &item);
        return item.cxy;
    }
};

TEST(SortHeaderTest, SortImagesShowOnlyWithTheImageFormatAndLeftAlignTheText)
{
    HeaderRig rig(2);
    rig.header.SetSortImage(0, CSortHeaderCtrl::kDescendingImage);
    EXPECT_EQ(rig.header.GetSortImage(0), 1);
    HDITEMW item;
    item.mask = HDI_FORMAT;
    rig.header.GetItem(0, &item);
    EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_LEFT);
    // HDF_LEFT is zero, so comparing the whole format also proves that HDF_RIGHT was removed and
    // not merely joined by the image flags.
    EXPECT_EQ(item.fmt, HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    // The second column gets an image index through SetItem but keeps its old format without
    // HDF_IMAGE, and so counts as having no sort image.
    item.mask = HDI_IMAGE;
    item.iImage = 1;
    rig.header.SetItem(1, &item);
    EXPECT_EQ(rig.header.GetSortImage(1), -1) << "an image index without the image format";
    // The arrow's dark pixels show in the first heading, and go with it.
    const auto arrowPixels = [&] {
        // The count stays within x < 50, the width of the first column, and the mask drops the
        // alpha byte so that only the colour is compared.
        rig.header.Invalidate();
        const QImage picture = rig.header.widget()->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < 50; ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == (qRgb(64, 64, 64) & 0xFFFFFF))
                    ++count;
        return count;
    };
    EXPECT_GT(arrowPixels(), 10);
    rig.header.SetSortImage(0, -1);
    EXPECT_EQ(rig.header.GetSortImage(0), -1);
    EXPECT_EQ(arrowPixels(), 0);
}

TEST(SortHeaderTest, ALayoutIsTheCountThenWidthAndOrderOfEachColumn)
{
    HeaderRig rig(3);
    const std::vector<std::uint8_t> layout = rig.header.StoreLayout();
    // Four bytes of count and eight for each column: 4 + 3 * 8 = 28. Column i has its width at 4 +
    // 8 * i and its order at 8 + 8 * i. The values are small enough for their lowest byte to tell
    // them.
    ASSERT_EQ(layout.size(), 28u);
    EXPECT_EQ(layout[0], 3);
    EXPECT_EQ(layout[4], 50);
    EXPECT_EQ(layout[12], 51);
    EXPECT_EQ(layout[16], 1) << "order of the second column";
    std::vector<std::uint8_t> moved = layout;
    // The orders become 2, 0, 1, still a permutation of the three positions.
    moved[4] = 77;
    moved[8] = 2;  // the first column goes last
    moved[16] = 0;
    moved[24] = 1;
    EXPECT_TRUE(rig.header.LoadLayout(moved.data(), moved.size()));
    EXPECT_EQ(rig.width(0), 77);
    // Storing again gives the same bytes, so the orders were applied as well as the width.
    EXPECT_EQ(rig.header.StoreLayout(), moved);
}

TEST(SortHeaderTest, DamagedOrForeignLayoutsChangeNothing)
{
    HeaderRig rig(3);
    const std::vector<std::uint8_t> before = rig.header.StoreLayout();
    std::vector<std::uint8_t> other = before;
    // The changed width makes a partial load visible: a column taken over before the refusal would
    // read 99 instead of 50.
    other[4] = 99;
    const std::vector<std::vector<std::uint8_t>> bad = {
        std::vector<std::uint8_t>(other.begin(), other.begin() + 20), // shorter than its count
        [&] { auto longer = other; longer.push_back(0); return longer; }(),
        [&] { auto five = other; five[0] = 5; return five; }(),
        {1, 2},
    };
    // With a count of 3 a layout needs 28 bytes, so 20 and 29 are refused; a count of 5 would need
    // 44 but has 28. The last one is too short even for the count.
    for (const auto& layout : bad) {
        EXPECT_FALSE(rig.header.LoadLayout(layout.data(), layout.size())) << layout.size();
        EXPECT_EQ(rig.header.StoreLayout(), before);
    }
}

// The visual-style module's stand-in of the widgets' tests.
struct ThemeMapping {
    explicit ThemeMapping(bool present)
    {
        platform::modules::setModuleFile(L"UxTheme.dll", present ? KVZ_FAKE_THEME_PATH : "");
    }
    // The mapping does not end with the object by itself; without this, later tests would go on
    // painting with the theme.
    ~ThemeMapping() { platform::modules::setModuleFile(L"UxTheme.dll", ""); }
};

// A 300 x 120 tab control with numbered tabs; a count of 0 leaves the bare page.
struct TabRig {
    CWnd parent;
    CXPTabCtrl tabs;
    explicit TabRig(DWORD style, int count = 3)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
        tabs.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 120), &parent, 9);
        for (int i = 0; i < count; ++i)
            tabs.InsertItem(i, L"Tab " + std::to_wstring(i));
        tabs.InitImageList(14);
    }
    QImage picture()
    {
        tabs.Invalidate();
        return tabs.widget()->grab().toImage();
    }
};

// A COLORREF keeps red in its lowest byte and a QImage pixel keeps blue there, so the colour is
// rebuilt before comparing: RGB(0x90, 0x00, 0x77) is the number 0x770090 but the pixel 0x900077.
int pixelsOf(const QImage& image, COLORREF colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)) & 0xFFFFFF))
                ++count;
    return count;
}

TEST(XPTabTest, OrientationComesFromTheStyleBits)
{
    EXPECT_EQ(CXPTabCtrl::OrientationOf(0), CXPTabCtrl::kTop);
    EXPECT_EQ(CXPTabCtrl::OrientationOf(TCS_BOTTOM), CXPTabCtrl::kBottom);
    EXPECT_EQ(CXPTabCtrl::OrientationOf(TCS_VERTICAL), CXPTabCtrl::kLeft);
    // TCS_RIGHT and TCS_BOTTOM are the same bit, so it is TCS_VERTICAL that decides between right
    // and bottom.
    EXPECT_EQ(CXPTabCtrl::OrientationOf(TCS_VERTICAL | TCS_RIGHT), CXPTabCtrl::kRight);
}

TEST(XPTabTest, VerticalRightMultilineTabsStandOnTheRightAndWrap)
{
    // Eight tabs do not fit below one another in a height of 120, which forces the second column.
    TabRig rig(TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, 8);
    CRect client;
    rig.tabs.GetClientRect(&client);
    CRect first;
    CRect last;
    rig.tabs.GetItemRect(0, &first);
    rig.tabs.GetItemRect(7, &last);
    EXPECT_EQ(first.right, client.right);
    EXPECT_LT(last.right, first.right) << "a second column";
    EXPECT_LE(last.bottom, client.bottom);
}

TEST(XPTabTest, SelectionChangingKeepsTheLastSelection)
{
    TabRig rig(0);
    // Sets the selection that the click below has to leave behind as the last one.
    rig.tabs.SetCurSel(1);
    CRect tab;
    rig.tabs.GetItemRect(2, &tab);
    QTest::mouseClick(rig.tabs.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(tab.CenterPoint().x, tab.CenterPoint().y));
    EXPECT_EQ(rig.tabs.GetCurSel(), 2);
    EXPECT_EQ(rig.tabs.GetLastSelection(), 1);
}

TEST(XPTabTest, WithTheThemeThePageAndTabsArePaintedFromItsPartsAndWithoutItByDefault)
{
    // The colours in which the theme module paints the page and the tab faces.
    const COLORREF page = RGB(0x90, 0x00, 0x77);
    const COLORREF tab = RGB(0x10, 0x10, 0x77);
    {
        ThemeMapping theme(true);
        TabRig rig(0);
        const QImage styled = rig.picture();
        EXPECT_GT(pixelsOf(styled, page), 1000);
        EXPECT_GT(pixelsOf(styled, tab), 50);
        TabRig none(0, 0);
        const QImage bare = none.picture();
        EXPECT_GT(pixelsOf(bare, page), 1000);
        EXPECT_EQ(pixelsOf(bare, tab), 0) << "no tabs: the page only";
        // Tabs on the right: their faces, turned, stand at the right edge.
        TabRig right(TCS_VERTICAL | TCS_RIGHT);
        // More than half of the second tab's rectangle must have the face colour; text and borders
        // take the rest.
        const QImage turned = right.picture();
        CRect second;
        right.tabs.GetItemRect(1, &second);
        EXPECT_GT(pixelsOf(turned.copy(second.left, second.top, second.Width(), second.Height()), tab),
                  second.Width() * second.Height() / 2);
        EXPECT_EQ(turned.pixel(20, 60) & 0xFFFFFF, qRgb(0x90, 0x00, 0x77) & 0xFFFFFF) << "the page at the left";
        // The control made under the theme is painted again after the mapping is gone, so the
        // choice of painting is not fixed at creation.
        platform::modules::setModuleFile(L"UxTheme.dll", "");
        EXPECT_EQ(pixelsOf(rig.picture(), page), 0) << "the default painting";
    }
}

TEST(XPTabTest, ATextWiderThanItsTabEndsInAnEllipsis)
{
    TabRig rig(TCS_MULTILINE, 1);
    rig.tabs.SetItemText(0, L"Short");
    EXPECT_EQ(rig.tabs.FittedText(0), L"Short");
    TabRig narrow(TCS_VERTICAL, 1);
    narrow.tabs.SetItemText(0, L"A rather long caption for a tab");
    CRect r;
    narrow.tabs.GetItemRect(0, &r);
    // Vertical tabs run along the height, so a height of 60 is what cuts the 31-character caption.
    narrow.tabs.MoveWindow(0, 0, 300, 60);
    const std::wstring shown = narrow.tabs.FittedText(0);
    EXPECT_LT(shown.size(), 31u);
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
}

// A 3 x 2 image of distinct pixels (value = 10 * row + column, rows from
// the top).
TabItemBits sampleBits()
{
    // The value sits in the red channel, where redAt reads it back.
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(10 * y + x, 0, 0));
    return TabItemBitsFromImage(image);
}

int redAt(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

TEST(TabItemBitsTest, MirrorAndTransposeMovePixelsAsTheSidesNeed)
{
    TabItemBits bits = sampleBits();
    EXPECT_EQ(TabItemBits::stride(3), 12);
    // Two rows of 12 bytes.
    ASSERT_EQ(bits.bits.size(), 24u);
    // Mirroring changes the buffer in place and swaps the two rows here, while transposing returns
    // a new one.
    MirrorTabItemBits(bits, 0, 2); // bottom tabs
    const QImage mirrored = TabItemBitsToImage(bits);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(redAt(mirrored, x, 0), 10 + x);
        EXPECT_EQ(redAt(mirrored, x, 1), x);
    }
    // Left tabs: column x of row y goes to column y of row x, written from
    // the bottom up.
    const QImage left = TabItemBitsToImage(TransposeTabItemBits(sampleBits(), true));
    // Width and height change places: 3 x 2 becomes 2 x 3.
    ASSERT_EQ(left.width(), 2);
    ASSERT_EQ(left.height(), 3);
    // For example the value 12, at x = 2 and y = 1, lands at column 1 of row 0.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(redAt(left, y, 2 - x), 10 * y + x);
    // Right tabs: mirrored first, then transposed.
    TabItemBits right = sampleBits();
    MirrorTabItemBits(right, 0, 2);
    const QImage turned = TabItemBitsToImage(TransposeTabItemBits(right, true));
    // The same target, column 1 of row 0, now holds 10 * (1 - 1) + 2 = 2, because the rows were
    // swapped before.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(redAt(turned, y, 2 - x), 10 * (1 - y) + x);
}

} // namespace
