#include "platformgui/QtTestApp.h"

#include "platform/ScratchFolder.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CRoundButton2.h"
#include "widgets/FontRepository.h"
#include "widgets/ImageRepository.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF kButtonParentGrey = RGB(128, 128, 128);
constexpr int kWidth = 120;
constexpr int kHeight = 60;

// A grey parent that keeps the commands it receives (the button's are those
// whose lParam is its window).
class ButtonParent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            commands.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, kButtonParentGrey);
    }
};

// The protected measures, for the tests.
class ProbedButton : public CRoundButton2 {
public:
    using CRoundButton2::GetIconSize;
};

struct ButtonRig {
    ButtonParent parent;
    ProbedButton button;

    explicit ButtonRig(CRoundButton2::ButtonType type = CRoundButton2::Radio, int width = kWidth,
                       int height = kHeight)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        button.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + width, 10 + height), &parent, 5);
        if (type != CRoundButton2::Radio)
            button.SetType(type);
    }
    ~ButtonRig() { FontRepository::Destroy(); }

    void press(int x, int y) { button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void release(int x, int y) { button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void drag(int x, int y) { button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void tick() { button.SendMessage(WM_TIMER, 1, 0); }
    std::vector<WPARAM> codes() const
    {
        std::vector<WPARAM> all;
        for (const auto& [code, window] : parent.commands)
            if (window == reinterpret_cast<LPARAM>(button.GetSafeHwnd()))
                all.push_back(code);
        return all;
    }

    // The button as it shows, painted afresh.
    QImage shot()
    {
        button.Invalidate();
        button.widget()->grab();
        std::lock_guard lock(button.bufferMutex());
        return button.backBuffer().copy();
    }
    // The parent with the button over it.
    QImage scene()
    {
        parent.Invalidate();
        button.Invalidate();
        return parent.widget()->grab().toImage();
    }
};

COLORREF buttonColourAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

tButtonStyle opaqueSolid(std::uint32_t face, int shape = 0)
{
    tButtonStyle style;
    style.brushId = 0;
    style.borderRatio = 0;
    style.shape = shape;
    style.states[0].facePrimary = face;
    style.states[0].text = 0xFFFFFFFFu;
    return style;
}

constexpr WPARAM kClick = CRoundButton2::Click;
constexpr WPARAM kUp = CRoundButton2::Increment;
constexpr WPARAM kDown = CRoundButton2::Decrement;

} // namespace

TEST(RoundButton, NewButtonIsARadioButtonCheckedOnRelease)
{
    ButtonRig rig;
    EXPECT_EQ(rig.button.GetType(), CRoundButton2::Radio);
    EXPECT_EQ(rig.button.GetRadioGroup(), -1);
    EXPECT_EQ(CRoundButton2::m_saTypes[3], L"Radio Push Button");
    rig.press(20, 20);
    EXPECT_EQ(rig.button.GetState(), BST_PUSHED);
    rig.release(20, 20);
    EXPECT_TRUE(rig.button.GetCheck());
    EXPECT_EQ(rig.button.GetState(), 0u);
    EXPECT_EQ(rig.codes(), (std::vector<WPARAM>{kClick}));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(RoundButton, ReleaseChangesTheCheckByTypeAndNotifiesOutsideOnlyForRadios)
{
    struct Case {
        CRoundButton2::ButtonType type;
        bool checkedBefore;
        bool inside;
        bool checkedAfter;
        std::vector<WPARAM> codes;
    };
    const std::vector<Case> cases = {
        {CRoundButton2::Check, false, false, true, {}},
        {CRoundButton2::Check, true, true, false, {kClick}},
        {CRoundButton2::RadioPush, true, false, false, {kClick}},
        {CRoundButton2::Radio, false, false, true, {kClick}},
        {CRoundButton2::Push, true, true, false, {kClick}},
        {CRoundButton2::Push, true, false, false, {}},
        {CRoundButton2::CheckState, true, true, true, {kClick}},
    };
    for (const Case& c : cases) {
        ButtonRig rig(c.type);
        rig.button.SetCheck(c.checkedBefore);
        rig.press(20, 20);
        const int x = c.inside ? 20 : kWidth + 30;
        rig.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 20));
        rig.release(x, 20);
        EXPECT_EQ(rig.button.GetCheck(), c.checkedAfter) << c.type;
        EXPECT_EQ(rig.codes(), c.codes) << c.type;
    }
}

