/*
 * Drives the gamma and contrast page through its real Qt controls and checks slider positions,
 * value texts, the two pictures, the signals to the parent and the layout. The fixture first
 * provides the sample picture and the parent window. A test then gives the page its values as
 * text, creates it, works its controls and destroys it while the parent still exists.
 */
#include "platformgui/QtTestApp.h"

#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "widgets/CGammaContrastDlg.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The page's parent: counts the page-modified signals.
class GammaPageParent : public CWnd {
public:
    int modified = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A message with any other parameters is not counted, so a signal sent with stray data
        // shows up as a missing count. The message goes on to CWnd in either case.
        if (message == CGammaContrastDlg::kPageModified && wParam == 0 && lParam == 0)
            ++modified;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A 240 x 240 test picture with a different colour in every pixel region,
// as misc/gammacontrast.bmp of an icon folder of its own.
class GammaContrastPageTest : public ::testing::Test {
protected:
    // The picture and the icon path have to be in place before a test creates its page. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        qtTestApp();
        // Both coordinates stay below 240 and fit into a colour channel as they are; the blue sum
        // can reach 956 and is therefore reduced modulo 256.
        QImage picture(240, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, y, (x * 3 + y) % 256));
        std::filesystem::create_directories(m_icons.path() / "misc");
        ASSERT_TRUE(picture.save(QString::fromStdString((m_icons.path() / "misc/gammacontrast.bmp").string()), "BMP"));
        kvzPath::setPath(kvzPath::Icons, m_icons.path().wstring() + L"/");
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 500), nullptr, 0));
    }
    void TearDown() override
    {
        // The path is set through a static call and outlasts the fixture, so it must not go on
        // naming this test's scratch folder.
        kvzPath::setPath(kvzPath::Icons, L"");
        m_parent.DestroyWindow();
    }

    // Renders the control as it looks at this moment; the returned image does not follow later
    // slider moves.
    QImage picture(CGammaContrastDlg& page, UINT id) { return page.GetDlgItem(id)->widget()->grab().toImage(); }
    // The cast gives null for a control that is not a QSlider, and callers use the result
    // unchecked, so pass the id of a slider.
    QSlider* slider(CGammaContrastDlg& page, UINT id) { return qobject_cast<QSlider*>(page.GetDlgItem(id)->widget()); }
    std::wstring text(CGammaContrastDlg& page, UINT id) { return page.GetDlgItem(id)->GetWindowText(); }

    ScratchFolder m_icons;
    GammaPageParent m_parent;
};

} // namespace

TEST_F(GammaContrastPageTest, NeutralValuesShowTheBeforePictureInsideTheBlackFrame)
{
    CGammaContrastDlg page;
    page.SetContrast(L"1.000000");
    page.SetGamma(L"1.000000");
    ASSERT_TRUE(page.Create(&m_parent));
    EXPECT_EQ(slider(page, CGammaContrastDlg::kContrastSliderId)->value(), 0);
    EXPECT_EQ(slider(page, CGammaContrastDlg::kGammaSliderId)->value(), 0);
    EXPECT_EQ(text(page, CGammaContrastDlg::kContrastTextId), L"0");
    EXPECT_EQ(text(page, CGammaContrastDlg::kGammaTextId), L"0");
    const QImage before = picture(page, CGammaContrastDlg::kBeforePictureId);
    const QImage after = picture(page, CGammaContrastDlg::kAfterPictureId);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_GT(before.width(), 10);
    // The two left columns and two top rows must be black, and everything inside them must equal
    // the before picture.
    int frame = 0;
    int differing = 0;
    for (int y = 0; y < std::min(after.height(), 198); ++y)
        for (int x = 0; x < std::min(after.width(), 198); ++x) {
            if (x <= 1 || y <= 1)
                frame += after.pixel(x, y) == qRgb(0, 0, 0);
            else
                differing += after.pixel(x, y) != before.pixel(x, y);
        }
    EXPECT_EQ(differing, 0);
    // Two columns and two rows share four corner pixels: at 198 by 198 that makes 396 + 396 - 4 =
    // 788.
    EXPECT_EQ(frame, 2 * std::min(after.width(), 198) + 2 * std::min(after.height(), 198) - 4);
    EXPECT_NE(before.pixel(0, 5), qRgb(0, 0, 0)); // the before picture has no frame
    page.DestroyWindow();
}

TEST_F(GammaContrastPageTest, ValuesMapToPositionsAndBack)
{
    // A value v of 1 or more maps to -(v - 1) * 100 and a smaller one to (1 / v - 1) * 100,
    // rounded: 6.4 gives -540, and 0.15625 = 1 / 6.4 gives 540. 1.006 is -0.6 and becomes -1;
    // 0.995 is about 0.503 and becomes 1. Empty, zero and negative values fall back to the neutral
    // position 0.
    const std::vector<std::pair<const wchar_t*, int>> cases = {
        {L"2.0", -100}, {L"0.5", 100}, {L"6.4", -540}, {L"0.15625", 540}, {L"1.006", -1}, {L"0.995", 1},
        {L"", 0},       {L"0", 0},     {L"-2", 0},
    };
    for (const auto& [value, position] : cases) {
        // A new page for each value, since the text is turned into a position when the page is
        // created.
        CGammaContrastDlg page;
        page.SetContrast(value);
        page.SetGamma(value);
        ASSERT_TRUE(page.Create(&m_parent));
        EXPECT_EQ(slider(page, CGammaContrastDlg::kContrastSliderId)->value(), position) << value;
        EXPECT_EQ(slider(page, CGammaContrastDlg::kGammaSliderId)->value(), position) << value;
        page.DestroyWindow();
    }
    // The way back: -100 gives 1 + 100 / 100 = 2, and 100 gives 1 / (1 + 100 / 100) = 0.5.
    EXPECT_FLOAT_EQ(CGammaContrastDlg::Unscale(-100), 2.0f);
    EXPECT_FLOAT_EQ(CGammaContrastDlg::Unscale(100), 0.5f);
}

