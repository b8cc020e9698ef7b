/*
 * Checks dialog helpers on Qt-backed windows: placement by console type, text wrapping, rescaling
 * for a new font, combo box list heights, and finding and closing popups. Placement depends on a
 * global main window and global console settings, which the scope and the fixture reset after use.
 * Closing a popup goes on after ClosePopups returns, so those tests run the Qt event loop until
 * the result shows or the time is up.
 */
#include "platformgui/QtTestApp.h"

#include "commonui/utilsOrvena.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The host's main window with a 1024 by 768 client area.
class MainWindowScope {
public:
    explicit MainWindowScope(const CRect& rect = CRect(0, 0, 1024, 768))
    {
        // Qt needs its application object before the first widget is created.
        qtTestApp();
        m_window.CreateEx(0, nullptr, L"main", 0, rect, nullptr, 0);
        AfxSetMainWnd(&m_window);
    }
    // The body runs before m_window is destroyed, so the global pointer never refers to a dead
    // window.
    ~MainWindowScope() { AfxSetMainWnd(nullptr); }
    CWnd& window() { return m_window; }

private:
    CWnd m_window;
};

class ScreenGeometry : public ::testing::Test {
protected:
    // These settings are global and outlive a test. AppExiting left at true, for instance, would
    // give later tests an empty dialog rectangle.
    void TearDown() override
    {
        utilsOrvena::SetConsoleType(eConsoleUnknown);
        utilsOrvena::SetLayoutLeft(false);
        utilsOrvena::AppExiting = false;
    }
};

} // namespace

TEST_F(ScreenGeometry, DialogRectFollowsConsoleTypeAndMainWindow)
{
    MainWindowScope main(CRect(100, 50, 1324, 918));
    utilsOrvena::SetConsoleType(eConsoleStelvo);
    // An area of 1024 by 768 is centred in the 1224 by 868 window: left is 100 + 200 / 2 = 200 and
    // top is 50 + 100 / 2 = 100. This console type uses just 600 of the height, so the bottom is
    // 700.
    EXPECT_EQ(utilsOrvena::CalculateDialogRect(), CRect(200, 100, 1224, 700));
    utilsOrvena::SetConsoleType(eConsoleTellun);
    EXPECT_EQ(utilsOrvena::CalculateDialogRect(), CRect(200, 100, 1224, 868));
    // While the application exits the result is empty, although the main window is still set.
    utilsOrvena::AppExiting = true;
    EXPECT_EQ(utilsOrvena::CalculateDialogRect(), CRect());
}

TEST_F(ScreenGeometry, DialogRectWithoutMainWindowIsTheMainScreen)
{
    EXPECT_EQ(utilsOrvena::CalculateDialogRect(), CRect(0, 0, 1024, 768));
}

TEST_F(ScreenGeometry, SystemOriginPlacesTheImagingArea)
{
    MainWindowScope main;
    struct Case {
        EConsoleType console;
        bool layoutLeft;
        CSize size;
        CPoint expected;
    };
    // The area lies against the right edge, so x is 1024 minus its width: 800 gives 224 and 500
    // gives 524. The unknown console also centres it vertically, (768 - 600) / 2 = 84, while the
    // Tellun row stays at the top. A size of -1 takes a default width that depends on the console,
    // 864 for the first row and 800 for Stelvo. The left layout puts x at 0.
    const Case cases[] = {
        {eConsoleUnknown, false, {-1, -1}, {160, 0}},
        {eConsoleUnknown, false, {800, 600}, {224, 84}},
        {eConsoleUnknown, false, {1024, 768}, {0, 0}},
        {eConsoleStelvo, false, {-1, -1}, {224, 0}},
        {eConsoleStelvo, true, {-1, -1}, {0, 0}},
        {eConsoleTellun, false, {500, 300}, {524, 0}},
    };
    for (const Case& c : cases) {
        utilsOrvena::SetConsoleType(c.console);
        utilsOrvena::SetLayoutLeft(c.layoutLeft);
        EXPECT_EQ(utilsOrvena::CalculateSystemOrigin(c.size), c.expected) << c.console << " " << c.size.cx;
    }
    utilsOrvena::AppExiting = true;
    EXPECT_EQ(utilsOrvena::CalculateSystemOrigin(CSize(-1, -1)), CPoint(0, 0));
}

