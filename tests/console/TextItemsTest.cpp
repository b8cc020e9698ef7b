/*
 * Checks that CText keeps one window per id, by adding, loading, changing and removing items and
 * then looking at the windows, their properties and the pixels drawn. Owner is the black parent
 * window; its count() looks for text by colour and windowRect() gives an item's place in the
 * parent's coordinates. The order of SetParent and the adding of items matters: with a parent
 * window the items get windows at once, and without one they wait for it.
 */
#include "LayoutFixtures.h"

#include "console/CText.h"
#include "platform/gui/CPaintDC.h"
#include "platformgui/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The owner's window: black, so that any text shows.
class Owner : public CWnd {
public:
    // The Qt application has to exist before a window is made. Waiting for the first paint ensures
    // that the back buffer is black before pixels are counted.
    Owner()
    {
        qtTestApp();
        CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0);
        EXPECT_TRUE(runQtUntil([&] { return painted; }));
    }
    // Pixels of the area in that colour, give or take a little.
    int count(const CRect& area, COLORREF colour)
    {
        // The right and bottom edges are left out. Each channel may differ by up to 59, so
        // anti-aliased text still counts: for pure red, red runs from 196 to 255 and green and
        // blue from 0 to 59.
        int found = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const QRgb p = backBuffer().pixel(x, y);
                found += std::abs(qRed(p) - GetRValue(colour)) < 60 && std::abs(qGreen(p) - GetGValue(colour)) < 60 &&
                                 std::abs(qBlue(p) - GetBValue(colour)) < 60
                             ? 1
                             : 0;
            }
        }
        return found;
    }
    bool painted = false;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(CRect(0, 0, 400, 200), RGB(0, 0, 0));
        painted = true;
    }
};

// GetWindowRect answers in screen coordinates; converting them makes the result independent of
// where the owner's window lies.
CRect windowRect(const CShadowedTextWnd& window, CWnd& owner)
{
    CRect rect;
    window.GetWindowRect(&rect);
    owner.ScreenToClient(&rect);
    return rect;
}

} // namespace

TEST(TextItemsTest, ItemsFromTheFileShareAWindowPerId)
{
    Owner owner;
    CText texts;
    texts.SetParent(&owner);
    OpenLayoutFile file("texts.xml");
    texts.Load(file.root());

    // The second "title" moved the first one's window and gave it its text;
    // the font, size and colour stayed the first's.
    const CShadowedTextWnd* title = texts.GetTextWnd(CString(L"title"));
    ASSERT_NE(title, nullptr);
    // The window is one pixel in size, and the area counted below starts at 41, 51, just past it.
    // The text therefore has to be drawn beyond its own rectangle.
    EXPECT_EQ(windowRect(*title, owner), CRect(40, 50, 41, 51));
    EXPECT_EQ(title->GetText().str(), L"Second");
    EXPECT_EQ(title->GetFontFace().str(), L"DejaVu Sans");
    EXPECT_EQ(title->GetPointSize(), 14);
    // A COLORREF keeps red in its lowest byte, so 255 is the pure red that the pixel counts look
    // for.
    EXPECT_EQ(title->GetColour(), 255u);
    EXPECT_EQ(title->GetFormat(), 256u);
    // Drawn in red from its new place.
    EXPECT_TRUE(runQtUntil([&] { return owner.count(CRect(41, 51, 140, 80), RGB(255, 0, 0)) > 40; }));
    EXPECT_EQ(owner.count(CRect(0, 0, 400, 50), RGB(255, 0, 0)), 0);

    // A child without attributes is an item with the defaults.
    const CShadowedTextWnd* unnamed = texts.GetTextWnd(CString(L""));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(windowRect(*unnamed, owner), CRect(0, 0, 1, 1));
    EXPECT_EQ(unnamed->GetText().str(), L"");
    EXPECT_EQ(unnamed->GetFontFace().str(), L"Arial Bold");
    EXPECT_EQ(unnamed->GetPointSize(), 20);
    EXPECT_EQ(unnamed->GetColour(), 0xEEEEEEu);

    const CShadowedTextWnd* depth = texts.GetTextWnd(CString(L"depth"));
    ASSERT_NE(depth, nullptr);
    // The two "title" items share one child; the unnamed item and "depth" are the other two.
    EXPECT_EQ(owner.GetChildren().size(), 3u);
}

TEST(TextItemsTest, MissingIdsChangeNothingAndARemovedIdStartsAfresh)
{
    Owner owner;
    CText texts;
    texts.SetParent(&owner);
    texts.AddText(CString(L"message"), CString(L"Ready"), CRect(5, 5, 6, 6), CString(L"DejaVu Sans"), 12,
                  RGB(0, 255, 0), 256);
    // Neither call may create an item for an unknown id, so "message" stays the only child.
    texts.SetText(CString(L"nobody"), CString(L"lost"));
    texts.RemoveText(CString(L"nobody"));
    EXPECT_EQ(texts.GetTextWnd(CString(L"nobody")), nullptr);
    EXPECT_EQ(owner.GetChildren().size(), 1u);

    texts.SetText(CString(L"message"), CString(L"Frozen"));
    EXPECT_EQ(texts.GetTextWnd(CString(L"message"))->GetText().str(), L"Frozen");

    // Removing an item also removes its window. The next add under this id therefore takes its own
    // font, size, colour and format, whereas adding to a living id keeps the first ones.
    texts.RemoveText(CString(L"message"));
    EXPECT_EQ(texts.GetTextWnd(CString(L"message")), nullptr);
    EXPECT_TRUE(owner.GetChildren().empty());
    texts.AddText(CString(L"message"), CString(L"Again"), CRect(7, 8, 9, 10), CString(L"Liberation Serif"), 30,
                  RGB(0, 0, 255), 16);
    const CShadowedTextWnd* again = texts.GetTextWnd(CString(L"message"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFontFace().str(), L"Liberation Serif");
    EXPECT_EQ(again->GetPointSize(), 30);
    EXPECT_EQ(again->GetColour(), RGB(0, 0, 255));
    EXPECT_EQ(again->GetFormat(), 16u);
    EXPECT_EQ(windowRect(*again, owner), CRect(7, 8, 9, 10));
}

TEST(TextItemsTest, ItemsAddedBeforeTheOwnersWindowWaitForIt)
{
    CText texts;
    texts.AddText(CString(L"pagecount"), CString(L"1/2"), CRect(10, 10, 60, 30), CString(L"DejaVu Sans"), 12,
                  RGB(255, 255, 255), 293);
    // With no window yet, a repeated id follows the same rule: place and text are replaced, while
    // the font, size, colour and format of the first call stay.
    texts.AddText(CString(L"pagecount"), CString(L"2/2"), CRect(20, 10, 70, 30), CString(L"Other"), 40, 0, 0);
    texts.SetText(CString(L"pagecount"), CString(L"2/3"));
    EXPECT_EQ(texts.GetTextWnd(CString(L"pagecount")), nullptr);

    // Declared after texts, so it is destroyed first: here the items outlive their parent window,
    // unlike in the tests above.
    Owner owner;
    texts.SetParent(&owner);
    const CShadowedTextWnd* count = texts.GetTextWnd(CString(L"pagecount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetText().str(), L"2/3");
    EXPECT_EQ(count->GetFontFace().str(), L"DejaVu Sans");
    EXPECT_EQ(count->GetFormat(), 293u);
    EXPECT_EQ(windowRect(*count, owner), CRect(20, 10, 70, 30));
    EXPECT_TRUE(runQtUntil([&] { return owner.count(CRect(20, 10, 70, 30), RGB(255, 255, 255)) > 20; }));
}
