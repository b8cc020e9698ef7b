/*
 * Creates a CLabel in a plain grey parent and checks its painting, its link behaviour and what it
 * hands to the desktop. LabelRig.shot() forces a repaint and copies the label's back buffer. The
 * layout tests then reduce that picture to the box of pixels that differ from the background,
 * which must therefore be one plain colour. Working with boxes and tolerances keeps those tests
 * independent of exact glyph shapes. Link clicks are observed through the notifications
 * LabelParent keeps or through an opener that temporarily replaces the one used by the program.
 */
#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"

#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CLabel.h"
#include "widgets/DesktopOpener.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kParentGrey = RGB(128, 128, 128);
// The parent should find this both in the WPARAM of WM_NOTIFY and in the header's idFrom.
constexpr UINT kLabelId = 7;

// A parent in plain grey that keeps the link notifications it receives.
class LabelParent : public CWnd {
public:
    std::vector<NMHDR> notifications;
    std::vector<WPARAM> notifyIds;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            notifyIds.push_back(wParam);
            // Copied by value, because the sender's header is only good for the duration of the
            // message.
            notifications.push_back(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, kParentGrey);
    }
};

// The label is declared after its parent and so is destroyed first.
struct LabelRig {
    LabelParent parent;
    CLabel label;

    // The default rect gives a label of 60 x 40 pixels. Positions in a shot count from the label's
    // own corner, not from the parent's.
    explicit LabelRig(const CRect& rect = CRect(10, 10, 70, 50), DWORD style = 0, const wchar_t* text = L"H")
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
        label.Create(text, WS_CHILD | WS_VISIBLE | style, rect, &parent, kLabelId);
    }

    // What the label shows now, painted afresh into its back buffer.
    QImage shot()
    {
        label.Invalidate();
        // Grabbing paints the widget at once, without waiting for the event loop. The returned
        // pixmap is dropped since the back buffer is what gets read.
        label.widget()->grab();
        std::lock_guard lock(label.bufferMutex());
        // A deep copy made under the lock, so the picture stays valid after the label repaints or
        // is destroyed.
        return label.backBuffer().copy();
    }
};

// Drops alpha and reorders the channels: QRgb keeps red in the high byte and COLORREF in the low
// one, so 0xFF0A781E becomes 0x001E780A.
COLORREF colourAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// The box (right and bottom inclusive) around the pixels that differ from
// the background; none when there are none.
std::optional<QRect> drawnBox(const QImage& image, COLORREF background)
{
    // Grows by one-pixel rects: pixels at (3, 5) and (7, 6) give left 3, top 5, right 7, bottom 6
    // and a width of 5.
    std::optional<QRect> box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (colourAt(image, x, y) != background)
                box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
    return box;
}

TEST(Label, GradientBackgroundUsesOneBandPerPixelAtMost)
{
    LabelRig rig(CRect(10, 10, 50, 30), 0, L"");
    rig.label.SetBkColor(RGB(0, 0, 0), RGB(200, 40, 80), CLabel::Gradient);
    const QImage shot = rig.shot();
    // 100 bands asked for over 40 pixels: 40 bands, each channel advancing
    // by (end - start) * 256 / 40 in 8.8 fixed point.
    for (int x = 0; x < 40; ++x) {
        // The steps are 200 * 256 / 40 = 1280, 256 and 512, which are exactly 5, 1 and 2 per
        // pixel, so no rounding enters. The last column is RGB(195, 39, 78), one step short of the
        // end colour.
        EXPECT_EQ(colourAt(shot, x, 0), RGB(5 * x, x, 2 * x)) << x;
        EXPECT_EQ(colourAt(shot, x, 19), RGB(5 * x, x, 2 * x)) << x;
    }

    // Fewer bands than pixels: the last band reaches the right edge.
    DrawingProbe probe(40, 4, RGB(1, 2, 3));
    // Bands are 40 / 7 = 5 pixels wide and 10 apart in red. Seven of them cover only 35 pixels, so
    // the last one, red 60, runs from x 30 to 39.
    rig.label.DrawGradientFill(&probe.dc, CRect(0, 0, 40, 4), RGB(0, 0, 0), RGB(70, 0, 0), 7);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(probe.at(x, 2), RGB(10 * std::min(x / 5, 6), 0, 0)) << x;
    // No band at all: nothing is drawn.
    DrawingProbe untouched(40, 4, RGB(1, 2, 3));
    rig.label.DrawGradientFill(&untouched.dc, CRect(0, 0, 40, 4), RGB(0, 0, 0), RGB(70, 0, 0), 0);
    // A rect without width allows no band either, although 10 are asked for; the colour step is a
    // division by the band count.
    rig.label.DrawGradientFill(&untouched.dc, CRect(5, 0, 5, 4), RGB(0, 0, 0), RGB(70, 0, 0), 10);
    EXPECT_EQ(untouched.drawnCount(), 0);
}

