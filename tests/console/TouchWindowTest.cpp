/*
 * Checks, mostly by reading pixels back, that a touch window leaves the focus alone and that a
 * shadowed text draws onto its parent. Backdrop paints a red and a blue half and counts pixels of
 * a colour in its back buffer; shadowedText() waits for that first paint before it makes the text
 * window. The text is drawn from the Qt event loop, so the tests wait with runQtUntil() for its
 * pixels, while Backdrop::repaint() wipes them at once. The text translator is global and has to
 * be reset by the test that sets it.
 */
#include "console/CShadowedTextWnd.h"
#include "console/ITouchWnd.h"
#include "foundation/KvzTString.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The focus test looks for this class's name in the log, so a new name here needs the same change
// there.
class PlainTouchWnd : public ITouchWnd {
public:
    COLORREF GetBkColor() const override { return RGB(10, 10, 10); }
};

// A parent whose left half is red and right half blue.
class Backdrop : public CWnd {
public:
    static constexpr COLORREF kLeft = RGB(200, 0, 0);
    static constexpr COLORREF kRight = RGB(0, 0, 200);
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 120;

    Backdrop()
    {
        // A Qt widget cannot be made before the QApplication exists, so this precedes CreateEx.
        qtTestApp();
        CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    }
    // Paints anew, which wipes whatever the texts drew over it.
    void repaint()
    {
        Invalidate();
        // Paints now instead of in the event loop, so the caller can count pixels on its next
        // line.
        UpdateWindow();
    }
    QRgb pixel(int x, int y) { return backBuffer().pixel(x, y); }
    // Pixels in the area close to the colour.
    int count(const CRect& area, COLORREF colour)
    {
        int found = 0;
        // The right and bottom edges are exclusive: a rectangle of 6 by 6 gives at most 36.
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const QRgb p = pixel(x, y);
                // Each channel may be off by up to 39, so blended letter edges still count. White
                // needs 216 or more in green and kLeft less than 40, so no pixel counts as both.
                if (std::abs(qRed(p) - GetRValue(colour)) < 40 && std::abs(qGreen(p) - GetGValue(colour)) < 40 &&
                    std::abs(qBlue(p) - GetBValue(colour)) < 40)
                    ++found;
            }
        }
        return found;
    }
    bool painted = false;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(CRect(0, 0, kWidth / 2, kHeight), kLeft);
        dc.FillSolidRect(CRect(kWidth / 2, 0, kWidth, kHeight), kRight);
        painted = true;
    }
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Where a 20-point text from (20, 20) draws on the red half.
const CRect kTextArea(21, 21, 190, 70);

std::unique_ptr<CShadowedTextWnd> shadowedText(Backdrop& parent, const CRect& rect, const wchar_t* text)
{
    // The text saves the parent's pixels at its first erase, so the parent must have painted by
    // then. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(runQtUntil([&] { return parent.painted; }));
    return std::make_unique<CShadowedTextWnd>(CString(text), rect, &parent, CString(L"DejaVu Sans"), 20, kWhite,
                                              DT_NOCLIP);
}

// Translates a narrow letter into a wide word.
const wchar_t* widening(const wchar_t* text)
{
    // Returns a literal or the pointer it was given, so nothing has to be freed.
    return std::wstring(text) == L"i" ? L"WWWW" : text;
}

} // namespace

TEST(TouchWindowTest, ATouchWindowNeverTakesTheFocus)
{
    qtTestApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
    CEdit edit;
    edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 1);
    // Qt gives a widget the keyboard focus only in the active window.
    QApplication::setActiveWindow(parent.widget());
    edit.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &edit);

    PlainTouchWnd touch;
    ASSERT_TRUE(touch.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 50), &parent, 2));
    EXPECT_EQ(touch.GetBkColor(), RGB(10, 10, 10));
    const auto lines = LogLineCapture::during([&] {
        touch.SetFocus();
        // The WPARAM of WM_SETFOCUS names the window that loses the focus, here the edit.
        touch.SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(edit.GetSafeHwnd()), 0);
        touch.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    });
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    // Three attempts are made above, yet exactly two log lines are expected.
    EXPECT_EQ(linesWith(lines, L"An external window (").size(), 2u);
    EXPECT_EQ(linesWith(lines, L"PlainTouchWnd").size(), 2u);
}