TEST_F(GammaContrastPageTest, SliderMovesAndResetSignalTheParent)
{
    CGammaContrastDlg page;
    page.SetContrast(L"1.000000");
    page.SetGamma(L"2.0");
    ASSERT_TRUE(page.Create(&m_parent));
    for (UINT id : {CGammaContrastDlg::kContrastSliderId, CGammaContrastDlg::kGammaSliderId}) {
        EXPECT_EQ(slider(page, id)->minimum(), -540);
        EXPECT_EQ(slider(page, id)->maximum(), 540);
        auto* control = dynamic_cast<CSliderCtrl*>(page.GetDlgItem(id));
        ASSERT_NE(control, nullptr);
        // The ticks mark the values 0.5 and 2. The comparison includes their order.
        EXPECT_EQ(control->GetTics(), (std::vector<int>{100, -100}));
    }
    // The value comes back with six decimals, not as the text that was passed in.
    EXPECT_EQ(page.GetGamma(), CString(L"2.000000"));
    // Neutral in contrast only; gamma stands at 2.0 here.
    const QImage neutral = picture(page, CGammaContrastDlg::kAfterPictureId);

    // setValue() emits its change signal before it returns, so the count, the text and the value
    // can be checked without running an event loop.
    slider(page, CGammaContrastDlg::kContrastSliderId)->setValue(540);
    EXPECT_EQ(m_parent.modified, 1);
    EXPECT_EQ(text(page, CGammaContrastDlg::kContrastTextId), L"540");
    EXPECT_EQ(page.GetContrast(), CString(L"0.156250"));
    EXPECT_EQ(page.m_contrastValue, CString(L"0.156250"));
    // Low contrast pulls the colours towards mid-grey.
    const QImage flat = picture(page, CGammaContrastDlg::kAfterPictureId);
    EXPECT_NE(flat.pixel(20, 20), neutral.pixel(20, 20));
    // On whole numbers "less than the old distance + 1" means no further from 128 than before; an
    // equal distance passes too.
    EXPECT_LT(std::abs(qRed(flat.pixel(100, 100)) - 128), std::abs(qRed(neutral.pixel(100, 100)) - 128) + 1);

    // Reset moves both sliders, contrast from 540 and gamma from -100, yet the parent must hear a
    // single signal.
    qobject_cast<QPushButton*>(page.GetDlgItem(CGammaContrastDlg::kResetId)->widget())->click();
    EXPECT_EQ(m_parent.modified, 2);
    EXPECT_EQ(slider(page, CGammaContrastDlg::kContrastSliderId)->value(), 0);
    EXPECT_EQ(slider(page, CGammaContrastDlg::kGammaSliderId)->value(), 0);
    EXPECT_EQ(text(page, CGammaContrastDlg::kContrastTextId), L"0");
    EXPECT_EQ(text(page, CGammaContrastDlg::kGammaTextId), L"0");
    EXPECT_EQ(page.GetContrast(), CString(L"1.000000"));
    page.DestroyWindow();
}

TEST_F(GammaContrastPageTest, GrowingThePageFollowsTheLayoutTable)
{
    CGammaContrastDlg page;
    page.SetContrast(L"1");
    page.SetGamma(L"1");
    ASSERT_TRUE(page.Create(&m_parent));
    // The rectangles from before the resize are the reference. The local slider hides the
    // fixture's helper of that name, so this test fetches its controls directly.
    const QRect group = page.GetDlgItem(CGammaContrastDlg::kGroupId)->widget()->geometry();
    const QRect slider = page.GetDlgItem(CGammaContrastDlg::kContrastSliderId)->widget()->geometry();
    const QRect value = page.GetDlgItem(CGammaContrastDlg::kContrastTextId)->widget()->geometry();
    const QRect reset = page.GetDlgItem(CGammaContrastDlg::kResetId)->widget()->geometry();
    const QRect size = page.widget()->geometry();
    // The width grows by 100 and the height by 40; none of the four controls may react to the
    // height.
    page.MoveWindow(size.x(), size.y(), size.width() + 100, size.height() + 40);
    EXPECT_EQ(page.GetDlgItem(CGammaContrastDlg::kGroupId)->widget()->geometry(),
              group.adjusted(0, 0, 100, 0)); // right edge follows, height kept
    EXPECT_EQ(page.GetDlgItem(CGammaContrastDlg::kContrastSliderId)->widget()->geometry(),
              slider.adjusted(0, 0, 100, 0));
    EXPECT_EQ(page.GetDlgItem(CGammaContrastDlg::kContrastTextId)->widget()->geometry(), value.translated(100, 0));
    // The button keeps its size and moves by half the extra width, 100 / 2 = 50.
    EXPECT_EQ(page.GetDlgItem(CGammaContrastDlg::kResetId)->widget()->geometry(), reset.translated(50, 0));
    page.DestroyWindow();
}
