/*
 * Exercises the advanced combo box through real key, mouse and wheel events as well as window
 * messages, and checks its selection, text, painting and notifications. ComboRig holds a message
 * pump, a parent and a box; the parent's list of codes receives both the notifications and the
 * marks of the box's hooks, so a single comparison proves their order. Some effects, such as the
 * deletion of closed drop-down windows, happen only once the event loop runs, which is why tests
 * wait with runQtUntil or settle.
 */
#include "platformgui/QtTestApp.h"

#include "platform/ResourceModules.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowClass.h"
#include "widgets/CAdvComboBox.h"
#include "widgets/CAdvComboEdit.h"
#include "widgets/CDropListBox.h"
#include "widgets/CDropWnd.h"
#include "widgets/CWidgetsApp.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kComboId = 41;
// The hook marks share a list with the CBN_ codes, whose values are small (up to 10), so 100 and
// 101 cannot be mistaken for a notification.
constexpr int kCompletionHook = 100;
constexpr int kCancelHook = 101;

// A parent that keeps the box's notification codes in order.
class ComboParent : public CWnd {
public:
    std::vector<int> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND packs the control id into the low word and the code into the high word:
        // CBN_DROPDOWN (7) from box 41 arrives as 0x00070029. Other messages and other ids go on
        // to CWnd.
        if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == static_cast<int>(kComboId)) {
            codes.push_back(HIWORD(static_cast<LPARAM>(wParam)));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A box whose hooks leave their mark among the parent's codes.
class HookedCombo : public CAdvComboBox {
public:
    explicit HookedCombo(ComboParent* parent) : CAdvComboBox(false, parent), m_parent(parent) {}
    void OnSelectionComplete() override { m_parent->codes.push_back(kCompletionHook); }
    void OnSelectionCancel() override { m_parent->codes.push_back(kCancelHook); }

private:
    ComboParent* m_parent;
};

struct ComboRig {
    // The order of these members matters: the box is constructed with the parent's address, and
    // destruction in reverse order removes the box before the parent and the pump.
    GuiMessagePump pump;
    ComboParent parent;
    HookedCombo box{&parent};

    explicit ComboRig(DWORD style = CBS_DROPDOWNLIST, std::vector<const wchar_t*> entries = {},
                      CRect parentRect = CRect(0, 0, 300, 400), CRect boxRect = CRect(10, 10, 110, 30))
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, parentRect, nullptr, 0);
        box.Create(style | WS_VISIBLE, boxRect, &parent, kComboId);
        // Entries are added after Create, since Create can replace earlier ones with the string
        // stored under the box's id.
        for (const wchar_t* text : entries)
            box.AddString(text);
    }

    // Closed drop-down windows are deleted once the loop runs again.
    ~ComboRig() { runQtUntil([] { return false; }, 20); }

    // A box with an edit takes its keys there; a drop list has none and takes them itself.
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = box.GetEdit() ? box.GetEdit()->widget() : box.widget();
        QTest::keyClick(target, static_cast<Qt::Key>(qtKey), modifiers);
    }
    // The condition is never true, so the loop simply runs for the full time and handles whatever
    // was posted.
    void settle() { runQtUntil([] { return false; }, 30); }
    // Invalidate and grab force a fresh paint, which fills the back buffer. The deep copy is made
    // while the mutex is held, so the caller can read it after the lock is gone.
    QImage shot()
    {
        box.Invalidate();
        box.widget()->grab();
        std::lock_guard lock(box.bufferMutex());
        return box.backBuffer().copy();
    }
};

// The returned pointers refer to strings in the static list, which is built once and not changed
// again, so they stay valid for the whole run. count must not exceed 40.
std::vector<const wchar_t*> numberedEntries(int count)
{
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all;
        for (int i = 0; i < 40; ++i)
            all.push_back(L"entry " + std::to_wstring(i));
        return all;
    }();
    std::vector<const wchar_t*> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(names[static_cast<size_t>(i)].c_str());
    return entries;
}

