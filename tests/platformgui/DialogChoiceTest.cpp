/*
 * Checks how a dialog exchanges radio groups, a combo box and a bounded number with its members. A
 * template registered under a fixed number supplies the controls, and ChoiceDialog ties them to
 * its members in DoDataExchange, which runs in both directions. Create performs the first exchange
 * from members to controls; after that UpdateData(true) reads the controls and UpdateData(false)
 * writes them. The tests work the controls in between and look at both sides.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/CComboBox.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/MessageBox.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kChoiceTemplate = 4713;
constexpr int kFirstRadio = 1100;
constexpr int kSecondRadio = 1110;
constexpr int kChoiceCombo = 1120;
constexpr int kChoiceNumber = 1121;

void registerChoiceTemplate()
{
    constexpr DWORD radio = WS_VISIBLE | BS_AUTORADIOBUTTON;
    DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 120;
    dialog.caption = L"Choices";
    dialog.items = {
        {L"Button", L"a", kFirstRadio, 10, 10, 40, 10, radio | WS_GROUP},
        {L"Button", L"b", kFirstRadio + 1, 10, 22, 40, 10, radio},
        // Right after the first group: its own WS_GROUP starts the second.
        {L"Button", L"x", kSecondRadio, 60, 10, 40, 10, radio | WS_GROUP},
        {L"Button", L"y", kSecondRadio + 1, 60, 22, 40, 10, radio},
        {L"Button", L"z", kSecondRadio + 2, 60, 34, 40, 10, radio},
        {L"ComboBox", L"", kChoiceCombo, 10, 50, 80, 60, WS_VISIBLE | CBS_DROPDOWNLIST},
        {L"Edit", L"", kChoiceNumber, 10, 70, 40, 12, WS_VISIBLE},
    };
    platform::gui::registerDialogTemplate(nullptr, kChoiceTemplate, dialog);
}

class ChoiceDialog : public CDialog {
public:
    ChoiceDialog() : CDialog(kChoiceTemplate, nullptr) {}
    // For a radio group the member is the place within the group, counted from 0, and -1 means
    // that none is chosen. The starting values therefore leave the first group empty and check the
    // third button of the second.
    int first = -1;
    int second = 2;
    int pick = 1;
    int number = 3;
    CComboBox combo;

protected:
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Radio(exchange, kFirstRadio, first);
        DDX_Radio(exchange, kSecondRadio, second);
        // The combo member has to be attached to its control before it can be filled, and filled
        // before DDX_CBIndex can select an entry in it.
        DDX_Control(exchange, kChoiceCombo, combo);
        // The exchange runs again on every UpdateData, so the entries are added only while the box
        // is empty.
        if (combo.GetCount() == 0)
            for (const wchar_t* text : {L"one", L"two", L"three"})
                combo.AddString(text);
        DDX_CBIndex(exchange, kChoiceCombo, pick);
        DDX_Text(exchange, kChoiceNumber, number);
        // The bounds are checked after DDX_Text, when number already holds what was typed.
        DDV_MinMaxInt(exchange, number, 0, 20);
    }
};

QRadioButton* choiceRadio(CDialog& dialog, int id)
{
    // The id must belong to a control of a created dialog, as the result of GetDlgItem is used
    // directly. The cast gives null for a control that is not a radio button.
    return qobject_cast<QRadioButton*>(dialog.GetDlgItem(id)->widget());
}

class DialogChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        // The template has to be registered before a test calls Create with its number.
        registerChoiceTemplate();
    }
};

} // namespace

TEST_F(DialogChoiceTest, RadioGroupsChooseOneEachAndExchangeItsPlace)
{
    ChoiceDialog dialog;
    ASSERT_TRUE(dialog.Create(kChoiceTemplate));
    EXPECT_FALSE(choiceRadio(dialog, kFirstRadio)->isChecked());
    EXPECT_FALSE(choiceRadio(dialog, kFirstRadio + 1)->isChecked());
    EXPECT_TRUE(choiceRadio(dialog, kSecondRadio + 2)->isChecked());
    choiceRadio(dialog, kFirstRadio + 1)->click();
    choiceRadio(dialog, kSecondRadio)->click();
    EXPECT_TRUE(choiceRadio(dialog, kFirstRadio + 1)->isChecked()); // the other group's click leaves it
    EXPECT_FALSE(choiceRadio(dialog, kSecondRadio + 2)->isChecked());
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.first, 1);
    EXPECT_EQ(dialog.second, 0);
    // Writing -1 must clear a group in which a button is checked, and reading it back must give -1
    // again.
    dialog.first = -1;
    dialog.UpdateData(false);
    EXPECT_FALSE(choiceRadio(dialog, kFirstRadio + 1)->isChecked());
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.first, -1);
    dialog.DestroyWindow();
}

TEST_F(DialogChoiceTest, PlainComboBoxesKeepSelectionAndItemNumbers)
{
    ChoiceDialog dialog;
    ASSERT_TRUE(dialog.Create(kChoiceTemplate));
    EXPECT_EQ(dialog.combo.GetCurSel(), 1);
    EXPECT_EQ(dialog.combo.GetLBText(2), L"three");
    // An index past the last entry gives an empty text here, while the item data calls below
    // answer CB_ERR for it.
    EXPECT_EQ(dialog.combo.GetLBText(3), L"");
    EXPECT_EQ(dialog.combo.SetItemData(2, 42), 0);
    EXPECT_EQ(dialog.combo.SetItemData(5, 42), CB_ERR);
    EXPECT_EQ(dialog.combo.GetItemData(2), 42);
    EXPECT_EQ(dialog.combo.GetItemData(5), CB_ERR);
    EXPECT_EQ(dialog.combo.SetCurSel(2), 2);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.pick, 2);
    // Selecting -1 clears the selection, yet the call answers CB_ERR, so that result alone does
    // not mean that nothing changed.
    EXPECT_EQ(dialog.combo.SetCurSel(-1), CB_ERR);
    EXPECT_EQ(dialog.combo.GetCurSel(), -1);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.pick, -1);
    dialog.DestroyWindow();
}

TEST_F(DialogChoiceTest, ANumberOutsideItsBoundsFailsWithTheBounds)
{
    std::vector<std::wstring> told;
    // The answerer takes the place of a visible box that would block the test. It refers to the
    // local list told, so the previous answerer is put back before the test ends.
    const auto previous = platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& r) {
        told.push_back(r.text);
        return IDOK;
    });
    ChoiceDialog dialog;
    ASSERT_TRUE(dialog.Create(kChoiceTemplate));
    // Both bounds belong to the range: 0 and 20 pass, 21 and -1 fail. The text x fails as a number
    // already, and the count below shows that it brings one message, not a second one about the
    // bounds.
    for (const auto& [text, accepted] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"0", true}, {L"20", true}, {L"21", false}, {L"-1", false}, {L"x", false}}) {
        told.clear();
        dialog.GetDlgItem(kChoiceNumber)->SetWindowText(text);
        EXPECT_EQ(dialog.UpdateData(true) != 0, accepted) << text;
        ASSERT_EQ(told.size(), accepted ? 0u : 1u) << text;
    }
    dialog.GetDlgItem(kChoiceNumber)->SetWindowText(L"25");
    told.clear();
    EXPECT_FALSE(dialog.UpdateData(true));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front(), L"Please enter an integer between 0 and 20.");
    platform::gui::setMessageBoxAnswerer(previous);
    dialog.DestroyWindow();
}
