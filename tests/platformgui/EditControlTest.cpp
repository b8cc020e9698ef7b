/*
 * Drives a CEdit with messages, simulated keys and clipboard actions, and checks its text, its
 * selection and the notifications its parent receives. EditRig builds a visible parent with the
 * edit under test and a second field, activates the window and parks the focus on the second
 * field. EditParent sorts incoming WM_COMMAND codes by control id into two lists, which tests
 * compare as whole vectors, so a missing, extra or swapped notification fails. The lists keep
 * growing until cleared, so tests clear them between steps.
 */
#include "QtTestApp.h"

#include "platform/gui/CEdit.h"
#include "platform/gui/DialogTemplate.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kEditTestId = 21;

// A parent that keeps the edit's notification codes in order.
class EditParent : public CWnd {
public:
    std::vector<int> codes;
    // Those of the other field.
    std::vector<int> otherCodes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND carries the control id in the low word of wParam and the notification code in
        // the high word.
        if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == static_cast<int>(kEditTestId))
            codes.push_back(HIWORD(static_cast<LPARAM>(wParam)));
        if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == static_cast<int>(kEditTestId) + 1)
            otherCodes.push_back(HIWORD(static_cast<LPARAM>(wParam)));
        // The base class still gets the message after it is recorded, so its own handling stays in
        // place.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Members are destroyed in reverse order, so both fields go before their parent.
struct EditRig {
    EditParent parent;
    CEdit edit;
    CWnd other;

    explicit EditRig(DWORD style = 0)
    {
        // Qt needs its application object before the Create calls below can make widgets.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        edit.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 210, 40), &parent, kEditTestId);
        other.CreateEx(0, L"Edit", nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 60, 210, 90), &parent, kEditTestId + 1);
        // Qt gives a widget keyboard focus while its window is active, and activation may arrive
        // later through the event loop, hence the wait before SetFocus.
        QApplication::setActiveWindow(parent.widget());
        runQtUntil([&] { return parent.widget()->isActiveWindow(); });
        // The tests start with the focus on the other field.
        other.SetFocus();
        runQtUntil([&] { return other.widget()->hasFocus(); });
        // Creation and the focus changes may have left codes behind, and tests count from an empty
        // list. otherCodes is not cleared here, so a test that reads it does so itself.
        parent.codes.clear();
    }
    std::pair<int, int> selection()
    {
        // EM_GETSEL packs the start into the low word and the end into the high word, so both must
        // fit in 16 bits, as they do for these short texts.
        const LRESULT answer = edit.SendMessage(EM_GETSEL);
        return {LOWORD(answer), HIWORD(answer)};
    }
};

TEST(EditControl, TypedAndSetTextsNotifyUpdateThenChange)
{
    // Single-line and multi-line edits must notify alike, so the same steps run on a fresh rig for
    // both.
    for (const DWORD style : {DWORD(0), ES_MULTILINE}) {
        EditRig rig(style);
        rig.edit.SetWindowText(L"ab");
        EXPECT_EQ(rig.parent.codes, (std::vector<int>{EN_UPDATE, EN_CHANGE})) << style;
        rig.parent.codes.clear();
        rig.edit.SetFocus();
        EXPECT_EQ(rig.parent.codes, (std::vector<int>{EN_SETFOCUS})) << style;
        rig.parent.codes.clear();
        // Puts the caret behind "ab" so that the typed letter is appended; one key must give
        // exactly one pair of codes.
        rig.edit.SetSel(2, 2);
        QTest::keyClicks(rig.edit.widget(), "c");
        EXPECT_EQ(rig.edit.GetWindowText(), L"abc") << style;
        EXPECT_EQ(rig.parent.codes, (std::vector<int>{EN_UPDATE, EN_CHANGE})) << style;
        rig.parent.codes.clear();
        rig.other.SetFocus();
        EXPECT_EQ(rig.parent.codes, (std::vector<int>{EN_KILLFOCUS})) << style;
    }
}

TEST(EditControl, AnEditTakenOverByTheClassNotifiesItsChangesToo)
{
    EditRig rig;
    rig.parent.otherCodes.clear();
    // A plain edit of the layer tells no changes.
    rig.other.SetWindowText(L"plain");
    EXPECT_TRUE(rig.parent.otherCodes.empty());
    {
        CEdit taken;
        // taken attaches to the window that rig.other created, so changes made through it are
        // reported under the second field's id.
        ASSERT_TRUE(taken.SubclassWindow(rig.other.GetSafeHwnd()));
        taken.SetWindowText(L"typed");
        EXPECT_EQ(rig.parent.otherCodes, (std::vector<int>{EN_UPDATE, EN_CHANGE}));
        // Detaches before taken goes out of scope, so the window outlives it and rig.other can go
        // on using it.
        taken.UnsubclassWindow();
    }
    // Given back, the window's changes reach nobody's freed object.
    rig.parent.otherCodes.clear();
    rig.other.SetWindowText(L"given back");
    EXPECT_TRUE(rig.parent.otherCodes.empty());
    EXPECT_EQ(rig.other.GetWindowText(), L"given back");
}

TEST(EditControl, ANumbersOnlyEditTakesTypedDigitsAlone)
{
    EditRig rig(ES_NUMBER);
    rig.edit.SetFocus();
    // The letter, the minus sign and the space are dropped while the digits around them pass.
    QTest::keyClicks(rig.edit.widget(), "4a-2 ");
    EXPECT_EQ(rig.edit.GetWindowText(), L"42");
    rig.edit.SetWindowText(L"x7");
    EXPECT_EQ(rig.edit.GetWindowText(), L"x7") << "a text set by the program is taken as it stands";
}