void sendPointer(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons = Qt::NoButton)
{
    const QPoint screen = widget->mapToGlobal(local);
    // Qt expects a move to name no button as its cause; press and release name the left one. The
    // buttons argument is the state after the event, so a press passes LeftButton and a release
    // passes nothing.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, screen, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// delta is in eighths of a degree: 120 is one notch, and negative values turn towards the user.
void sendWheel(QWidget* widget, int delta)
{
    const QPointF at(5, 5);
    QWheelEvent turn(at, widget->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &turn);
}

// QRgb keeps red in the high colour byte and COLORREF keeps it in the low one, so the channels are
// repacked: pure red 0xFFFF0000 becomes 0x000000FF.
COLORREF pixelOf(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

TEST(AdvComboBox, DownSkipsDisabledEntriesAndUpFromNothingKeepsTheEntryItReaches)
{
    ComboRig rig(CBS_DROPDOWNLIST, {L"one", L"two", L"three", L"four", L"five", L"six"});
    rig.box.SetItemDisabled(1, 1);
    rig.box.SetItemDisabled(2, 1);
    rig.box.SetItemDisabled(5, 1);
    rig.box.SetCurSel(0);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.box.GetCurSel(), 3);
    // Only the key's two codes are present, so the SetCurSel above notified nobody.
    EXPECT_EQ(rig.parent.codes, (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE}));
    rig.key(Qt::Key_Down);
    // The first of these two presses moves from 3 to 4; the second finds only the disabled entry 5
    // and stays.
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.box.GetCurSel(), 4) << "only a disabled entry follows";

    // Up with nothing selected reaches the last enabled entry, and the
    // selection names that entry.
    rig.box.SetCurSel(-1);
    rig.key(Qt::Key_Up);
    EXPECT_EQ(rig.box.GetCurSel(), 4);
    EXPECT_EQ(rig.box.GetWindowText(), L"five");
    rig.key(Qt::Key_Up);
    EXPECT_EQ(rig.box.GetCurSel(), 3);
}

TEST(AdvComboBox, PageKeysMoveTenEntriesAcrossDisabledOnesWithinTheList)
{
    ComboRig rig(CBS_DROPDOWNLIST, numberedEntries(14));
    rig.box.SetItemDisabled(10, 1);
    rig.box.SetCurSel(0);
    rig.key(Qt::Key_PageDown);
    EXPECT_EQ(rig.box.GetCurSel(), 10) << "page steps ignore the disabled mark";
    // Steps are cut off at the ends of the list: 10 + 10 stops at 13, 13 - 10 gives 3, and 3 - 10
    // stops at 0.
    rig.key(Qt::Key_PageDown);
    EXPECT_EQ(rig.box.GetCurSel(), 13);
    rig.key(Qt::Key_PageUp);
    EXPECT_EQ(rig.box.GetCurSel(), 3);
    rig.key(Qt::Key_PageUp);
    EXPECT_EQ(rig.box.GetCurSel(), 0);
}