namespace {

class TextWrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        dc.CreateCompatibleDC(nullptr);
        // As in GDI, a negative height asks for the character height instead of the cell height.
        font.CreateFont(-13, FW_NORMAL, L"Arial");
        dc.SelectObject(&font);
    }
    int width(const wchar_t* text) const { return dc.GetTextExtent(text).cx; }
    std::vector<std::wstring> wrap(const wchar_t* text, int w)
    {
        std::vector<std::wstring> out;
        for (const CString& line : utilsOrvena::WrapStr(&dc, text, w))
            out.push_back(line.str());
        return out;
    }

    CDC dc;
    CFont font;
};

using Lines = std::vector<std::wstring>;

} // namespace

TEST_F(TextWrap, ArialResolvesToLiberationSans)
{
    // The wrap tests take their limits from this font's measurements, so another substitute would
    // change the widths they are built on.
    EXPECT_EQ(QFontInfo(font.font()).family(), QString("Liberation Sans"));
}

TEST_F(TextWrap, TrivialTexts)
{
    EXPECT_TRUE(wrap(L"", 100).empty());
    // Without a device context nothing can be measured, and the result is empty rather than the
    // unwrapped text.
    EXPECT_TRUE(utilsOrvena::WrapStr(nullptr, L"text", 100).empty());
    // Blanks alone still make one line, an empty one, whereas the empty text makes none.
    EXPECT_EQ(wrap(L"   ", 100), Lines{L""});
    EXPECT_EQ(wrap(L"  short  ", 200), Lines{L"short"});
}

TEST_F(TextWrap, LineFeedAlwaysBreaks)
{
    EXPECT_EQ(wrap(L"a\nb", 500), (Lines{L"a", L"b"}));
}

TEST_F(TextWrap, WordsFillLinesUpToTheWidth)
{
    // The extra pixel is needed because a text exactly as wide as the limit does not fit. The
    // assertion below makes sure that a third word would overflow the first line.
    const int w = std::max(width(L"alpha beta"), width(L"gamma delta")) + 1;
    ASSERT_GE(width(L"alpha beta gamma"), w);
    EXPECT_EQ(wrap(L"alpha beta gamma delta", w), (Lines{L"alpha beta", L"gamma delta"}));
}

TEST_F(TextWrap, NumberBreaksFromItsUnitButOtherWideWordsStayWhole)
{
    // The limit equals the text's own width, which is just too narrow, so the number has to part
    // from its unit.
    const int w = width(L"120mm");
    EXPECT_EQ(wrap(L"120mm", w), (Lines{L"120", L"mm"}));
    EXPECT_EQ(wrap(L"depth 120mm", w), (Lines{L"depth", L"120", L"mm"}));
    EXPECT_EQ(wrap(L"120zz", w), Lines{L"120zz"});
    // A single word wider than the limit gets its own line and sticks out instead of being split.
    EXPECT_EQ(wrap(L"go abcdefghij", width(L"abc")), (Lines{L"go", L"abcdefghij"}));
}

TEST_F(TextWrap, CjkBreaksBetweenAnyTwoCharacters)
{
    // Room for two characters and the one pixel a fit needs. The text has no blanks, so the break
    // must come between characters.
    const int w = width(L"\u4e2d\u6587") + 1;
    EXPECT_EQ(wrap(L"\u4e2d\u6587\u5b57\u7b26", w), (Lines{L"\u4e2d\u6587", L"\u5b57\u7b26"}));
}

