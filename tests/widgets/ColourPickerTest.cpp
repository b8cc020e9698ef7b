/*
 * Exercises a colour button and the popup it opens, covering choice, keyboard movement, placement
 * and closing. A rig creates the button under a recording parent, supplies the popup's labels and
 * replaces the colour dialog with a scripted answer. Tests open the popup by clicking the button,
 * act on it with messages or keys, then compare the recorded notices with the button's colour.
 * Once a closing action has been sent, the popup pointer must not be used again.
 */
#include "platformgui/QtTestApp.h"

#include "foundation/KvzTString.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CColorDialog.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "widgets/CColourPicker.h"
#include "widgets/CColourPopup.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Notice = std::pair<UINT, COLORREF>;

// Keeps what the picker tells it.
class PickerParent : public CWnd {
public:
    std::vector<Notice> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range test accepts the picker's messages as one consecutive block. Each carries the
        // colour in wParam and the control's ID, 42, in lParam.
        if (message >= WM_COLOURPICKER_SELCHANGE && message <= WM_COLOURPICKER_SELENDCANCEL) {
            EXPECT_EQ(lParam, 42);
            notices.emplace_back(message, static_cast<COLORREF>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Members are built in order: the application and label table first, then the parent and the
// picker. Destruction runs in reverse, so the labels outlast the windows.
struct PickerRig {
    struct Labels {
        ScratchFolder folder;
        Labels()
        {
            qtTestApp();
            KvzTString::loadStringTable(folder
                                            .store("strings.txt", "widgets.colourpicker.autolabel=Automatic\n"
                                                                  "widgets.colourpicker.morelabel=More Colours...\n")
                                            .wstring());
        }
        ~Labels() { KvzTString::unloadStringTable(); }
    } labels;
    PickerParent parent;
    CColourPicker picker;
    std::vector<CColorDialog::Request> dialogs;
    // Left empty, it makes the dialog behave as cancelled; a value is the colour the user would
    // have picked.
    std::optional<COLORREF> dialogAnswer;

    explicit PickerRig(int top = 0)
    {
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, top, 300, top + 60), nullptr, 0);
        picker.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 42);
        // The callback captures this rig, so the destructor has to clear it before the members it
        // uses are destroyed.
        CColorDialog::SetAnswerer([this](const CColorDialog::Request& request) {
            dialogs.push_back(request);
            return dialogAnswer;
        });
    }
    ~PickerRig() { CColorDialog::SetAnswerer({}); }

    // Sets the colour first because the popup marks its chosen item from it. The result is null if
    // the click left no popup of the expected type.
    CColourPopup* open(COLORREF colour)
    {
        // What the last popup left for the event loop runs first, as it
        // does between an operator's clicks.
        picker.SetColour(colour);
        QTest::mouseClick(picker.widget(), Qt::LeftButton, {}, QPoint(10, 10));
        return dynamic_cast<CColourPopup*>(picker.GetPopupWindow());
    }
    // Sends the move straight to the popup with the item's centre packed into lParam, so the real
    // mouse pointer plays no part.
    static void hover(CColourPopup* popup, int item)
    {
        const CPoint centre = popup->ItemRect(item).CenterPoint();
        popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
    }
    // A key that ends the popup: only pressed, since the popup is gone
    // before a release could reach it.
    static void closeWith(CColourPopup* popup, Qt::Key key) { QTest::keyPress(popup->widget(), key); }
    static void release(CColourPopup* popup, int item)
    {
        const CPoint centre = popup->ItemRect(item).CenterPoint();
        popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    }
};

} // namespace

TEST(ColourPicker, TheTextColourFollowsTheBackgroundsBrightness)
{
    PickerRig rig;
    // The two greys straddle the switch: channels adding up to 385 still get white text, while 387
    // gets black.
    rig.picker.SetBkColour(RGB(128, 128, 129));
    EXPECT_EQ(rig.picker.GetTextColour(), RGB(255, 255, 255));
    rig.picker.SetBkColour(RGB(129, 129, 129));
    EXPECT_EQ(rig.picker.GetTextColour(), 0u);
    // In mode 1 SetColour changes the text colour and leaves the background alone, as the three
    // checks below show.
    rig.picker.SetSelectionMode(1);
    rig.picker.SetColour(RGB(10, 20, 30));
    EXPECT_EQ(rig.picker.GetTextColour(), RGB(10, 20, 30));
    EXPECT_EQ(rig.picker.GetColour(), RGB(10, 20, 30));
    EXPECT_EQ(rig.picker.GetBkColour(), RGB(129, 129, 129));

    // The button shows its colour beside the arrow.
    rig.picker.SetSelectionMode(2);
    rig.picker.SetBkColour(RGB(0, 128, 0));
    const QImage shown = rig.picker.widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(12, shown.height() / 2), QColor(0, 128, 0));
}