TEST(AdvComboBox, AClickOnAnEntryChoosesItAndClosesInTheNotifiedOrder)
{
    ComboRig rig(CBS_DROPDOWNLIST, {L"red", L"green", L"blue", L"grey"});
    rig.box.SetItemDisabled(1, 1);
    rig.key(Qt::Key_F4);
    ASSERT_NE(rig.box.GetDropWnd(), nullptr);
    EXPECT_TRUE(rig.box.GetDroppedState());
    EXPECT_EQ(rig.parent.codes, (std::vector<int>{CBN_DROPDOWN}));
    CDropListBox* list = rig.box.GetDropWnd()->GetList();
    // Pointer positions derive from the row height, so they hold for any font: row + row / 2 is
    // the middle of entry 1, and 2 * row + row / 2 the middle of entry 2.
    const int row = list->GetItemHeight(0);
    QWidget* listWidget = list->widget();

    // Over and on the disabled entry: nothing selected, nothing chosen.
    sendPointer(listWidget, QEvent::MouseMove, QPoint(5, row + row / 2));
    EXPECT_EQ(list->GetCurSel(), -1);
    sendPointer(listWidget, QEvent::MouseButtonPress, QPoint(5, row + row / 2), Qt::LeftButton);
    sendPointer(listWidget, QEvent::MouseButtonRelease, QPoint(5, row + row / 2));
    rig.settle();
    ASSERT_NE(rig.box.GetDropWnd(), nullptr) << "a release on a disabled entry does not close";
    EXPECT_EQ(list->GetCurSel(), -1);

    // Drops the CBN_DROPDOWN of the opening, so that the comparison below covers the choice alone.
    rig.parent.codes.clear();
    sendPointer(listWidget, QEvent::MouseMove, QPoint(5, 2 * row + row / 2));
    EXPECT_EQ(list->GetCurSel(), 2);
    sendPointer(listWidget, QEvent::MouseButtonPress, QPoint(5, 2 * row + row / 2), Qt::LeftButton);
    sendPointer(listWidget, QEvent::MouseButtonRelease, QPoint(5, 2 * row + row / 2));
    // The box finishes its choice while the loop runs, so the test waits for all four codes. The
    // completion hook comes last, after the list has closed and the change was announced. list and
    // listWidget belong to the closed window and are not used from here on.
    ASSERT_TRUE(runQtUntil([&] { return rig.parent.codes.size() >= 4; }));
    EXPECT_EQ(rig.parent.codes, (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE, kCompletionHook}));
    EXPECT_EQ(rig.box.GetDropWnd(), nullptr);
    EXPECT_FALSE(rig.box.GetDroppedState());
    EXPECT_EQ(rig.box.GetCurSel(), 2);
    EXPECT_EQ(rig.box.GetWindowText(), L"blue");
}

TEST(AdvComboBox, EscapeWithTheListOpenCancelsAndClosesReturnChoosesTheSelection)
{
    ComboRig rig(CBS_DROPDOWNLIST, {L"a", L"b", L"c"});
    rig.box.SendMessage(WM_ACB_TOGGLE);
    rig.parent.codes.clear();
    rig.key(Qt::Key_Escape);
    // The whole list is compared: by this point Escape has caused neither a CBN_SELCHANGE nor a
    // mark of the cancel hook.
    EXPECT_EQ(rig.parent.codes, (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(rig.box.GetDropWnd(), nullptr);

    rig.box.SendMessage(WM_ACB_TOGGLE);
    rig.parent.codes.clear();
    // The list opens with nothing selected, so the first Down reaches entry 0 and the second entry
    // 1. This moves only the list's selection; Return makes it the box's.
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.box.GetDropWnd()->GetList()->GetCurSel(), 1);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.box.GetCurSel(), 1);
    EXPECT_EQ(rig.parent.codes, (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE, kCompletionHook}));
}

TEST(AdvComboBox, AutoAppendCompletesTheTypedTextUntilBackspace)
{
    ComboRig rig(CBS_DROPDOWN, {L"abc", L"abd"});
    rig.box.ModifyACBStyle(0, ACBS_AUTOAPPEND);
    ASSERT_NE(rig.box.GetEdit(), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(rig.box.GetEdit()->widget());
    ASSERT_NE(edit, nullptr);
    rig.parent.widget()->activateWindow();
    rig.box.GetEdit()->SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return edit->hasFocus(); }));
    // Both entries begin with "ab" and the first one is used. The added "c" is left selected, so
    // further typing replaces it and Backspace deletes just that letter.
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->text().toStdWString(), L"abc");
    EXPECT_EQ(edit->selectedText().toStdWString(), L"c");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text().toStdWString(), L"ab") << "Backspace removes the completion without completing again";
    // "ab" is only the beginning of entries and equals none of them, so nothing counts as
    // selected.
    EXPECT_EQ(rig.box.GetCurSel(), -1);
}