TEST(EditControl, AnUpperCaseEditCapitalisesWhatIsTypedFromTheStyleOn)
{
    EditRig rig(0);
    rig.edit.SetFocus();
    QTest::keyClicks(rig.edit.widget(), "ab");
    // ModifyStyle takes the styles to remove first, then those to add. The "ab" typed earlier
    // stays in small letters.
    rig.edit.ModifyStyle(0, ES_UPPERCASE);
    QTest::keyClicks(rig.edit.widget(), "c-d");
    EXPECT_EQ(rig.edit.GetWindowText(), L"abC-D");
    QTest::keyClick(rig.edit.widget(), Qt::Key_Home);
    QTest::keyClicks(rig.edit.widget(), "a");
    EXPECT_EQ(rig.edit.GetWindowText(), L"AabC-D") << "only the typed letter, where it was typed";
    QTest::keyClick(rig.edit.widget(), Qt::Key_End);
    rig.edit.ModifyStyle(ES_UPPERCASE, 0);
    QTest::keyClicks(rig.edit.widget(), "e");
    EXPECT_EQ(rig.edit.GetWindowText(), L"AabC-De");
}

TEST(EditControl, SelectionMessagesFollowTheirMinusOneRules)
{
    EditRig rig;
    rig.edit.SetWindowText(L"kidney");
    EXPECT_EQ(rig.edit.SendMessage(EM_LINELENGTH), 6);
    struct Case {
        int start;
        int end;
        std::pair<int, int> expected;
    };
    // The cases share one edit and run in order: the -1 start answers {4, 4} because the case
    // before it left the caret at 4.
    const Case cases[] = {
        {1, 3, {1, 3}},   // a plain range
        {0, -1, {0, 6}},  // -1 selects to the end
        {2, 40, {2, 6}},  // an end beyond the text stops at it
        {4, 4, {4, 4}},   // an empty selection puts the caret there
        {-1, 0, {4, 4}},  // -1 removes the selection, the caret stays
        {5, 1, {1, 5}},   // a reversed range answers its ends in order
    };
    for (const Case& c : cases) {
        rig.edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(rig.selection(), c.expected) << c.start << ", " << c.end;
    }
}

TEST(EditControl, TheLimitStopsTypingAndZeroLiftsIt)
{
    EditRig rig;
    rig.edit.SendMessage(EM_LIMITTEXT, 3);
    rig.edit.SetFocus();
    // Keys from the fourth on are refused, which leaves the caret behind "abc"; once the limit is
    // lifted, typing continues from there.
    QTest::keyClicks(rig.edit.widget(), "abcdef");
    EXPECT_EQ(rig.edit.GetWindowText(), L"abc");
    rig.edit.SendMessage(EM_LIMITTEXT, 0);
    QTest::keyClicks(rig.edit.widget(), "def");
    EXPECT_EQ(rig.edit.GetWindowText(), L"abcdef");
}

TEST(EditControl, SeveralLinesSelectLikeOne)
{
    EditRig rig(ES_MULTILINE);
    rig.edit.SetWindowText(L"one\ntwo");
    rig.edit.SetSel(2, -1);
    // The line break counts as one position: 3 + 1 + 3 makes 7 the end of the text.
    EXPECT_EQ(rig.selection(), (std::pair<int, int>{2, 7}));
    rig.edit.SetSel(1, 99);
    EXPECT_EQ(rig.selection(), (std::pair<int, int>{1, 7}));
}

} // namespace

TEST(EditControl, ClipboardMessagesAndReplacingTheSelection)
{
    for (const DWORD style : {DWORD{0}, DWORD{ES_MULTILINE}}) {
        SCOPED_TRACE(style);
        EditRig rig(style);
        // The clipboard outlives the rig, so the second pass would otherwise start with what the
        // first one left there.
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        rig.edit.SetWindowText(L"hello world");

        // With nothing selected, cut and clear leave text and clipboard alone.
        rig.edit.SetSel(3, 3);
        rig.edit.SendMessage(WM_CUT);
        rig.edit.SendMessage(WM_CLEAR);
        EXPECT_EQ(rig.edit.GetWindowText(), L"hello world");
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));

        rig.edit.SetSel(0, 5);
        rig.edit.SendMessage(WM_COPY);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
        rig.edit.SetSel(5, 11);
        // Cuts " world" with its leading space, which the paste at position 0 then puts in front
        // of "hello".
        rig.edit.SendMessage(WM_CUT);
        EXPECT_EQ(rig.edit.GetWindowText(), L"hello");
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" world"));
        rig.edit.SetSel(0, 0);
        rig.edit.SendMessage(WM_PASTE);
        EXPECT_EQ(rig.edit.GetWindowText(), L" worldhello");
        rig.edit.SetSel(0, 1);
        rig.edit.SendMessage(WM_CLEAR);
        EXPECT_EQ(rig.edit.GetWindowText(), L"worldhello");

        rig.edit.SetSel(5, 10);
        // The 1 in wParam makes the replacement undoable, which EM_UNDO below relies on. Replacing
        // positions 5 to 10 with three characters leaves the caret at 5 + 3 = 8.
        rig.edit.SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(L"/12"));
        EXPECT_EQ(rig.edit.GetWindowText(), L"world/12");
        EXPECT_EQ(rig.selection(), std::make_pair(8, 8));
        rig.edit.SendMessage(EM_UNDO);
        EXPECT_EQ(rig.edit.GetWindowText(), L"worldhello");
    }
}