TEST(RoundButton, RockerRepeatsFasterWhileHeld)
{
    ButtonRig middle(CRoundButton2::Rocker);
    middle.press(60, 30);
    EXPECT_EQ(middle.button.TimerElapse(1), 0u);
    middle.release(60, 30);
    EXPECT_EQ(middle.codes(), (std::vector<WPARAM>{kClick}));

    ButtonRig rig(CRoundButton2::Rocker);
    rig.press(60, 5);
    EXPECT_EQ(rig.codes(), (std::vector<WPARAM>{kUp}));
    EXPECT_EQ(rig.button.TimerElapse(1), 500u);
    rig.tick();
    EXPECT_EQ(rig.codes().size(), 2u);
    EXPECT_EQ(rig.button.TimerElapse(1), 100u);
    for (int i = 0; i < 4; ++i) {
        rig.tick();
        EXPECT_EQ(rig.button.TimerElapse(1), 100u) << i;
    }
    rig.tick();
    EXPECT_EQ(rig.codes().size(), 7u);
    EXPECT_EQ(rig.button.TimerElapse(1), 10u);
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.codes(), std::vector<WPARAM>(9, kUp));
    EXPECT_EQ(rig.button.TimerElapse(1), 10u);
    // Released: no click (the rate change ended the tracking), and the
    // timer stops at its next tick.
    rig.release(60, 5);
    EXPECT_EQ(rig.codes().size(), 9u);
    rig.tick();
    EXPECT_EQ(rig.codes().size(), 9u);
    EXPECT_EQ(rig.button.TimerElapse(1), 0u);

    ButtonRig bottom(CRoundButton2::Rocker);
    bottom.press(60, 55);
    bottom.tick();
    EXPECT_EQ(bottom.codes(), (std::vector<WPARAM>{kDown, kDown}));
    // The capture lost to another window ends the repeats.
    CWnd other;
    other.CreateEx(0, nullptr, L"", 0, CRect(0, 0, 10, 10), nullptr, 0);
    other.SetCapture();
    bottom.tick();
    EXPECT_EQ(bottom.codes().size(), 2u);
    EXPECT_EQ(bottom.button.TimerElapse(1), 0u);
    CWnd::ReleaseCapture();
}

TEST(RoundButton, PushDragRateFollowsTheDistance)
{
    ButtonRig rig(CRoundButton2::PushDrag);
    rig.press(10, 30);
    rig.drag(10 + kWidth / 2, 30);
    EXPECT_EQ(rig.codes(), (std::vector<WPARAM>{kUp}));
    EXPECT_EQ(rig.button.TimerElapse(1), 500u);
    rig.drag(10 + 3 * kWidth / 2, 30);
    EXPECT_EQ(rig.button.TimerElapse(1), 10u);
    rig.tick();
    EXPECT_EQ(rig.codes(), (std::vector<WPARAM>{kUp, kUp}));
    rig.drag(10 - kWidth, 30);
    EXPECT_EQ(rig.button.TimerElapse(1), 100u);
    rig.tick();
    EXPECT_EQ(rig.codes().back(), kDown);
    rig.release(10 - kWidth, 30);
    EXPECT_FALSE(rig.button.GetCheck());
}

TEST(RoundButton, LoadStyleScalesFontAndCornerOnlyWithScaleText)
{
    ButtonRig rig;
    EXPECT_FALSE(rig.button.LoadStyle(nullptr, 2.0));
    tButtonStyle style;
    style.scaleText = 1;
    ASSERT_TRUE(rig.button.LoadStyle(&style, 2.0));
    EXPECT_EQ(rig.button.GetFont().size, 22);
    EXPECT_EQ(rig.button.GetButtonStyle()->radius, 17.5);
    EXPECT_EQ(FontRepository::m_fonts.count(rig.button.GetFont()), 1u);
    style.scaleText = 0;
    ASSERT_TRUE(rig.button.LoadStyle(&style, 2.0));
    EXPECT_EQ(rig.button.GetFont().size, 16);
    EXPECT_EQ(rig.button.GetButtonStyle()->radius, 10.0);
}

TEST(RoundButton, CaptionColourContrastsWithTheFace)
{
    EXPECT_EQ(CRoundButton2::TextColor(RGB(255, 255, 255)), 0x020202u);
    EXPECT_EQ(CRoundButton2::TextColor(RGB(0, 0, 0)), 0xFDFDFDu);
    EXPECT_EQ(CRoundButton2::TextColor(RGB(200, 200, 200)), 0x020202u);

    ButtonRig rig;
    const tButtonStyle light = opaqueSolid(0xFFFFFFFFu);
    rig.button.LoadStyle(&light, 1.0);
    rig.button.GetButtonStyle()->shadowText = 0;
    rig.button.SetWindowText(L"WWWW");
    const QImage lightShot = rig.shot();
    std::set<COLORREF> colours;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            colours.insert(buttonColourAt(lightShot, x, y));
    EXPECT_TRUE(colours.count(0x020202u)) << "dark caption on a light face";

    rig.button.SetGray(true);
    rig.button.GetButtonStyle()->states[1].text = 0xFF00FF00u;
    const QImage grey = rig.shot();
    bool green = false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            green = green || buttonColourAt(grey, x, y) == RGB(0, 255, 0);
    EXPECT_TRUE(green) << "grey buttons take the disabled caption colour";
}