TEST(AdvComboBox, AutoSuggestListsOnlyWhenTwoOrMoreEntriesMatch)
{
    ComboRig rig(CBS_DROPDOWN, {L"apple", L"banana", L"bandana", L"cherry"});
    rig.box.ModifyACBStyle(0, ACBS_AUTOSUGGEST);
    auto* edit = qobject_cast<QLineEdit*>(rig.box.GetEdit()->widget());
    rig.parent.widget()->activateWindow();
    rig.box.GetEdit()->SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, "ap");
    EXPECT_EQ(rig.box.GetDropWnd(), nullptr) << "one match opens nothing";
    // Starts the second word from empty text; otherwise "ban" would be appended to "ap" and match
    // nothing.
    edit->clear();
    QTest::keyClicks(edit, "ban");
    ASSERT_NE(rig.box.GetDropWnd(), nullptr);
    CDropListBox* list = rig.box.GetDropWnd()->GetList();
    ASSERT_EQ(list->GetCount(), 2);
    // The suggestion list holds the matches alone, with indexes of its own: "banana" is 0 here but
    // 1 in the box.
    EXPECT_EQ(list->GetText(0), L"banana");
    EXPECT_EQ(list->GetText(1), L"bandana");
    EXPECT_FALSE(rig.box.GetDroppedState()) << "a suggestion list is not a dropped list";
    // Each letter replaced the list inside the edit's own key handling;
    // the replaced ones go without harm once the loop runs.
    rig.settle();
    // The window is asked for again after the loop has run, because a pointer kept across a
    // replacement would refer to a deleted list.
    ASSERT_NE(rig.box.GetDropWnd(), nullptr);
    EXPECT_TRUE(rig.box.GetDropWnd()->IsWindowVisible());
    EXPECT_EQ(edit->text().toStdWString(), L"ban") << "the first paint leaves the typed text alone";
}