namespace {

// Line height, with external leading, and average character width of two fonts. Vertical values
// scale by the heights and horizontal ones by the widths.
struct FontRatio {
    int oldHeight, oldWidth, newHeight, newWidth;
};

FontRatio ratio(const CFont& before, const CFont& after)
{
    const TEXTMETRIC a = before.metrics();
    const TEXTMETRIC b = after.metrics();
    return {a.tmHeight + a.tmExternalLeading, a.tmAveCharWidth, b.tmHeight + b.tmExternalLeading, b.tmAveCharWidth};
}

CRect windowRect(const CWnd& wnd)
{
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

} // namespace

TEST(DialogFont, ScalesDialogAndChildrenByTheFontRatios)
{
    qtTestApp();
    CFont small, large;
    small.CreateFont(-13, FW_NORMAL, L"Arial");
    large.CreateFont(-26, FW_NORMAL, L"Arial");
    const FontRatio r = ratio(small, large);
    // If the width did not grow, scaled and unscaled positions would be equal horizontally and the
    // checks would prove little.
    ASSERT_GT(r.newWidth, r.oldWidth);

    // Mode 0 grows the dialog around its centre, mode 1 keeps its top left corner, and mode 2
    // leaves its rectangle alone. Fonts and children change in all three.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        CWnd dialog;
        dialog.CreateEx(0, nullptr, L"dialog", 0, CRect(100, 100, 500, 400), nullptr, 0);
        dialog.SetFont(&small);
        CWnd label;
        label.CreateEx(0, L"Static", L"label", WS_CHILD, CRect(10, 20, 110, 40), &dialog, 1);
        CComboBox box;
        box.Create(WS_CHILD, CRect(10, 50, 110, 170), &dialog, 2);

        utilsOrvena::ChangeDialogFont(&dialog, &large, mode);

        // Multiplying before dividing loses the fraction just once, at the end; the other order
        // would give different integers.
        const int width = r.newWidth * 400 / r.oldWidth;
        const int height = 300 * r.newHeight / r.oldHeight;
        const CRect placed = windowRect(dialog);
        // With ratios of exactly 2, mode 0 would turn 400 by 300 into 800 by 600 and move the
        // corner from (100, 100) to (-100, -50).
        if (mode == 2)
            EXPECT_EQ(placed, CRect(100, 100, 500, 400));
        else if (mode == 1)
            EXPECT_EQ(placed, CRect(100, 100, 100 + width, 100 + height));
        else
            EXPECT_EQ(placed, CRect(CPoint(100 - (width - 400) / 2, 100 - (height - 300) / 2), CSize(width, height)));
        EXPECT_EQ(dialog.GetFont(), &large);
        EXPECT_EQ(label.GetFont(), &large);

        CRect child = windowRect(label);
        // Window rectangles are in screen coordinates; taking off the dialog's corner gives the
        // position inside the dialog.
        child.OffsetRect(-placed.left, -placed.top);
        EXPECT_EQ(child, CRect(10 * r.newWidth / r.oldWidth, 20 * r.newHeight / r.oldHeight,
                               110 * r.newWidth / r.oldWidth, 40 * r.newHeight / r.oldHeight));
        // A combo box scales with its dropped list.
        CRect dropped;
        box.GetDroppedControlRect(&dropped);
        dropped.OffsetRect(-placed.left, -placed.top);
        EXPECT_EQ(dropped, CRect(10 * r.newWidth / r.oldWidth, 50 * r.newHeight / r.oldHeight,
                                 110 * r.newWidth / r.oldWidth, 170 * r.newHeight / r.oldHeight));
    }
}

TEST(DialogFont, ComboDropdownHeightCountsItems)
{
    qtTestApp();
    CWnd dialog;
    dialog.CreateEx(0, nullptr, L"dialog", 0, CRect(0, 0, 300, 300), nullptr, 0);
    CComboBox box;
    box.Create(WS_CHILD, CRect(10, 10, 110, 200), &dialog, 1);
    // Index -1 asks for the height of the selection field, not of a list item.
    const int field = box.GetItemHeight(-1);
    auto droppedHeight = [&] {
        CRect r;
        box.GetDroppedControlRect(&r);
        return r.Height();
    };
    utilsOrvena::SetComboBoxDropdownHeight(box, 0, 10);
    // An empty list still gets room for one line below the field.
    EXPECT_EQ(droppedHeight(), 2 * field);
    for (int i = 0; i < 4; ++i)
        box.AddString(L"item");
    utilsOrvena::SetComboBoxDropdownHeight(box, 0, 10);
    // Four items are under the limit of 10, so the height is the field plus four lines.
    EXPECT_EQ(droppedHeight(), 5 * field);
    utilsOrvena::SetComboBoxDropdownHeight(box, 20, 3);
    // The last argument caps the list at three lines although the box holds four items.
    EXPECT_EQ(droppedHeight(), 4 * field);
    CRect r;
    box.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
}