TEST(ColourPicker, TheAutomaticBoxIsChosenForColourZeroAndReportsZero)
{
    PickerRig rig;
    CColourPopup* popup = rig.open(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(rig.picker.IsPopupActive());
    EXPECT_EQ(popup->GetChosen(), CColourPopup::kDefaultBox);
    EXPECT_EQ(popup->GetHot(), CColourPopup::kNone);
    // Drops whatever opening the popup reported, so the list below covers only the hover and the
    // release.
    rig.parent.notices.clear();
    PickerRig::hover(popup, CColourPopup::kDefaultBox);
    PickerRig::release(popup, CColourPopup::kDefaultBox);
    // Order matters here: the popup reports its closing before the final selection change and the
    // confirmation.
    EXPECT_EQ(rig.parent.notices,
              (std::vector<Notice>{{WM_COLOURPICKER_SELCHANGE, 0},
                                   {WM_COLOURPICKER_CLOSEUP, 0},
                                   {WM_COLOURPICKER_SELCHANGE, 0},
                                   {WM_COLOURPICKER_SELENDOK, 0}}));
    EXPECT_FALSE(rig.picker.IsPopupActive());
    EXPECT_EQ(rig.picker.GetPopupWindow(), nullptr);
}

TEST(ColourPicker, AColourOutsideThePaletteMarksTheMoreColoursBox)
{
    {
        PickerRig rig;
        CColourPopup* popup = rig.open(RGB(1, 2, 3));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetChosen(), CColourPopup::kCustomBox);
        PickerRig::release(popup, CColourPopup::kNone);
    }
    {
        PickerRig rig;
        // A null text removes the custom box altogether. Its rectangle is then empty, and a colour
        // outside the palette marks nothing.
        rig.picker.SetCustomText(nullptr);
        CColourPopup* popup = rig.open(RGB(1, 2, 3));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetChosen(), CColourPopup::kNone);
        EXPECT_EQ(popup->ItemRect(CColourPopup::kCustomBox), CRect());
        PickerRig::closeWith(popup, Qt::Key_Escape);
        EXPECT_EQ(rig.picker.GetPopupWindow(), nullptr);
    }
}

TEST(ColourPicker, TheColourDialogDecidesTheMoreColoursChoice)
{
    const COLORREF initial = RGB(1, 2, 3);
    PickerRig rig;
    CColourPopup* popup = rig.open(initial);
    ASSERT_NE(popup, nullptr);
    PickerRig::hover(popup, CColourPopup::kCustomBox);
    // Cleared after the hover, so that only notices caused by the key are compared.
    rig.parent.notices.clear();
    PickerRig::closeWith(popup, Qt::Key_Return);
    ASSERT_EQ(rig.dialogs.size(), 1u);
    EXPECT_EQ(rig.dialogs[0].initial, initial);
    EXPECT_EQ(rig.dialogs[0].flags, CC_FULLOPEN | CC_ANYCOLOR);
    // With no answer set, the dialog counts as cancelled: the popup still closes, but it reports
    // the initial colour with a cancel notice and the picker keeps that colour.
    EXPECT_EQ(rig.parent.notices, (std::vector<Notice>{{WM_COLOURPICKER_CLOSEUP, initial},
                                                        {WM_COLOURPICKER_SELENDCANCEL, initial}}));
    EXPECT_EQ(rig.picker.GetColour(), initial);

    rig.dialogAnswer = RGB(7, 8, 9);
    // Opening with the initial colour again means the new value can only have come from the
    // dialog's answer.
    popup = rig.open(initial);
    ASSERT_NE(popup, nullptr);
    PickerRig::hover(popup, CColourPopup::kCustomBox);
    rig.parent.notices.clear();
    PickerRig::closeWith(popup, Qt::Key_Space);
    EXPECT_EQ(rig.parent.notices.back(), Notice(WM_COLOURPICKER_SELENDOK, RGB(7, 8, 9)));
    EXPECT_EQ(rig.picker.GetColour(), RGB(7, 8, 9));
}