TEST(Label, ThreeDimensionalTextDrawsItsHighlightOnePixelAside)
{
    const COLORREF background = RGB(0, 0, 128);
    // Every call builds a fresh label with the same text and font, so the boxes differ only by the
    // 3D effect; nullopt gives the plain reference.
    const auto boxOf = [&](std::optional<CLabel::Type3D> kind) {
        LabelRig rig(CRect(10, 10, 70, 50), SS_CENTER | SS_CENTERIMAGE, L"H");
        rig.label.SetBkColor(background).SetTextColor(RGB(255, 0, 0)).SetText3DHiliteColor(RGB(255, 255, 255));
        rig.label.SetFontSize(16);
        if (kind)
            rig.label.SetFont3D(true, *kind);
        return drawnBox(rig.shot(), background);
    };
    const auto plain = boxOf(std::nullopt);
    ASSERT_TRUE(plain);
    // The text itself stays in place. The raised highlight widens the box by a pixel at the left
    // and top, the sunken one at the right and bottom.
    EXPECT_EQ(boxOf(CLabel::Raised), plain->adjusted(-1, -1, 0, 0));
    EXPECT_EQ(boxOf(CLabel::Sunken), plain->adjusted(0, 0, 1, 1));
}

TEST(Label, TextLayoutFollowsTheStaticStyle)
{
    const COLORREF background = RGB(255, 255, 255);
    const auto boxOf = [&](DWORD style, const wchar_t* text) {
        // The label measures 120 x 60, so its centre is at (60, 30).
        LabelRig rig(CRect(0, 0, 120, 60), style, text);
        rig.label.SetBkColor(background).SetTextColor(RGB(0, 0, 0));
        return drawnBox(rig.shot(), background).value_or(QRect());
    };
    const QRect left = boxOf(SS_LEFT, L"abc");
    const QRect centred = boxOf(SS_CENTER, L"abc");
    const QRect right = boxOf(SS_RIGHT, L"abc");
    const QRect middle = boxOf(SS_CENTERIMAGE, L"abc");
    EXPECT_LT(left.left(), 3);
    EXPECT_LT(left.top(), 5);
    EXPECT_NEAR(centred.center().x(), 60, 2);
    EXPECT_GT(right.right(), 115);
    EXPECT_NEAR(middle.center().x(), 60, 2);
    EXPECT_NEAR(middle.center().y(), 30, 3);
    // Word wrap makes two lines of two words in a narrow label; without
    // wrapping they stay on one.
    const QRect wrapped = boxOf(SS_LEFT, L"wwwwwwww wwwwwwww");
    const QRect unwrapped = boxOf(SS_LEFTNOWORDWRAP, L"wwwwwwww wwwwwwww");
    // One and a half times a single line tells two lines from one at whatever height the font has.
    EXPECT_GT(wrapped.height(), unwrapped.height() * 3 / 2);
    // A "\r\n" keeps SS_CENTERIMAGE's text at the top on two lines.
    const QRect twoLines = boxOf(SS_CENTERIMAGE, L"abc\r\ndef");
    EXPECT_LT(twoLines.top(), 5);
    EXPECT_GT(twoLines.height(), middle.height() * 3 / 2);
}

TEST(Label, RotatedTextRunsUpFromTheCentre)
{
    const COLORREF background = RGB(255, 255, 255);
    LabelRig rig(CRect(0, 0, 100, 100), 0, L"WWWWW");
    rig.label.SetBkColor(background).SetTextColor(RGB(0, 0, 0));
    // The unrotated text is the reference; value() throws when nothing was drawn, which fails the
    // test.
    const QRect flat = drawnBox(rig.shot(), background).value();
    EXPECT_GT(flat.width(), flat.height());
    rig.label.SetRotationAngle(90, true);
    const QRect rotated = drawnBox(rig.shot(), background).value();
    EXPECT_GT(rotated.height(), rotated.width());
    // The baseline starts at the centre and runs upwards.
    EXPECT_NEAR(rotated.bottom(), 50, 2);
    // Reading upwards, the letters have their tops to the left, so nothing lies right of the
    // baseline at x 50 beyond a pixel of tolerance.
    EXPECT_LE(rotated.right(), 51);
}