TEST(RoundButton, CornersOutsideTheOutlineShowTheParent)
{
    ButtonRig rig;
    tButtonStyle style = opaqueSolid(0xFFFF0000u);
    style.radius = 30;
    rig.button.LoadStyle(&style, 1.0);
    const QImage scene = rig.scene();
    EXPECT_EQ(buttonColourAt(scene, 10, 10), kButtonParentGrey);
    EXPECT_EQ(buttonColourAt(scene, 10 + kWidth - 1, 10 + kHeight - 1), kButtonParentGrey);
    EXPECT_EQ(buttonColourAt(scene, 10 + kWidth / 2, 10 + kHeight / 2), RGB(255, 0, 0));
}

TEST(RoundButton, RockerArrowsShowTheDirectionHeld)
{
    ButtonRig rig(CRoundButton2::Rocker);
    const tButtonStyle dark = opaqueSolid(0xFF000000u);
    rig.button.LoadStyle(&dark, 1.0);
    const QImage rest = rig.shot();
    EXPECT_EQ(buttonColourAt(rest, kWidth / 2, kHeight / 6 + 1), RGB(255, 255, 255));
    EXPECT_EQ(buttonColourAt(rest, kWidth / 2, 5 * kHeight / 6 - 1), RGB(255, 255, 255));
    rig.press(kWidth / 2, 5);
    const QImage up = rig.shot();
    EXPECT_EQ(buttonColourAt(up, kWidth / 2, kHeight / 6 + 1), RGB(255, 255, 255));
    EXPECT_NE(buttonColourAt(up, kWidth / 2, 5 * kHeight / 6 - 1), RGB(255, 255, 255));
    rig.release(kWidth / 2, 5);
}

namespace {

struct IconFile {
    ScratchFolder folder;
    std::wstring path;

    IconFile(int width, int height, QRgb colour)
    {
        QImage icon(width, height, QImage::Format_RGB32);
        icon.fill(colour);
        path = folder.file("icon.png");
        icon.save(QString::fromStdWString(path), "PNG");
    }
    ~IconFile() { ImageRepository::Destroy(); }
};

} // namespace

TEST(RoundButton, IconsAreFittedBesideTheCaption)
{
    const IconFile wide(100, 50, qRgb(0, 0, 255));
    ButtonRig rig(CRoundButton2::Radio, 200, 60);
    // Measured in the rectangle of the last paint.
    rig.shot();
    EXPECT_EQ(rig.button.GetIconSize(), CSize(0, 0));
    EXPECT_EQ(rig.button.SetIcon(wide.path.c_str(), CRoundButton2::IconLeft, 0xFFFFFFFFul), 1);
    EXPECT_EQ(rig.button.GetIconSize(), CSize(96, 48));
    const IconFile small(20, 10, qRgb(0, 0, 255));
    ImageRepository::Destroy();
    rig.button.SetIcon(small.path.c_str(), CRoundButton2::IconLeft, 0xFFFFFFFFul);
    EXPECT_EQ(rig.button.GetIconSize(), CSize(20, 10));
    rig.button.SetIcon(small.path.c_str(), CRoundButton2::IconCenter, 0xFFFFFFFFul);
    EXPECT_EQ(rig.button.GetIconSize(), CSize(96, 48));
    EXPECT_EQ(rig.button.SetIcon(L"", CRoundButton2::IconCenter, 0xFFFFFFFFul), 1);
    EXPECT_EQ(rig.button.GetIconSize(), CSize(0, 0));
}

TEST(RoundButton, IconOnlyShowsBackgroundAndIcon)
{
    const IconFile icon(32, 32, qRgb(0, 0, 255));
    ButtonRig rig;
    tButtonStyle style = opaqueSolid(0xFFFF0000u);
    style.background = 0x8000FF00u;
    rig.button.LoadStyle(&style, 1.0);
    rig.button.SetWindowText(L"Caption");
    rig.button.SetIcon(icon.path.c_str(), CRoundButton2::IconOnly, 0xFFFFFFFFul);
    const QImage shot = rig.shot();
    std::set<COLORREF> colours;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            colours.insert(buttonColourAt(shot, x, y));
    EXPECT_EQ(colours, (std::set<COLORREF>{RGB(0, 255, 0), RGB(0, 0, 255)}));
    EXPECT_EQ(buttonColourAt(shot, kWidth / 2, kHeight / 2), RGB(0, 0, 255));
    EXPECT_EQ(buttonColourAt(shot, 0, 0), RGB(0, 255, 0));
}

TEST(RoundButton, NeverTakesTheFocus)
{
    ButtonRig rig;
    CEdit edit;
    edit.Create(WS_CHILD | WS_VISIBLE, CRect(150, 100, 250, 130), &rig.parent, 9);
    rig.parent.widget()->show();
    QApplication::setActiveWindow(rig.parent.widget());
    edit.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &edit);
    QTest::mouseClick(rig.button.widget(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    rig.button.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    EXPECT_EQ(rig.codes(), (std::vector<WPARAM>{kClick}));
}