TEST(ColourPicker, KeysWalkTheGridAndTheBoxes)
{
    // Each row gives a starting item, a key and the item expected to be hot afterwards. The grid
    // has 40 colours in rows of eight, so Down from 12 reaches 20, and Right from 7 runs on into
    // the next row at 8. Leaving the grid at either end leads to one of the two boxes, and those
    // wrap round to each other: Up from the default box reaches the custom box.
    const struct {
        int from;
        Qt::Key key;
        int to;
    } moves[] = {
        {36, Qt::Key_Down, CColourPopup::kCustomBox},
        {CColourPopup::kDefaultBox, Qt::Key_Right, 0},
        {CColourPopup::kDefaultBox, Qt::Key_Down, 0},
        {CColourPopup::kDefaultBox, Qt::Key_Up, CColourPopup::kCustomBox},
        {CColourPopup::kCustomBox, Qt::Key_Down, CColourPopup::kDefaultBox},
        {CColourPopup::kCustomBox, Qt::Key_Left, 39},
        {3, Qt::Key_Up, CColourPopup::kDefaultBox},
        {0, Qt::Key_Left, CColourPopup::kDefaultBox},
        {7, Qt::Key_Right, 8},
        {8, Qt::Key_Left, 7},
        {39, Qt::Key_Right, CColourPopup::kCustomBox},
        {12, Qt::Key_Down, 20},
    };
    // A new rig for each move keeps one row's hot item and notices from affecting the next.
    for (const auto& m : moves) {
        PickerRig rig;
        CColourPopup* popup = rig.open(RGB(255, 0, 0));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetChosen(), 16);
        PickerRig::hover(popup, m.from);
        // The start must really be hot, or the key would be tested from the wrong item.
        ASSERT_EQ(popup->GetHot(), m.from);
        QTest::keyClick(popup->widget(), m.key);
        EXPECT_EQ(popup->GetHot(), m.to) << m.from;
        PickerRig::closeWith(popup, Qt::Key_Escape);
        // Cancelling reports the colour the popup was opened with, not the one the keys moved to.
        EXPECT_EQ(rig.parent.notices.back(), Notice(WM_COLOURPICKER_SELENDCANCEL, RGB(255, 0, 0)));
    }
}

TEST(ColourPicker, ThePopupShowsTheNamedPaletteAndStaysOnTheScreen)
{
    PickerRig rig;
    CColourPopup* popup = rig.open(RGB(255, 0, 0));
    ASSERT_NE(popup, nullptr);
    PickerRig::hover(popup, 35);
    EXPECT_EQ(popup->widget()->toolTip(), QStringLiteral("Pale green "));
    PickerRig::hover(popup, 13);
    EXPECT_EQ(popup->widget()->toolTip(), QStringLiteral("Blue"));
    const QImage shown = popup->widget()->grab().toImage();
    const CPoint red = popup->ItemRect(16).CenterPoint();
    EXPECT_EQ(shown.pixelColor(red.x, red.y), QColor(255, 0, 0));
    CRect below;
    popup->GetWindowRect(&below);
    CRect button;
    rig.picker.GetWindowRect(&button);
    // With enough room, the popup's top edge meets the button's bottom edge exactly.
    EXPECT_EQ(below.top, button.bottom);
    PickerRig::closeWith(popup, Qt::Key_Escape);

    // Near the screen's bottom it opens above the button.
    const CRect screen = platform::gui::workAreaNearest(nullptr);
    // The parent is 60 pixels high and the button ends about 30 pixels above its lower edge, which
    // leaves too little room for the popup underneath.
    PickerRig low(screen.bottom - 60);
    popup = low.open(RGB(255, 0, 0));
    ASSERT_NE(popup, nullptr);
    CRect above;
    popup->GetWindowRect(&above);
    low.picker.GetWindowRect(&button);
    EXPECT_LE(above.bottom, button.top);
    EXPECT_LE(above.bottom, screen.bottom);
    PickerRig::closeWith(popup, Qt::Key_Escape);
}

TEST(ColourPicker, ThePopupEndsWhenTheApplicationStaysInactive)
{
    PickerRig rig;
    // Opened twice with no event handled between: the second popup is made
    // while the first one's end is still fresh.
    CColourPopup* popup = rig.open(RGB(255, 0, 0));
    ASSERT_NE(popup, nullptr);
    PickerRig::closeWith(popup, Qt::Key_Escape);
    popup = rig.open(RGB(255, 0, 0));
    ASSERT_NE(popup, nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(rig.picker.GetPopupWindow(), nullptr) << "making the popup does not end it";

    // A flicker of the application's state leaves it open.
    CWnd::NotifyApplicationActivation(false);
    // Reactivation arrives before any event is processed, so a close that waits for the event loop
    // finds the application active again.
    CWnd::NotifyApplicationActivation(true);
    QCoreApplication::processEvents();
    ASSERT_NE(rig.picker.GetPopupWindow(), nullptr);
    rig.parent.notices.clear();
    CWnd::NotifyApplicationActivation(false);
    EXPECT_NE(rig.picker.GetPopupWindow(), nullptr) << "not in the middle of the notice";
    // The popup ends only once events run, so the test has to pump the loop instead of checking at
    // once.
    EXPECT_TRUE(runQtUntil([&] { return rig.picker.GetPopupWindow() == nullptr; }));
    EXPECT_EQ(rig.parent.notices, (std::vector<Notice>{{WM_COLOURPICKER_CLOSEUP, RGB(255, 0, 0)},
                                                        {WM_COLOURPICKER_SELENDCANCEL, RGB(255, 0, 0)}}));
    // The activation notice is static and not tied to this rig, so the application is reported
    // active again before other tests run.
    CWnd::NotifyApplicationActivation(true);
}