TEST(AdvComboBox, SelectionFollowsTheTextAndTheOperationsRefuseBadIndexes)
{
    ComboRig rig(CBS_DROPDOWNLIST, {L"abc", L"de"});
    // These lengths count the terminating null: 4 for "abc", and 3 for "de" below. A caller can
    // use the value directly as a buffer size in characters.
    EXPECT_EQ(rig.box.SendMessage(CB_GETLBTEXTLEN, 0), 4);
    EXPECT_EQ(rig.box.SendMessage(CB_GETLBTEXTLEN, 5), CB_ERR);
    wchar_t buffer[8] = {};
    EXPECT_EQ(rig.box.SendMessage(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::wstring(buffer), L"de");

    EXPECT_EQ(rig.box.SetCurSel(1), 1);
    EXPECT_EQ(rig.box.GetCurSel(), 1);
    EXPECT_EQ(rig.box.SetCurSel(-1), -1);
    // Clearing the selection also empties the text. The link works in both directions: below,
    // SetWindowText alone changes which entry is selected.
    EXPECT_EQ(rig.box.GetWindowText(), L"");
    EXPECT_EQ(rig.box.GetCurSel(), -1);
    rig.box.SetWindowText(L"zz");
    EXPECT_EQ(rig.box.GetCurSel(), -1) << "the text names no entry";
    rig.box.SetWindowText(L"abc");
    EXPECT_EQ(rig.box.GetCurSel(), 0);
    EXPECT_EQ(rig.box.SetCurSel(7), -1);

    EXPECT_EQ(rig.box.InsertString(2, L"x"), -1) << "an index equal to a non-zero count";
    EXPECT_EQ(rig.box.GetCount(), 2);
    EXPECT_EQ(rig.box.InsertString(1, L"mid"), 1);
    // An index beyond the count appends, unlike one equal to it. The list is now abc, mid, de,
    // end.
    EXPECT_EQ(rig.box.InsertString(9, L"end"), 3);
    EXPECT_EQ(rig.box.FindStringExact(-1, L"mid"), 1);
    // FindString matches beginnings only: "end" is found at 3, while "de" merely contains the
    // letter.
    EXPECT_EQ(rig.box.FindString(0, L"e"), 3);
    EXPECT_EQ(rig.box.FindStringExact(9, L"mid"), -1);
    // The result is the number of entries left, not the index removed.
    EXPECT_EQ(rig.box.DeleteString(1), 3);
    // Out-of-range indexes are answered differently: SetItemDisabled hands the index back, while
    // SetItemData reports -1.
    EXPECT_EQ(rig.box.SetItemDisabled(9, 1), 9);
    EXPECT_EQ(rig.box.SetItemData(9, 5), -1);
    // Index -1 addresses the box's own field instead of a list entry; a height of 20 is accepted
    // and 60 is refused.
    EXPECT_EQ(rig.box.SetItemHeight(-1, 20), 0);
    EXPECT_EQ(rig.box.SetItemHeight(-1, 60), -1);
    EXPECT_EQ(rig.box.SendMessage(CB_GETTOPINDEX), -1) << "closed";
    EXPECT_EQ(rig.box.SendMessage(CB_RESETCONTENT), 0);
    EXPECT_EQ(rig.box.GetCount(), 0);
    EXPECT_EQ(rig.box.SetCurSel(3), -1);
    // With no entries, index 0 equals the count and is still accepted; the refusal above applies
    // only to a list that has entries.
    EXPECT_EQ(rig.box.InsertString(0, L"first"), 0);
}

TEST(AdvComboBox, WheelStepsOncePerWholeNotch)
{
    ComboRig rig(CBS_DROPDOWNLIST, {L"a", L"b", L"c"});
    rig.box.SetCurSel(0);
    sendWheel(rig.box.widget(), -119);
    EXPECT_EQ(rig.box.GetCurSel(), 0);
    // Parts of a notch add up across events, so this single unit completes the 120 and moves one
    // entry down.
    sendWheel(rig.box.widget(), -1);
    EXPECT_EQ(rig.box.GetCurSel(), 1) << "-119 and -1 make a notch";

    // A new box starts with no remainder. Its first 60 + 60 make one notch up, from 2 to 1, and
    // the following 119 falls one short of another.
    ComboRig fresh(CBS_DROPDOWNLIST, {L"a", L"b", L"c"});
    fresh.box.SetCurSel(2);
    sendWheel(fresh.box.widget(), 60);
    EXPECT_EQ(fresh.box.GetCurSel(), 2);
    sendWheel(fresh.box.widget(), 60);
    EXPECT_EQ(fresh.box.GetCurSel(), 1);
    sendWheel(fresh.box.widget(), 119);
    EXPECT_EQ(fresh.box.GetCurSel(), 1);
}

TEST(AdvComboBox, EntriesComeFromTheStringOfTheBoxId)
{
    qtTestApp();
    constexpr UINT kListId = 4711;
    // The string stays in the main module after the test, so each test that stores one uses an id
    // of its own.
    ASSERT_TRUE(platform::resources::setString(platform::resources::mainModule(), kListId, L"a\n\nb\nc"));
    GuiMessagePump pump;
    ComboParent parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
    CAdvComboBox box(false, &parent);
    box.AddString(L"replaced");
    ASSERT_TRUE(box.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(5, 5, 105, 25), &parent, kListId));
    // The empty line yields no entry and the one added before Create is gone, which leaves a, b
    // and c.
    ASSERT_EQ(box.GetCount(), 3);
    CString text;
    box.GetLBText(2, text);
    EXPECT_EQ(text, L"c");
}

