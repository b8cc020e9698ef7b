/*
 * Opens small test dialogs on the base dialog class and checks their title label, closing,
 * placement, touch notices, painting, string resources and drive list. The fixture starts Qt and
 * registers two templates before a dialog is made; hooks on the test dialog let a test act inside
 * the modal loop or paint over the background. Title, touch and flag members are set before
 * Create, because creation reads them. The touch window handle, the translator, the string table
 * and the default root are shared state that has to be put back after use.
 */
#include "platformgui/QtTestApp.h"

#include "commonui/utilsOrvena.h"
#include "foundation/KvzTString.h"
#include "platform/FakeDriveSystem.h"
#include "platform/ResourceStrings.h"
#include "platform/gui/CComboBoxEx.h"
#include "platform/gui/ShellIcons.h"
#include "sysutil/kvzPath.h"
#include "platform/gui/CPaintDC.h"
#include "widgets/CCustomDialog.h"

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr UINT kSmallTemplate = 4712;
constexpr UINT kHugeTemplate = 4713;
constexpr int kNoteId = 1100;

// The huge template differs only in size, so placement tests compare dialogs with the same
// controls.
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

// Opens up protected parts of the base dialog and adds two optional hooks; an empty hook is
// skipped.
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
        // A zero timer fires once the event loop runs, so the hook acts on a dialog that DoModal
        // has fully opened. With the widget as context, Qt drops the call if the widget is
        // destroyed first.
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
        // Both messages are kept and answered here, so they do not reach the base class; the
        // answer lets a test see that the dialog stores it.
        if (message == CCustomDialog::kTouchDialogMessage || message == CCustomDialog::kTouchDestroyedMessage) {
            received.push_back(MSG{nullptr, message, wParam, lParam});
            return 77;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Grabbing the widget makes it paint at once, without the event loop. The back buffer is then
// copied under its lock, so the returned image does not share pixels with later painting.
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
    // The handle is static, so one left over from a test's touch window would be used by dialogs
    // in the next test.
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
    // QRect includes its corner points, hence the -1: the label covers x from 10 up to the client
    // width less 10, and y from 14 up to 80.
    EXPECT_EQ(QRect(QPoint(10, 14), QPoint(client.Width() - 10 - 1, 80 - 1)), place);
    EXPECT_EQ(L"SETTINGS", dialog.m_titleLabel.GetWindowText());
    const QImage label = paintedClient(dialog.m_titleLabel);
    int grey = 0;
    // The mask drops alpha, and just exact 0xC0C0C0 pixels count; blended glyph edges do not.
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            grey += (label.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_GT(grey, 20);

    // The label already has its text from m_title, so a later title leaves it unchanged.
    dialog.SetTitle(L"LATER");
    EXPECT_EQ(L"SETTINGS", dialog.m_titleLabel.GetWindowText());
}

TEST_F(DialogBaseTest, EmptyTitleWaitsForTheFirstSetTitle)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    EXPECT_EQ(L"", dialog.m_titleLabel.GetWindowText());
    dialog.SetTitle(L"FIRST");
    // The first call filled the empty label; from then on the rule for a label with text applies.
    dialog.SetTitle(L"SECOND");
    EXPECT_EQ(L"FIRST", dialog.m_titleLabel.GetWindowText());
}

// Returns a literal or the argument itself, never the temporary string, so the pointer stays valid
// after the call.
const wchar_t* translateNote(const wchar_t* text)
{
    return std::wstring(text) == L"note" ? L"Notiz" : text;
}