namespace {

// A modal dialog that closes on Escape, or ignores keys.
class ModalDialog : public CWnd {
public:
    ModalDialog(HWND owner, bool closes) : m_owner(owner), m_closes(closes)
    {
        CreateEx(0, nullptr, L"dialog", 0, CRect(0, 0, 200, 100), nullptr, 0);
        // This entry is what lets FindPopupWindow see the dialog; no modal loop runs here.
        platform::gui::setEnabledPopup(owner, {GetSafeHwnd(), L"KvzWnd", false});
    }
    std::vector<UINT> seen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before handling, so the key that destroys the window is in the list too.
        seen.push_back(message);
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE && m_closes) {
            // Cleared while the window still has its handle, so the owner isn't left with an entry
            // for a destroyed window.
            platform::gui::clearEnabledPopup(m_owner, GetSafeHwnd());
            DestroyWindow();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    HWND m_owner;
    bool m_closes;
};

} // namespace

TEST(Popups, NoPopupMeansNothingToClose)
{
    MainWindowScope main;
    EXPECT_EQ(utilsOrvena::FindPopupWindow(nullptr), nullptr);
    EXPECT_FALSE(utilsOrvena::ClosePopups(nullptr));
}

TEST(Popups, BalloonsAndToolWindowsAreNotPopups)
{
    MainWindowScope main;
    const HWND owner = main.window().GetSafeHwnd();
    CWnd other;
    other.CreateEx(0, nullptr, L"tool", 0, CRect(0, 0, 10, 10), nullptr, 0);
    // A balloon class name, the tool window flag and an owner named as its own popup each rule an
    // entry out. The last entry has none of these and is found.
    platform::gui::setEnabledPopup(owner, {other.GetSafeHwnd(), L"BalloonHelpClassDS", false});
    EXPECT_EQ(utilsOrvena::FindPopupWindow(owner), nullptr);
    platform::gui::setEnabledPopup(owner, {other.GetSafeHwnd(), L"Dialog", true});
    EXPECT_EQ(utilsOrvena::FindPopupWindow(owner), nullptr);
    platform::gui::setEnabledPopup(owner, {owner, L"Dialog", false});
    EXPECT_EQ(utilsOrvena::FindPopupWindow(owner), nullptr);
    platform::gui::setEnabledPopup(owner, {other.GetSafeHwnd(), L"Dialog", false});
    // A null owner stands for the main window set by the scope.
    EXPECT_EQ(utilsOrvena::FindPopupWindow(nullptr), other.GetSafeHwnd());
    // Taken out by hand, so the entry doesn't outlast the window.
    platform::gui::clearEnabledPopup(owner, other.GetSafeHwnd());
}

TEST(Popups, ModalDialogIsClosedThroughEscapeFromTheWorker)
{
    MainWindowScope main;
    GuiMessagePump pump;
    ModalDialog dialog(main.window().GetSafeHwnd(), true);
    // Copied now, because Escape destroys the window and the dialog then no longer has this handle
    // to ask about.
    const HWND popup = dialog.GetSafeHwnd();
    ASSERT_TRUE(utilsOrvena::ClosePopups(nullptr));
    EXPECT_TRUE(runQtUntil([&] { return !platform::isWindow(popup); }, 5000));
    // Focus first, then the keys.
    const auto focus = std::find(dialog.seen.begin(), dialog.seen.end(), WM_SETFOCUS);
    EXPECT_NE(focus, dialog.seen.end());
    EXPECT_LT(focus, std::find(dialog.seen.begin(), dialog.seen.end(), WM_KEYDOWN));
    EXPECT_EQ(utilsOrvena::FindPopupWindow(nullptr), nullptr);
}

TEST(Popups, PopupIgnoringTheKeysIsLeftOpenAfterFiveSeconds)
{
    MainWindowScope main;
    GuiMessagePump pump;
    // Held by pointer so that the test can destroy it while the worker is still busy.
    auto dialog = std::make_unique<ModalDialog>(main.window().GetSafeHwnd(), false);
    ASSERT_FALSE(dialog->IsWindowVisible());
    ASSERT_TRUE(utilsOrvena::ClosePopups(nullptr));
    EXPECT_TRUE(runQtUntil([&] { return dialog->IsWindowVisible(); }));
    // Each round waits up to five seconds for the popup to go.
    EXPECT_FALSE(runQtUntil([&] { return !dialog->IsWindowVisible(); }, 5200));
    const HWND popup = dialog->GetSafeHwnd();
    // The wait of 5200 ms outlasts one round, and by then the dialog has ignored at least two key
    // presses.
    EXPECT_GE(std::count(dialog->seen.begin(), dialog->seen.end(), WM_KEYDOWN), 2);
    EXPECT_TRUE(platform::isWindow(popup));
    // Gone now: the worker stops at its next look.
    dialog.reset();
}