TEST(Label, TextFlashesOnItsBackgroundUntilStopped)
{
    const COLORREF background = RGB(0, 0, 255);
    LabelRig rig(CRect(10, 10, 90, 40), SS_CENTER, L"Flash");
    rig.label.SetBkColor(background).SetTextColor(RGB(255, 0, 0));
    // Each call repaints the label, so the answer is for the current phase.
    const auto textShows = [&] { return drawnBox(rig.shot(), background).has_value(); };
    ASSERT_TRUE(textShows());

    rig.label.FlashText(true);
    EXPECT_FALSE(textShows()) << "the flash starts in its off phase";
    // Sending the timer message by hand turns the phase without any waiting.
    rig.label.SendMessage(WM_TIMER, CLabel::kFlashTimer);
    EXPECT_TRUE(textShows());
    rig.label.SendMessage(WM_TIMER, CLabel::kFlashTimer);
    EXPECT_FALSE(textShows());

    // The label's own timer turns the phase about every 500 ms; flashing
    // anew starts it over in the off phase.
    rig.label.FlashText(true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(textShows());
    ASSERT_TRUE(runQtUntil(textShows));
    // Allows 50 ms below the nominal 500, as the timer may fire a little early and the clock
    // starts after it.
    EXPECT_GE(clock.elapsed(), 450);
    ASSERT_TRUE(runQtUntil([&] { return !textShows(); }));

    // The wait above ended with the text hidden, so stopping also has to bring it back.
    rig.label.FlashText(false);
    EXPECT_TRUE(textShows());
    // Long enough for one turn of 500 ms but too short for two, so a timer still running would
    // leave the text hidden here.
    runQtUntil([] { return false; }, 700);
    EXPECT_TRUE(textShows()) << "the timer is gone";
}

TEST(Label, SwitchingBackgroundsReplacesTheBrush)
{
    LabelRig rig(CRect(10, 10, 50, 30), 0, L"");
    // Further rounds also cover the step from one plain colour to another, from the blue at the
    // end to the red at the start.
    for (int round = 0; round < 3; ++round) {
        rig.label.SetBkColor(RGB(200, 0, 0));
        EXPECT_EQ(colourAt(rig.shot(), 20, 10), RGB(200, 0, 0));
        rig.label.SetBkColor(RGB(0, 0, 0), RGB(0, 200, 0), CLabel::Gradient);
        // Halfway across the 40 pixels the gradient has reached 20 * 5 = 100.
        EXPECT_EQ(colourAt(rig.shot(), 20, 10), RGB(0, 100, 0));
        rig.label.SetBkColor(RGB(0, 0, 90));
        EXPECT_EQ(colourAt(rig.shot(), 20, 10), RGB(0, 0, 90));
    }
    // Every old brush is freed on the way: the leak checker of the
    // address-sanitized build fails the program otherwise.
}

TEST(Label, DefaultBackgroundFollowsTheSystemColours)
{
    LabelRig rig(CRect(10, 10, 50, 30), 0, L"");
    // The palette belongs to the whole application and has to be put back for the tests that
    // follow.
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(10, 120, 30));
    QApplication::setPalette(changed);
    EXPECT_NE(colourAt(rig.shot(), 5, 5), RGB(10, 120, 30)) << "kept until the change is announced";
    rig.label.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(colourAt(rig.shot(), 5, 5), RGB(10, 120, 30));
    QApplication::setPalette(before);
}

TEST(Label, TransparentLabelShowsItsParentBeneath)
{
    LabelRig rig(CRect(10, 10, 70, 50), 0, L"");
    rig.label.SetBkColor(RGB(0, 200, 0)).SetTransparent(true);
    // The parent is grabbed, because only its picture shows label and background together; (30,
    // 30) lies inside the label.
    const QImage parent = rig.parent.widget()->grab().toImage();
    EXPECT_EQ(colourAt(parent, 30, 30), kParentGrey);
    // The green set earlier was kept while the label was transparent.
    rig.label.SetTransparent(false);
    EXPECT_EQ(colourAt(rig.parent.widget()->grab().toImage(), 30, 30), RGB(0, 200, 0));
}