TEST_F(DialogBaseTest, NoTitleLeavesNoLabelAndStillTranslates)
{
    KvzTString::setTranslator(&translateNote);
    TestDialog dialog;
    dialog.m_showTitle = 0;
    // The result is asserted only after the translator is removed; a fatal assert before that
    // would return early and leave it installed for later tests.
    const BOOL created = dialog.Create(kSmallTemplate);
    KvzTString::setTranslator(nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(nullptr, dialog.m_titleLabel.GetSafeHwnd());
    EXPECT_EQ(nullptr, dialog.GetDlgItem(CCustomDialog::kTitleLabelId));
    EXPECT_EQ(L"Notiz", dialog.GetDlgItem(kNoteId)->GetWindowText());
}

TEST_F(DialogBaseTest, CloseMessageLeavesItOpenAndEscapeCancels)
{
    TestDialog dialog;
    bool openAfterClose = false;
    // Runs inside DoModal, so the flag has to be captured here, before Escape ends the dialog.
    dialog.whileOpen = [&](TestDialog& d) {
        d.SendMessage(WM_CLOSE);
        d.widget()->close();
        // Gives a queued close the chance to take effect before the dialog is checked.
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
        // Each half is rounded down on its own: an area from 100 to 900 and a window 301 wide give
        // 500 - 150 = 350.
        EXPECT_EQ((area.left + area.right) / 2 - window.Width() / 2, window.left) << id;
        EXPECT_EQ((area.top + area.bottom) / 2 - window.Height() / 2, window.top) << id;
        if (id == kHugeTemplate) {
            // A dialog larger than the area sticks out at the top and left instead of being pushed
            // back inside.
            EXPECT_LT(window.left, area.left);
            EXPECT_LT(window.top, area.top);
        }
    }
}

TEST_F(DialogBaseTest, TouchWindowHearsOfCreationAndDestruction)
{
    // With showOnTouch set the creation message carries the dialog's address, otherwise 0; it is
    // sent in both cases.
    for (int showOnTouch : {1, 0}) {
        TouchWindow touch;
        ASSERT_TRUE(touch.CreateMessageOnly());
        CCustomDialog::m_touch = touch.GetSafeHwnd();
        auto dialog = std::make_unique<TestDialog>();
        dialog->m_notifyTouch = 1;
        dialog->m_showOnTouch = showOnTouch;
        ASSERT_TRUE(dialog->Create(kSmallTemplate));
        // No event loop runs before this check, so the message must be sent, not posted.
        ASSERT_EQ(1u, touch.received.size());
        EXPECT_EQ(CCustomDialog::kTouchDialogMessage, touch.received[0].message);
        EXPECT_EQ(showOnTouch ? reinterpret_cast<WPARAM>(dialog.get()) : 0u, touch.received[0].wParam);
        EXPECT_EQ(77, dialog->m_touchPrevious);
        // Destroying the dialog object is enough to send the second message; the touch window must
        // still exist here.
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
    // Leaves m_touch holding the handle of a destroyed window, which the dialog has to notice both
    // on creation and on destruction.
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
    // The red square covers pixels 0 to 4 each way, so (2, 2) shows the hook's paint while (100,
    // 5) and the far corner show the background.
    dialog.draw = [](CPaintDC& dc) { dc.FillSolidRect(CRect(0, 0, 5, 5), RGB(255, 0, 0)); };
    ASSERT_TRUE(dialog.Create(kSmallTemplate));
    dialog.ShowWindow(SW_SHOW);
    dialog.SetBkColor(RGB(0, 40, 80));
    const QImage client = paintedClient(dialog);
    EXPECT_EQ(qRgb(255, 0, 0), client.pixel(2, 2));
    EXPECT_EQ(qRgb(0, 40, 80), client.pixel(client.width() - 3, client.height() - 3));
    EXPECT_EQ(qRgb(0, 40, 80), client.pixel(100, 5));
}

// The same id gives different texts in the host (null) and in another module. Of 600 characters
// 510 are kept, and an id that was not registered gives an empty string.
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

namespace {

class DriveDialog : public TestDialog {
public:
    using CCustomDialog::AddRemovableDrives;
};

// The machine's two disks: the system (C:) and the one with the system's
// folders (D:), then a stick (E:) and a drive whose mount point is gone.
struct DriveMachine {
    DriveMachine(bool withStick)
    {
        const std::string base = drives.scratch.path().string();
        std::filesystem::create_directories(drives.scratch.path() / "mnt/data/kvz");
        // Points the default root into the folder that the table below mounts from sdb1, which
        // makes that disk the machine's own.
        kvzPath::setPath(kvzPath::DefaultRoot, drives.scratch.wide(L"/mnt/data/kvz"));
        drives.add({"sda1", "sda", "8:1", false, "ata"});
        drives.add({"sdb1", "sdb", "8:17", false, "ata"});
        // Lines follow the layout of /proc/mounts: device, mount point, file system, options and
        // two numbers. The proc line is an entry without a disk.
        std::string table = "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sdb1 " + base +
                            "/mnt/data ext4 rw 0 0\n";
        if (withStick) {
            std::filesystem::create_directories(drives.scratch.path() / "mnt/stick");
            drives.add({"sdd1", "sdd", "8:49", true, "usb"});
            drives.add({"sde1", "sde", "8:65", true, "usb"});
            // The folder mnt/gone is never created, so sde1 is listed as mounted but has to be
            // left out.
            table += "/dev/sdd1 " + base + "/mnt/stick vfat rw 0 0\n/dev/sde1 " + base + "/mnt/gone vfat rw 0 0\n";
        }
        drives.mounts(table);
    }
    // The root path is shared, and the scratch folder it points to goes away with this machine.
    ~DriveMachine() { kvzPath::setPath(kvzPath::DefaultRoot, L""); }

    FakeDriveSystem drives;
};

// Empties the box the way its owner must: the roots are the caller's.
std::vector<std::wstring> takeRoots(CComboBoxEx& box)
{
    std::vector<std::wstring> roots;
    for (int i = 0; i < box.GetCount(); ++i) {
        std::unique_ptr<CString> root(reinterpret_cast<CString*>(box.GetItemData(i)));
        roots.push_back(root ? root->str() : L"-");
    }
    return roots;
}

} // namespace

TEST_F(DialogBaseTest, RemovableDrivesLeaveOutTheMachinesOwnDisks)
{
    // The stick is E: although the box does not list C: and D:, so the machine's disks still take
    // up their letters. With keys given, their two texts come before the drives and carry no root.
    const struct {
        const char* what;
        bool stick;
        bool keys;
        std::vector<std::wstring> texts;
        std::vector<std::wstring> roots;
    } cases[] = {
        {"only the machine's disks", false, false, {}, {}},
        {"a stick", true, false, {L"stick (E:)"}, {L"/mnt/stick/"}},
        {"keys first", true, true, {L"Network A", L"Network B", L"stick (E:)"}, {L"-", L"-", L"/mnt/stick/"}},
    };
    ScratchFolder strings;
    // The table turns the two keys passed below into the texts Network A and Network B.
    KvzTString::loadStringTable(strings.write("strings.txt", "widgets.test.neta=Network A\n"
                                                             "widgets.test.netb=Network B\n"));
    for (const auto& c : cases) {
        DriveMachine machine(c.stick);
        DriveDialog dialog;
        ASSERT_TRUE(dialog.Create(kSmallTemplate));
        CComboBoxEx box;
        ASSERT_TRUE(box.Create(WS_VISIBLE, CRect(10, 10, 200, 200), &dialog, 1500));
        if (c.keys)
            dialog.AddRemovableDrives(box, "widgets.test.neta", "widgets.test.netb");
        else
            dialog.AddRemovableDrives(box, nullptr, nullptr);
        EXPECT_EQ(&platform::ShellIcons::smallImageList(), box.GetImageList()) << c.what;
        std::vector<std::wstring> texts;
        for (int i = 0; i < box.GetCount(); ++i)
            texts.push_back(box.GetItemText(i));
        EXPECT_EQ(c.texts, texts) << c.what;
        std::vector<std::wstring> roots;
        for (const std::wstring& root : c.roots)
            roots.push_back(root == L"-" ? root : machine.drives.scratch.wide(root));
        EXPECT_EQ(roots, takeRoots(box)) << c.what;
    }
    KvzTString::unloadStringTable();
}
