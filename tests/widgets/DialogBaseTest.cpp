#include "platformgui/QtTestApp.h"

#include "commonui/utilsOrvena.h"
#include "platform/ResourceStrings.h"
#include "platform/gui/CPaintDC.h"
#include "widgets/CCustomDialog.h"

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr UINT kSmallTemplate = 4712;
constexpr UINT kHugeTemplate = 4713;
constexpr int kNoteId = 1100;

void registerBaseTemplates()
{
    DialogTemplate small;
    small.cx = 200;
    small.cy = 150;
    small.items = {
        {L"Button", L"OK", IDOK, 10, 120, 50, 14, WS_VISIBLE},
        {L"Button", L"Cancel", IDCANCEL, 70, 120, 50, 14, WS_VISIBLE},
        {L"Static", L"note", kNoteId, 10, 80, 100, 12, WS_VISIBLE},
    };
    platform::gui::registerDialogTemplate(nullptr, kSmallTemplate, small);
    DialogTemplate huge = small;
    huge.cx = 900;
    huge.cy = 700;
    platform::gui::registerDialogTemplate(nullptr, kHugeTemplate, huge);
}

class TestDialog : public CCustomDialog {
public:
    explicit TestDialog(UINT templateId = kSmallTemplate) : CCustomDialog(templateId, nullptr) {}
    std::function<void(TestDialog&)> whileOpen;
    std::function<void(CPaintDC&)> draw;
    using CCustomDialog::SetTitle;

protected:
    BOOL OnInitDialog() override
    {
        CCustomDialog::OnInitDialog();
        if (whileOpen)
            QTimer::singleShot(0, widget(), [this] { whileOpen(*this); });
        return true;
    }
    void OnDraw(CPaintDC& dc) override
    {
        if (draw)
            draw(dc);
    }
};

// The touch-screen window: keeps what it is told and answers with 77.
class TouchWindow : public CWnd {
public:
    std::vector<MSG> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CCustomDialog::kTouchDialogMessage || message == CCustomDialog::kTouchDestroyedMessage) {
            received.push_back(MSG{nullptr, message, wParam, lParam});
            return 77;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

QImage paintedClient(CWnd& window)
{
    window.Invalidate();
    window.widget()->grab();
    std::lock_guard lock(window.bufferMutex());
    return window.backBuffer().copy();
}

class DialogBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        registerBaseTemplates();
    }
    void TearDown() override { CCustomDialog::m_touch = nullptr; }
};

TEST_F(DialogBaseTest, TitleLabelLiesAtTheTopInLightGrey)
{
    TestDialog dialog;
    dialog.m_title = L"SETTINGS";
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    dialog.ShowWindow(SW_SHOW);
    CRect client;
    dialog.GetClientRect(&client);
    ASSERT_NE(nullptr, dialog.m_titleLabel.GetSafeHwnd());
    const QRect place = dialog.m_titleLabel.widget()->geometry();
    EXPECT_EQ(QRect(QPoint(10, 14), QPoint(client.Width() - 10 - 1, 80 - 1)), place);
    EXPECT_EQ(L"SETTINGS", dialog.m_titleLabel.GetWindowText());
    const QImage label = paintedClient(dialog.m_titleLabel);
    int grey = 0;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            grey += (label.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_GT(grey, 20);

    dialog.SetTitle(L"LATER");
    EXPECT_EQ(L"SETTINGS", dialog.m_titleLabel.GetWindowText());
}

TEST_F(DialogBaseTest, EmptyTitleWaitsForTheFirstSetTitle)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    EXPECT_EQ(L"", dialog.m_titleLabel.GetWindowText());
    dialog.SetTitle(L"FIRST");
    dialog.SetTitle(L"SECOND");
    EXPECT_EQ(L"FIRST", dialog.m_titleLabel.GetWindowText());
}

TEST_F(DialogBaseTest, NoTitleLeavesNoLabel)
{
    TestDialog dialog;
    dialog.m_showTitle = 0;
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    EXPECT_EQ(nullptr, dialog.m_titleLabel.GetSafeHwnd());
    EXPECT_EQ(nullptr, dialog.GetDlgItem(CCustomDialog::kTitleLabelId));
    EXPECT_EQ(L"note", dialog.GetDlgItem(kNoteId)->GetWindowText());
}