TEST(AdvComboBox, PaintsFlatWithTheHighlightOnlyWhileFocusedAndClosed)
{
    ComboRig rig(CBS_DROPDOWNLIST, {L"a"});
    const QImage plain = rig.shot();
    const int w = plain.width();
    const int h = plain.height();
    EXPECT_EQ(pixelOf(plain, 0, 0), GetSysColor(COLOR_BTNSHADOW)) << "outer frame, top left";
    EXPECT_EQ(pixelOf(plain, w - 1, h - 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << "outer frame, bottom right";
    EXPECT_EQ(pixelOf(plain, 1, 1), GetSysColor(COLOR_3DDKSHADOW)) << "inner frame";
    // The button ends two pixels before the right edge, inside the two frame lines, and is as wide
    // as the system's scroll arrow.
    const int buttonLeft = w - GetSystemMetrics(SM_CXHSCROLL) - 2;
    EXPECT_EQ(pixelOf(plain, buttonLeft + 3, h / 2 - 4), GetSysColor(COLOR_BTNFACE)) << "the scroll-arrow button";
    // Nothing is selected, so no text covers this point and it shows the bare background of the
    // field.
    EXPECT_EQ(pixelOf(plain, 10, h / 2), GetSysColor(COLOR_WINDOW));

    rig.parent.widget()->activateWindow();
    rig.box.SetFocus();
    // Focus arrives through the event loop; a picture taken earlier could still show the unfocused
    // face.
    ASSERT_TRUE(runQtUntil([&] { return rig.box.widget()->hasFocus(); }));
    EXPECT_EQ(pixelOf(rig.shot(), 10, h / 2), GetSysColor(COLOR_HIGHLIGHT));
    rig.box.SendMessage(WM_ACB_TOGGLE);
    EXPECT_EQ(pixelOf(rig.shot(), 10, h / 2), GetSysColor(COLOR_WINDOW)) << "open: no highlight";
    rig.box.SendMessage(WM_ACB_CLOSEUP);
}

TEST(AdvComboBox, ItsClassIsRegisteredByNameAndMakesAPopupDropList)
{
    qtTestApp();
    constexpr UINT kPopupId = 4712;
    CAdvComboBox first;
    CAdvComboBox second; // finds the class registered and does not throw
    WNDCLASSW info;
    ASSERT_TRUE(GetClassInfoW(nullptr, L"superCOMBObox", &info)) << "names match in any letter case";
    // The lookup ignores case, but the name returned keeps the spelling of the registration.
    EXPECT_EQ(std::wstring(info.lpszClassName), L"SuperComboBox");
    EXPECT_EQ(info.style, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(info.hCursor, IDC_ARROW);
    EXPECT_EQ(info.hbrBackground, 5u);
    EXPECT_EQ(info.hInstance, CWidgetsApp::Module());
    EXPECT_FALSE(RegisterClassW(info)) << "a second registration of the name is refused";

    // As the extended list makes its in-cell box: by class name, a visible
    // pop-up drop list whose entries come from the string of its id.
    ASSERT_TRUE(platform::resources::setString(platform::resources::mainModule(), kPopupId, L"left\nright"));
    GuiMessagePump pump;
    CWnd parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
    CAdvComboBox box;
    // This box was constructed without a parent and learns it only here, along with its style and
    // id.
    ASSERT_TRUE(box.CreateEx(0, CAdvComboBox::kClassName, L"", WS_POPUP | WS_VISIBLE | CBS_DROPDOWNLIST,
                             CRect(20, 20, 120, 40), &parent, kPopupId));
    EXPECT_EQ(box.GetClassName(), L"SuperComboBox");
    ASSERT_EQ(box.GetCount(), 2);
    EXPECT_EQ(box.GetEdit(), nullptr) << "a drop list has no edit";
    QTest::keyClick(box.widget(), Qt::Key_Down);
    EXPECT_EQ(box.GetWindowText(), L"left");
    EXPECT_EQ(box.GetCurSel(), 0);
    box.SendMessage(WM_ACB_TOGGLE);
    EXPECT_NE(box.GetDropWnd(), nullptr) << "it opens in the parent window it was made in";
    box.SendMessage(WM_ACB_CLOSEUP);
    box.Invalidate();
    box.widget()->grab();
    // The buffer is read in place, without a copy, so the lock has to last through the pixel
    // access.
    std::lock_guard lock(box.bufferMutex());
    EXPECT_EQ(pixelOf(box.backBuffer(), 0, 0), GetSysColor(COLOR_BTNSHADOW)) << "it paints itself";
}

} // namespace
