/*
 * Exercises message boxes and dialogs built from templates, with real Qt widgets underneath.
 * Message boxes are answered either by an installed callback or by a timer that clicks the visible
 * box. The dialog classes register controls under fixed numbers and exchange them with members in
 * DoDataExchange; some tests create a dialog without running it, others run it modally and act
 * from inside its event loop. Because DoModal and MessageBox block, whatever is to end them is
 * arranged beforehand.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/CProgressCtrl.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/MessageBox.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kTestTemplate = 4711;
constexpr int kTextId = 1018;
constexpr int kBarId = 2026;

void registerTestTemplate()
{
    DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.caption = L"Test";
    dialog.items = {
        {L"Button", L"OK", IDOK, 10, 80, 50, 14, WS_VISIBLE},
        {L"Button", L"Cancel", IDCANCEL, 70, 80, 50, 14, WS_VISIBLE},
        {L"Static", L"before", kTextId, 10, 10, 100, 12, WS_VISIBLE},
        {L"msctls_progress32", L"", kBarId, 10, 40, 180, 15, WS_VISIBLE | PBS_SMOOTH},
    };
    platform::gui::registerDialogTemplate(nullptr, kTestTemplate, dialog);
}

class TextDialog : public CDialog {
public:
    explicit TextDialog(CWnd* parent = nullptr) : CDialog(kTestTemplate, parent) {}
    CString text = L"from member";
    CProgressCtrl bar;
    // Called once from inside the modal loop; it has to end the dialog, or DoModal would not
    // return.
    std::function<void(TextDialog&)> whileOpen;

protected:
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Text(exchange, kTextId, text);
        DDX_Control(exchange, kBarId, bar);
    }
    BOOL OnInitDialog() override
    {
        // The base class goes first, so the controls are filled before whileOpen can touch them.
        CDialog::OnInitDialog();
        // A delay of 0 puts the call off until the event loop runs, after this method has
        // returned. With the widget as context, Qt drops the call if the widget is destroyed
        // first.
        if (whileOpen)
            QTimer::singleShot(0, widget(), [this] { whileOpen(*this); });
        return true;
    }
};

constexpr UINT kNumberTemplate = 4712;
constexpr int kNumberId = 1020;
constexpr int kCheckId = 1021;
constexpr int kSecretId = 1022;

class NumberDialog : public CDialog {
public:
    // The base class is given only the template's number; the template itself is registered in the
    // body, in time for Create to look it up.
    NumberDialog() : CDialog(kNumberTemplate, nullptr)
    {
        DialogTemplate dialog;
        dialog.cx = 200;
        dialog.cy = 60;
        dialog.items = {
            {L"Edit", L"", kNumberId, 10, 10, 60, 12, WS_VISIBLE},
            {L"Button", L"Switch", kCheckId, 10, 26, 80, 10, WS_VISIBLE | BS_AUTOCHECKBOX},
            {L"Edit", L"", kSecretId, 10, 40, 60, 12, WS_VISIBLE | ES_PASSWORD},
        };
        platform::gui::registerDialogTemplate(nullptr, kNumberTemplate, dialog);
    }
    // These values differ from an empty edit and a clear check box, so the first exchange has a
    // visible effect on both controls.
    int number = 7;
    int check = BST_CHECKED;

protected:
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Text(exchange, kNumberId, number);
        DDX_Check(exchange, kCheckId, check);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        registerTestTemplate();
    }
};

TEST_F(DialogTest, MessageBoxGoesToTheAnswererWhileOneIsSet)
{
    std::vector<platform::gui::MessageBoxRequest> asked;
    // The callback writes to the local list asked, so the previous answerer is restored as soon as
    // the question has been answered.
    auto previous = platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& request) {
        asked.push_back(request);
        return IDNO;
    });
    EXPECT_EQ(IDNO, platform::gui::MessageBox(nullptr, L"Delete?", L"Study", MB_YESNO | MB_ICONQUESTION));
    platform::gui::setMessageBoxAnswerer(previous);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(L"Delete?", asked[0].text);
    EXPECT_EQ(L"Study", asked[0].caption);
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, asked[0].type);
}

TEST_F(DialogTest, MessageBoxWithoutAnswererShowsTheTextAndTakesTheClick)
{
    // The timer is started before the blocking call and fires within the event loop of the box,
    // which is found among the top-level widgets because no pointer to it is handed out.
    QTimer::singleShot(50, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                EXPECT_EQ(QString("Disc full"), box->text());
                box->button(QMessageBox::Yes)->click();
            }
    });
    EXPECT_EQ(IDYES, platform::gui::MessageBox(nullptr, L"Disc full", L"Burn", MB_YESNO));
}

TEST_F(DialogTest, YesNoCancelBoxShowsThreeButtonsAndAnswersEach)
{
    const std::pair<QMessageBox::StandardButton, int> clicks[] = {
        {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    for (const auto& [button, answer] : clicks) {
        bool shown = false;
        // The init capture gives the lambda its own copy, since a structured binding cannot be
        // captured by plain name before C++20.
        QTimer::singleShot(50, [&shown, button = button] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    // The look of the box is recorded before the click, which closes it.
                    // MB_SYSTEMMODAL and MB_TOPMOST in the type must change neither the buttons
                    // nor the icon.
                    shown = box->buttons().size() == 3 && box->icon() == QMessageBox::Warning
                        && box->windowTitle() == QString("Burn");
                    box->button(button)->click();
                }
        });
        EXPECT_EQ(answer, platform::gui::MessageBox(nullptr, L"Erase?", L"Burn",
                                                    MB_YESNOCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL | MB_TOPMOST));
        EXPECT_TRUE(shown) << answer;
    }
}

TEST_F(DialogTest, ControlsExchangeTextsAndTheBarShowsItsShare)
{
    TextDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    EXPECT_EQ(L"from member", dialog.GetDlgItem(kTextId)->GetWindowText());
    dialog.GetDlgItem(kTextId)->SetWindowText(L"typed");
    dialog.UpdateData(true);
    EXPECT_EQ(CString(L"typed"), dialog.text);

    ASSERT_NE(nullptr, dialog.bar.GetSafeHwnd());
    // After DDX_Control the dialog hands out the member itself for this id, not a separate
    // wrapper.
    EXPECT_EQ(&dialog.bar, dialog.GetDlgItem(kBarId));
    dialog.bar.SetRange32(0, 200);
    dialog.bar.SetPos(50);
    const QImage shot = dialog.bar.widget()->grab().toImage();
    // At 50 of 200 the bar is a quarter full, so a pixel near the right end shows the empty
    // colour.
    const QRgb empty = shot.pixel(shot.width() - 4, shot.height() / 2);
    int filled = 0;
    // Counts the pixels of the middle row that differ from the empty colour. In a bar 360 pixels
    // wide about 90 should differ, and the tolerance of 4 leaves room for the frame.
    for (int x = 0; x < shot.width(); ++x)
        filled += shot.pixel(x, shot.height() / 2) != empty;
    EXPECT_NEAR(shot.width() / 4, filled, 4);
}

TEST_F(DialogTest, ModalRunsEndThroughTheirCommands)
{
    struct Case {
        const char* name;
        std::function<void(TextDialog&)> act;
        int expected;
    };
    // Escape goes to the dialog and Return to a child control, so the second key has to find its
    // way up to the dialog. The value 42 shows that EndDialog passes on any result, not only the
    // button ids.
    const std::vector<Case> cases = {
        {"Escape", [](TextDialog& d) { QTest::keyClick(d.widget(), Qt::Key_Escape); }, IDCANCEL},
        {"Enter", [](TextDialog& d) { QTest::keyClick(d.GetDlgItem(kTextId)->widget(), Qt::Key_Return); }, IDOK},
        {"OK button",
         [](TextDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(IDOK)->widget())->click(); }, IDOK},
        {"close box", [](TextDialog& d) { d.widget()->close(); }, IDCANCEL},
        {"EndDialog", [](TextDialog& d) { d.EndDialog(42); }, 42},
    };
    for (const Case& c : cases) {
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
        TextDialog dialog(&owner);
        bool popupSeen = false;
        dialog.whileOpen = [&](TextDialog& d) {
            auto popup = platform::gui::enabledPopup(owner.GetSafeHwnd());
            // Looked at before c.act, which ends the dialog: while it is open, it is the owner's
            // enabled popup and the owner is disabled. The flag stays false if whileOpen never
            // runs, so that fails the test too.
            popupSeen = popup && popup->window == d.GetSafeHwnd() && !owner.IsWindowEnabled();
            c.act(d);
        };
        EXPECT_EQ(c.expected, dialog.DoModal()) << c.name;
        EXPECT_TRUE(popupSeen) << c.name;
        // By the time DoModal returns, the window is gone and the owner can be used again,
        // whichever way the dialog ended.
        EXPECT_EQ(nullptr, dialog.GetSafeHwnd()) << c.name;
        EXPECT_TRUE(owner.IsWindowEnabled()) << c.name;
        EXPECT_FALSE(platform::gui::enabledPopup(owner.GetSafeHwnd())) << c.name;
    }
}

TEST_F(DialogTest, MissingTemplateGivesMinusOne)
{
    CDialog dialog(999999);
    // No template is registered under this number, and -1 sets the failure apart from IDOK and
    // IDCANCEL.
    EXPECT_EQ(-1, dialog.DoModal());
}

} // namespace

namespace {

TEST_F(DialogTest, NumbersAndCheckStatesExchangeAndABadNumberFailsWithItsReason)
{
    std::vector<std::wstring> told;
    const auto previous = platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& r) {
        told.push_back(r.text);
        return IDOK;
    });
    NumberDialog dialog;
    ASSERT_TRUE(dialog.Create(kNumberTemplate));
    EXPECT_EQ(L"7", dialog.GetDlgItem(kNumberId)->GetWindowText());
    auto* box = qobject_cast<QCheckBox*>(dialog.GetDlgItem(kCheckId)->widget());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->isChecked());
    box->click(); // the dialog is not shown, so no pointer can reach it
    auto* secret = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kSecretId)->widget());
    secret->setText("hidden");
    // ES_PASSWORD must reach the line edit as a masked display, so the shown text differs from the
    // text it holds.
    EXPECT_NE("hidden", secret->displayText());

    // Spaces around a number are accepted, letters after it are not. 2147483647 is the largest
    // 32-bit int, and one more is refused instead of wrapping round to a negative value.
    const struct {
        const wchar_t* text;
        bool accepted;
        int value;
    } cases[] = {
        {L"70000", true, 70000},     {L" -12 ", true, -12},          {L"2147483647", true, 2147483647},
        {L"2147483648", false, 0},   {L"21a", false, 0},             {L"", false, 0},
    };
    for (const auto& c : cases) {
        // Starting from 0 shows that a refused text leaves the member alone, while an accepted one
        // replaces it.
        dialog.number = 0;
        dialog.GetDlgItem(kNumberId)->SetWindowText(c.text);
        told.clear();
        EXPECT_EQ(c.accepted, dialog.UpdateData(true) != 0) << c.text;
        EXPECT_EQ(c.value, dialog.number) << c.text;
        EXPECT_EQ(c.accepted ? 0u : 1u, told.size()) << c.text;
        // The box was unchecked by the click above, and a number refused later does not bring the
        // old state back.
        EXPECT_EQ(BST_UNCHECKED, dialog.check);
    }
    dialog.check = BST_CHECKED;
    dialog.UpdateData(false);
    EXPECT_TRUE(box->isChecked());
    // The callback refers to told, a local of this test, so it must not stay installed after the
    // test.
    platform::gui::setMessageBoxAnswerer(previous);
    dialog.DestroyWindow();
}

} // namespace