TEST(TouchWindowTest, AShadowedTextDrawsBeyondItsWindowOntoTheParent)
{
    Backdrop parent;
    // The window covers the single pixel (20, 20) and kTextArea starts at (21, 21), so the white
    // counted there lies outside the window.
    auto text = shadowedText(parent, CRect(20, 20, 21, 21), L"WWWW");
    EXPECT_EQ(text->GetDlgCtrlID(), CShadowedTextWnd::kControlId);
    EXPECT_TRUE(text->IsWindowVisible());
    // The text is not the window's caption; GetText() returns it.
    EXPECT_EQ(text->GetWindowText(), L"");
    ASSERT_TRUE(runQtUntil([&] { return parent.count(kTextArea, kWhite) > 200; }));
    // Transparent: the red shows between the letters, and nothing left of
    // or above the text's start.
    EXPECT_GT(parent.count(kTextArea, Backdrop::kLeft), 200);
    EXPECT_EQ(parent.count(CRect(0, 0, 20, Backdrop::kHeight), kWhite), 0);
    EXPECT_EQ(parent.count(CRect(0, 0, Backdrop::kWidth, 20), kWhite), 0);

    // What the screen shows of the parent, the text window over it, holds
    // the text too.
    const QImage shown = parent.widget()->grab().toImage();
    // Pure white is required here, so the blended edges that count() accepts drop out.
    int white = 0;
    for (int y = kTextArea.top; y < kTextArea.bottom; ++y)
        for (int x = kTextArea.left; x < kTextArea.right; ++x)
            white += shown.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 100);
}

TEST(TouchWindowTest, SettingTheSameTextRepaintsIt)
{
    Backdrop parent;
    auto text = shadowedText(parent, CRect(20, 20, 21, 21), L"WWWW");
    ASSERT_TRUE(runQtUntil([&] { return parent.count(kTextArea, kWhite) > 200; }));
    // Wipes the first drawing, so white seen later can come only from SetText().
    parent.repaint();
    ASSERT_EQ(parent.count(kTextArea, kWhite), 0);
    text->SetText(CString(L"WWWW"));
    EXPECT_TRUE(runQtUntil([&] { return parent.count(kTextArea, kWhite) > 200; }));
    EXPECT_EQ(text->GetText().str(), L"WWWW");
}

TEST(TouchWindowTest, TheTextIsTranslatedWhenDrawn)
{
    Backdrop parent;
    KvzTString::setTranslator(&widening);
    auto text = shadowedText(parent, CRect(20, 20, 21, 21), L"i");
    // An EXPECT lets the test go on after a failure and reach the reset of the global translator.
    EXPECT_TRUE(runQtUntil([&] { return parent.count(kTextArea, kWhite) > 200; }));
    KvzTString::setTranslator(nullptr);
    EXPECT_EQ(text->GetText().str(), L"i");
}

TEST(TouchWindowTest, TheBackgroundIsSavedOnceAtTheFirstErase)
{
    Backdrop parent;
    // An empty text shows only the background it puts back.
    auto text = shadowedText(parent, CRect(10, 10, 16, 16), L"");
    // No update region is left, so the first erase is over and the red is saved. Moving the window
    // earlier could save blue instead.
    ASSERT_TRUE(runQtUntil([&] { return text->GetUpdateRect(nullptr) == 0; }));
    // Moves without a repaint, so the new place stays blue until SetText().
    text->MoveWindow(300, 10, 6, 6, false);
    ASSERT_EQ(parent.count(CRect(300, 10, 306, 16), Backdrop::kRight), 36);
    text->SetText(CString(L""));
    // The red saved at the first place covers the blue of the new one.
    EXPECT_TRUE(runQtUntil([&] { return parent.count(CRect(300, 10, 306, 16), Backdrop::kLeft) == 36; }));
    // The saved background covers just the window's 6 by 6 pixels; the ones to its right stay
    // blue.
    EXPECT_EQ(parent.count(CRect(306, 10, 312, 16), Backdrop::kRight), 36);
}

TEST(TouchWindowTest, TheReflectedControlColourIsTransparentWithTheNullBrush)
{
    Backdrop parent;
    auto text = shadowedText(parent, CRect(20, 20, 21, 21), L"x");
    CDC dc;
    // SetBkMode returns the mode before it. Starting from OPAQUE, the TRANSPARENT read at the end
    // must have been set by the message.
    dc.SetBkMode(OPAQUE);
    const auto* brush = reinterpret_cast<const CBrush*>(
        text->SendMessage(OCM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0));
    ASSERT_NE(brush, nullptr);
    // The answer is a real brush object that paints nothing, not a null pointer.
    EXPECT_TRUE(brush->isNull());
    EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
}