TEST(Label, TakesItsParentsFont)
{
    const COLORREF background = RGB(255, 255, 255);
    qtTestApp();
    // Declared before the windows so that the font outlives them.
    CFont big;
    big.CreateFont(-40, FW_NORMAL, L"Arial");
    LabelParent parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
    // Set before the label exists, which LabelRig would not allow: it creates both windows at
    // once.
    parent.SetFont(&big);
    CLabel label;
    label.Create(L"H", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 60), &parent, 1);
    label.SetBkColor(background).SetTextColor(RGB(0, 0, 0));
    label.widget()->grab();
    // Held to the end of the test; being declared after the label, the lock is released before the
    // label goes.
    std::lock_guard lock(label.bufferMutex());
    const auto box = drawnBox(label.backBuffer(), background);
    ASSERT_TRUE(box);
    // At a character height of 40 pixels a capital H is about 28 tall.
    EXPECT_GT(box->height(), 20);
}

// Swaps in an opener that records its text and claims success. The lambda holds this object's
// address, so the destructor must put the previous opener back.
class RecordingOpener {
public:
    RecordingOpener()
        : m_previous(DesktopOpener::replace([this](const std::wstring& text) {
              opened.push_back(text);
              return true;
          }))
    {
    }
    ~RecordingOpener() { DesktopOpener::replace(m_previous); }

    // Declared before m_previous, whose initialiser installs the lambda, so the list exists before
    // anything can be recorded.
    std::vector<std::wstring> opened;

private:
    DesktopOpener::Opener m_previous;
};

TEST(Label, ClicksReachOnlyALink)
{
    LabelRig rig;
    const QPoint inside(30, 30);
    rig.label.SetLink(false, false);
    // childAt passes over widgets that let the mouse through, so null means that the parent itself
    // gets the click.
    EXPECT_EQ(rig.parent.widget()->childAt(inside), nullptr) << "the click goes to the parent";
    rig.label.SetLink(true, false);
    EXPECT_EQ(rig.parent.widget()->childAt(inside), rig.label.widget());

    const QCursor hand(Qt::PointingHandCursor);
    rig.label.SetLinkCursor(&hand);
    EXPECT_EQ(rig.label.widget()->cursor().shape(), Qt::PointingHandCursor);
    rig.label.SetLinkCursor(nullptr);
    EXPECT_EQ(rig.label.widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST(Label, LinkClickOpensItsTextOrNotifiesTheParent)
{
    RecordingOpener opener;
    // Spaces, quotes and shell characters, which have to arrive unchanged.
    const std::wstring text = L"/tmp/a folder; rm -rf \"$HOME\" `x`";
    LabelRig rig(CRect(10, 10, 70, 50), 0, text.c_str());
    rig.label.SetLink(true, false);
    rig.label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    rig.label.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(opener.opened, std::vector<std::wstring>{text});
    EXPECT_TRUE(rig.parent.notifications.empty());

    rig.label.SetLink(true, true);
    // The press alone notifies the parent; no release is sent.
    rig.label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(rig.parent.notifications.size(), 1u);
    EXPECT_EQ(rig.parent.notifications[0].code, 0x8200u);
    EXPECT_EQ(rig.parent.notifications[0].hwndFrom, rig.label.GetSafeHwnd());
    EXPECT_EQ(rig.parent.notifications[0].idFrom, kLabelId);
    EXPECT_EQ(rig.parent.notifyIds[0], kLabelId);
    EXPECT_EQ(opener.opened.size(), 1u) << "nothing more was opened";
}

// The desktop opener starts xdg-open with the text as its only argument; a
// stand-in on the search path writes down what it was given.
TEST(Label, DesktopOpenerHandsTheTextOverAsOneArgument)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kvz-opener-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path record = folder / "record.txt";
    // Named by the commands embedded in the text, so it would appear if a shell ever ran them.
    const fs::path stray = folder / "stray";
    {
        std::ofstream script(folder / "xdg-open");
        // Writes the argument count and the first argument to another file and then renames it, so
        // the record is complete as soon as it exists.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (folder / "partial").string() << "\"\nmv \""
               << (folder / "partial").string() << "\" \"" << record.string() << "\"\n";
    }
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    // Copied into a string, since changing the variable may invalidate the pointer getenv
    // returned. The folder goes in front of the old path, which the script still needs to find mv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);

    const std::wstring text =
        L"http://example.org/a b; touch " + stray.wstring() + L" $(touch " + stray.wstring() + L")";
    EXPECT_TRUE(DesktopOpener::open(text));
    // The script runs in a process of its own, so its record may appear some time after open
    // returns.
    ASSERT_TRUE(runQtUntil([&] { return fs::exists(record); }));
    ::setenv("PATH", oldPath.c_str(), 1);

    std::ifstream in(record);
    std::string count;
    std::string argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(QString::fromStdString(argument).toStdWString(), text);
    EXPECT_FALSE(fs::exists(stray));
    fs::remove_all(folder);
}

} // namespace