TEST_F(DialogBaseTest, CloseMessageLeavesItOpenAndEscapeCancels)
{
    TestDialog dialog;
    bool openAfterClose = false;
    dialog.whileOpen = [&](TestDialog& d) {
        d.SendMessage(WM_CLOSE);
        d.widget()->close();
        QCoreApplication::processEvents();
        openAfterClose = d.GetSafeHwnd() && d.IsWindowVisible();
        QTest::keyClick(d.widget(), Qt::Key_Escape);
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(openAfterClose);
}

TEST_F(DialogBaseTest, CentredOnTheDialogRectangleEvenWhenLarger)
{
    for (UINT id : {kSmallTemplate, kHugeTemplate}) {
        TestDialog dialog(id);
        ASSERT_TRUE(dialog.Create(id));
        const CRect area = utilsOrvena::CalculateDialogRect();
        CRect window;
        dialog.GetWindowRect(&window);
        EXPECT_EQ((area.left + area.right) / 2 - window.Width() / 2, window.left) << id;
        EXPECT_EQ((area.top + area.bottom) / 2 - window.Height() / 2, window.top) << id;
        if (id == kHugeTemplate) {
            EXPECT_LT(window.left, area.left);
            EXPECT_LT(window.top, area.top);
        }
    }
}

TEST_F(DialogBaseTest, TouchWindowHearsOfCreationAndDestruction)
{
    for (int showOnTouch : {1, 0}) {
        TouchWindow touch;
        ASSERT_TRUE(touch.CreateMessageOnly());
        CCustomDialog::m_touch = touch.GetSafeHwnd();
        auto dialog = std::make_unique<TestDialog>();
        dialog->m_notifyTouch = 1;
        dialog->m_showOnTouch = showOnTouch;
        ASSERT_TRUE(dialog->Create(kSmallTemplate));
        ASSERT_EQ(1u, touch.received.size());
        EXPECT_EQ(CCustomDialog::kTouchDialogMessage, touch.received[0].message);
        EXPECT_EQ(showOnTouch ? reinterpret_cast<WPARAM>(dialog.get()) : 0u, touch.received[0].wParam);
        EXPECT_EQ(77, dialog->m_touchPrevious);
        dialog.reset();
        ASSERT_EQ(2u, touch.received.size());
        EXPECT_EQ(CCustomDialog::kTouchDestroyedMessage, touch.received[1].message);
        EXPECT_EQ(0u, touch.received[1].wParam);
        EXPECT_EQ(0, touch.received[1].lParam);
    }
}

TEST_F(DialogBaseTest, NothingIsSentToATouchWindowThatIsGone)
{
    auto touch = std::make_unique<TouchWindow>();
    ASSERT_TRUE(touch->CreateMessageOnly());
    CCustomDialog::m_touch = touch->GetSafeHwnd();
    touch.reset();
    TestDialog dialog;
    dialog.m_notifyTouch = 1;
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    EXPECT_EQ(0, dialog.m_touchPrevious);
    EXPECT_TRUE(dialog.DestroyWindow());
}

TEST_F(DialogBaseTest, BackgroundColourFillsTheClientAndOnDrawPaintsOver)
{
    TestDialog dialog;
    dialog.m_showTitle = 0;
    dialog.draw = [](CPaintDC& dc) { dc.FillSolidRect(CRect(0, 0, 5, 5), RGB(255, 0, 0)); };
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    dialog.ShowWindow(SW_SHOW);
    dialog.SetBkColor(RGB(0, 40, 80));
    const QImage client = paintedClient(dialog);
    EXPECT_EQ(qRgb(255, 0, 0), client.pixel(2, 2));
    EXPECT_EQ(qRgb(0, 40, 80), client.pixel(client.width() - 3, client.height() - 3));
    EXPECT_EQ(qRgb(0, 40, 80), client.pixel(100, 5));
}

TEST_F(DialogBaseTest, StringResourceComesFromTheHostAndStopsAt510Characters)
{
    platform::resources::registerString(nullptr, 61001, L"Archive");
    platform::resources::registerString(nullptr, 61002, std::wstring(600, L'x'));
    const HINSTANCE other = platform::resources::registerModule(L"dialogbasetest");
    platform::resources::registerString(other, 61001, L"Other");
    EXPECT_EQ(CString(L"Archive"), CCustomDialog::GetStringResource(61001, nullptr));
    EXPECT_EQ(CString(L"Other"), CCustomDialog::GetStringResource(61001, other));
    EXPECT_EQ(510u, CCustomDialog::GetStringResource(61002, nullptr).str().size());
    EXPECT_EQ(CString(), CCustomDialog::GetStringResource(61003, nullptr));
}

} // namespace
