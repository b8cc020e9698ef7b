/*
 * Checks that the DDX routines carry an index and a text between a dialog's members and its combo
 * boxes, and that disabling a box reaches its edit and its painting. ComboDialog binds two boxes
 * to the placeholders of a template which each test registers before creating the dialog.
 * UpdateData(false) then loads members into the boxes and UpdateData(true) saves back, both
 * through DoDataExchange.
 */
#include "widgets/AdvComboExchange.h"

#include "platform/gui/CDialog.h"
#include "platform/gui/DialogTemplate.h"
#include "widgets/CAdvComboBox.h"
#include "widgets/CAdvComboEdit.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "platformgui/QtTestApp.h"

#include <QImage>
#include <QWidget>

#include <mutex>

#include <gtest/gtest.h>

namespace {

constexpr UINT kExchangeTemplate = 4790;
constexpr int kListBoxId = 1201;
constexpr int kEditBoxId = 1202;
constexpr int kMissingId = 1299;

// A dialog whose two "SuperComboBox" placeholders become advanced combo boxes.
class ComboDialog : public CDialog {
public:
    ComboDialog() : CDialog(kExchangeTemplate) {}
    CAdvComboBox listBox{false, nullptr};
    CAdvComboBox editBox{false, nullptr};
    int index = 2;
    CString text = L"typed";
    int untouched = 7;

protected:
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Control(exchange, kListBoxId, listBox);
        DDX_Control(exchange, kEditBoxId, editBox);
        // DoDataExchange runs on every load and save, so the entries are added only while the list
        // is empty. They have to be there before the index is exchanged, or the initial index 2
        // would name no entry.
        if (listBox.GetCount() == 0)
            for (const wchar_t* entry : {L"zero", L"one", L"two"})
                listBox.AddString(entry);
        DDX_AdvCBIndex(exchange, kListBoxId, index);
        DDX_AdvCBString(exchange, kEditBoxId, text);
        // No template item has this id, so the routine must pass over it and leave the member
        // alone in both directions.
        DDX_AdvCBIndex(exchange, kMissingId, untouched);
    }
};

void registerExchangeTemplate()
{
    DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.caption = L"Exchange";
    // The two items differ in style: CBS_DROPDOWN gives the second box an edit for free text,
    // while the first offers only its entries.
    dialog.items = {
        {L"SuperComboBox", L"", kListBoxId, 10, 10, 100, 14, WS_VISIBLE | CBS_DROPDOWNLIST},
        {L"SuperComboBox", L"", kEditBoxId, 10, 40, 100, 14, WS_VISIBLE | CBS_DROPDOWN},
    };
    platform::gui::registerDialogTemplate(nullptr, kExchangeTemplate, dialog);
}

TEST(AdvComboExchange, LoadingSetsTheBoxesAndSavingReadsWhatTheOperatorChose)
{
    qtTestApp();
    registerExchangeTemplate();
    ComboDialog dialog;
    ASSERT_TRUE(dialog.Create(kExchangeTemplate));
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(dialog.listBox.GetCurSel(), 2);
    EXPECT_EQ(dialog.listBox.GetWindowText(), L"two");
    EXPECT_EQ(dialog.editBox.GetWindowText(), L"typed");

    // Both values differ from those loaded, so a save that did nothing would leave 2 and "typed"
    // and be noticed.
    dialog.listBox.SetCurSel(0);
    dialog.editBox.SetWindowText(L"changed");
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.index, 0);
    EXPECT_EQ(dialog.text.str(), L"changed");
    EXPECT_EQ(dialog.untouched, 7) << "no control of that id: the member stays";
    // Destroys the window while the box members still exist; they are part of the dialog object
    // and go with it at the end of the test.
    dialog.DestroyWindow();
}

TEST(AdvComboExchange, DisablingTheBoxDisablesItsEditAndGreysItsFace)
{
    qtTestApp();
    registerExchangeTemplate();
    ComboDialog dialog;
    ASSERT_TRUE(dialog.Create(kExchangeTemplate));
    ASSERT_TRUE(dialog.UpdateData(false));
    ASSERT_NE(dialog.editBox.GetEdit(), nullptr);

    dialog.editBox.EnableWindow(false);
    EXPECT_FALSE(dialog.editBox.GetEdit()->IsWindowEnabled());
    // The face is checked on the list box because it has no edit window lying over its field.
    dialog.listBox.EnableWindow(false);
    dialog.listBox.Invalidate();
    dialog.listBox.widget()->grab();
    {
        // The inner block releases the paint mutex before further calls are made on the dialog.
        std::lock_guard lock(dialog.listBox.bufferMutex());
        const QImage face = dialog.listBox.backBuffer().copy();
        // Right of the text, left of the arrow button.
        const QRgb inside = face.pixel(face.width() - GetSystemMetrics(SM_CXHSCROLL) - 6, face.height() / 2);
        EXPECT_EQ(RGB(qRed(inside), qGreen(inside), qBlue(inside)), GetSysColor(COLOR_BTNFACE));
    }
    dialog.editBox.EnableWindow(true);
    EXPECT_TRUE(dialog.editBox.GetEdit()->IsWindowEnabled());
    dialog.DestroyWindow();
}

} // namespace
