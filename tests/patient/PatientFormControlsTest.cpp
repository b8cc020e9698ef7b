/*
 * Simulated clicks, keystrokes and direct calls drive a categorised list box, an auto-completing
 * combo and a masked edit, and the checks compare what the controls display and return. Each rig
 * struct starts the Qt application, creates a visible parent window and places its control inside
 * it, so the tests share no window. Mouse and key events go to the underlying Qt widget, while
 * results are mostly read back through the control's own methods. Steps inside a test build on
 * each other: selection, focus and expansion left by one line are the starting point of the next.
 */
#include "platformgui/QtTestApp.h"

#include "Patient/CACComboBox.h"
#include "Patient/CCatListBox.h"
#include "Patient/CmEdit.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A QWidget needs a running QApplication, so qtTestApp() comes before the windows are created. The
// box is declared after its parent and is therefore destroyed first. Passing 0 as the style drops
// LBS_SORT, and items then keep the order in which they were added.
struct CatRig {
    CWnd parent;
    CCatListBox box;
    explicit CatRig(DWORD style = LBS_SORT)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0);
        box.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | style, CRect(0, 0, 250, 280),
                   &parent, 4);
    }
};

TEST(CategoryListTest, SortedCategoriesIgnoreCaseAndUnknownCategoriesStartCollapsed)
{
    CatRig rig;
    for (const wchar_t* name : {L"b", L"A", L"c"})
        EXPECT_EQ(rig.box.AddCategory(name), S_OK);
    EXPECT_EQ(rig.box.GetCategoryIndex(L"A"), 0);
    EXPECT_EQ(rig.box.GetCategoryIndex(L"b"), 1);
    EXPECT_EQ(rig.box.GetCategoryIndex(L"c"), 2);
    // Adding to a category that does not exist creates it, and the answer 0 is the item's position
    // within that category, not its line. The new category is collapsed, so the item takes no
    // line: three old headers and one new one make four.
    EXPECT_EQ(rig.box.AddItem(L"new", L"item", 0), 0);
    EXPECT_FALSE(rig.box.IsExpanded(L"new"));
    EXPECT_EQ(rig.box.GetCount(), 4) << "the header only";
    // A header line holds no item, which is answered with -1.
    EXPECT_EQ(rig.box.GetItemPosition(rig.box.GetCategoryIndex(L"new")), -1);
}

TEST(CategoryListTest, ExpandingMovesTheLaterHeadersAndCollapsingMovesThemBack)
{
    CatRig rig;
    for (const wchar_t* text : {L"one", L"two", L"three"})
        rig.box.AddItem(L"A", text, 0);
    rig.box.AddCategory(L"B");
    EXPECT_EQ(rig.box.GetCategoryIndex(L"B"), 1);
    rig.box.Expand(L"A", true);
    EXPECT_EQ(rig.box.GetCategoryIndex(L"B"), 4);
    EXPECT_EQ(rig.box.GetText(1), L"one") << "sorted, ignoring case";
    EXPECT_EQ(rig.box.GetItemPosition(3), 2);
    rig.box.Expand(L"A", false);
    EXPECT_EQ(rig.box.GetCategoryIndex(L"B"), 1);
    EXPECT_EQ(rig.box.GetCount(), 2);
}

TEST(CategoryListTest, ClicksToggleBoxesButLeaveOtherCheckValues)
{
    // Without sorting, "plain" stays at position 0 and "odd" at 1. LBS_SORT would swap them, and
    // the lines clicked below would belong to the other item.
    CatRig rig(0);
    rig.box.SetCheckBoxes(true);
    rig.box.AddItem(L"A", L"plain", 0);
    rig.box.AddItem(L"A", L"odd", 2);
    rig.box.Expand(L"A", true);
    // Asks the list for the line's rectangle and clicks the middle of the box that BoxOf places in
    // it, so the test follows the control's own layout. It serves headers and items alike.
    const auto clickBox = [&](int line) {
        CRect r;
        rig.box.SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&r));
        const CPoint at = CCatListBox::BoxOf(r).CenterPoint();
        QTest::mouseClick(rig.box.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
    };
    clickBox(1);
    EXPECT_EQ(rig.box.GetItemCheck(L"A", 0), 1);
    clickBox(2);
    EXPECT_EQ(rig.box.GetItemCheck(L"A", 1), 2);
    clickBox(0);
    EXPECT_FALSE(rig.box.IsExpanded(L"A"));
    QTest::mouseDClick(rig.box.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 5));
    EXPECT_TRUE(rig.box.IsExpanded(L"A")) << "a double click anywhere on the header";
    rig.box.SetFocus();
    rig.box.SetCurSel(1);
    QTest::keyClick(rig.box.widget(), Qt::Key_Space);
    EXPECT_EQ(rig.box.GetItemCheck(L"A", 0), 0) << "Space toggles the check back";
}

TEST(CategoryListTest, BadArgumentsAnswerTheirCodeAndChangeNothing)
{
    CatRig rig;
    // Equal texts are kept as two separate items, which the count of 2 and the two FindItem
    // results further down depend on.
    rig.box.AddItem(L"A", L"x", 0);
    rig.box.AddItem(L"A", L"x", 0);
    EXPECT_EQ(rig.box.AddCategory(nullptr), E_POINTER);
    EXPECT_EQ(rig.box.AddCategory(L""), E_INVALIDARG);
    EXPECT_EQ(rig.box.AddCategory(L"A"), E_INVALIDARG);
    EXPECT_EQ(rig.box.RemoveItem(L"A", 5), E_INVALIDARG);
    EXPECT_EQ(rig.box.RemoveCategory(nullptr), E_POINTER);
    EXPECT_EQ(rig.box.Expand(L"none", true), E_INVALIDARG);
    EXPECT_EQ(rig.box.DeleteLine(9), E_INVALIDARG);
    // An unknown category gives -1 here but a bad position gives E_INVALIDARG, so a caller that
    // tests for -1 alone takes the second for a check value.
    EXPECT_EQ(rig.box.GetItemCheck(L"none", 0), -1);
    EXPECT_EQ(rig.box.GetItemCheck(L"A", 7), E_INVALIDARG);
    EXPECT_EQ(rig.box.GetItemCount(L"A"), 2);
    // The search begins after the given position: from 0 it finds the second x at 1, and only -1
    // lets it find the first one at 0.
    EXPECT_EQ(rig.box.FindItem(L"A", 0, L"x"), 1) << "never the start position itself";
    EXPECT_EQ(rig.box.FindItem(L"A", -1, L"x"), 0);
    EXPECT_EQ(rig.box.FindItem(L"A", 0, nullptr), -1);
    EXPECT_EQ(rig.box.DeleteLine(0), S_OK);
    EXPECT_EQ(rig.box.GetCategoryCount(), 0);
}

struct ComboRig {
    CWnd parent;
    CACComboBox combo;
    CWnd other;
    explicit ComboRig(std::vector<std::wstring> items)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 150), &parent, 6);
        for (const std::wstring& item : items)
            combo.AddString(item.c_str());
        // Focus is effective only in the active window, and the typing tests rely on it.
        parent.widget()->activateWindow();
    }
    // Relies on CBS_DROPDOWN giving an editable combo box, because a QComboBox that is not
    // editable has no line edit.
    QLineEdit* edit() { return qobject_cast<QComboBox*>(combo.widget())->lineEdit(); }
};

// Fetches up to count strings and copies them. The strings returned by IEnumString::Next belong to
// the caller, so each is released with CoTaskMemFree after copying. The buffer has at least one
// slot because a count of 0 still fetches one string from this enumerator.
std::vector<std::wstring> nextTexts(IEnumString* texts, unsigned long count, HRESULT* result)
{
    std::vector<wchar_t*> raw(std::max(count, 1ul), nullptr);
    // A start value other than 0 shows that Next itself writes the number, also when it fetches
    // nothing.
    unsigned long fetched = 99;
    *result = texts->Next(count, raw.data(), &fetched);
    std::vector<std::wstring> out;
    for (unsigned long i = 0; i < fetched; ++i) {
        out.emplace_back(raw[i]);
        CoTaskMemFree(raw[i]);
    }
    return out;
}

TEST(AutoCompleteComboTest, TheEnumeratorWalksTheListLive)
{
    ComboRig rig({L"Smith", L"Smythe", L"Jones"});
    IEnumString* texts = rig.combo.GetEnumerator();
    ASSERT_NE(texts, nullptr);
    HRESULT result = 0;
    EXPECT_EQ(nextTexts(texts, 0, &result), (std::vector<std::wstring>{L"Smith"}));
    EXPECT_EQ(result, S_OK);
    // One item has been read and only two remain, so skipping ten stops at the last item instead
    // of running off the end. Asking for two then yields Jones alone, and the short result is
    // reported as S_FALSE.
    texts->Skip(10);
    EXPECT_EQ(nextTexts(texts, 2, &result), (std::vector<std::wstring>{L"Jones"}));
    EXPECT_EQ(result, S_FALSE);
    // The enumerator stands at the end of the list, yet finds the added string, because it reads
    // the combo's current items and not a copy taken earlier.
    rig.combo.AddString(L"Later");
    EXPECT_EQ(nextTexts(texts, 1, &result), (std::vector<std::wstring>{L"Later"}));

    IEnumString* copy = nullptr;
    // The clone starts at the first item and does not take over the position of its source.
    ASSERT_EQ(texts->Clone(&copy), S_OK);
    EXPECT_EQ(nextTexts(copy, 1, &result), (std::vector<std::wstring>{L"Smith"}));
    void* asUnknown = nullptr;
    // A successful QueryInterface adds a reference to the one Clone handed out, so two releases
    // are due and they answer 1 and then 0.
    EXPECT_EQ(copy->QueryInterface(IID_IUnknown, &asUnknown), S_OK);
    EXPECT_EQ(copy->Release(), 1u);
    EXPECT_EQ(copy->Release(), 0u) << "the last release deletes it";
    EXPECT_EQ(texts->QueryInterface(IID_IEnumString, nullptr), E_POINTER);

    ComboRig empty({});
    EXPECT_EQ(nextTexts(empty.combo.GetEnumerator(), 1, &result), std::vector<std::wstring>{});
    EXPECT_EQ(result, S_FALSE);
}

TEST(AutoCompleteComboTest, TypingOffersTheMatchesAndAppendsTheFirst)
{
    ComboRig rig({L"Smith", L"Smythe", L"Jones"});
    rig.edit()->setFocus();
    QTest::keyClicks(rig.edit(), "Sm");
    EXPECT_EQ(rig.edit()->text(), QStringLiteral("Smith"));
    // The appended part is selected, so the next typed letter would replace it: "Sm" was typed and
    // "ith" was supplied.
    EXPECT_EQ(rig.edit()->selectedText(), QStringLiteral("ith"));
    EXPECT_EQ(rig.combo.GetOfferedTexts(), (std::vector<std::wstring>{L"Smith", L"Smythe"}));
    QTest::keyClick(rig.edit(), Qt::Key_Escape);
    EXPECT_TRUE(rig.combo.GetOfferedTexts().empty());
    rig.combo.AddString(L"Smart");
    // Puts the bare prefix back so that Down has three matches to offer. They appear in the order
    // of the combo's items, which is why Smart comes last.
    rig.edit()->setText(QStringLiteral("Sm"));
    QTest::keyClick(rig.edit(), Qt::Key_Down);
    EXPECT_EQ(rig.combo.GetOfferedTexts(), (std::vector<std::wstring>{L"Smith", L"Smythe", L"Smart"}))
        << "Down opens the list, with the item added since";
    // The list is already open, so this Down picks its first entry, and Return puts that entry
    // into the edit.
    QTest::keyClick(rig.edit(), Qt::Key_Down);
    QTest::keyClick(rig.edit(), Qt::Key_Return);
    EXPECT_EQ(rig.edit()->text(), QStringLiteral("Smith"));
}

TEST(AutoCompleteComboTest, FocusGivesTheSavedSelectionBackOrTheClickedCharacter)
{
    ComboRig rig({L"Smith"});
    QApplication::setActiveWindow(rig.parent.widget());
    rig.edit()->setText(QStringLiteral("Johnson"));
    rig.edit()->setFocus();
    // setSelection takes a start and a length, so (1, 3) covers "ohn", characters 1 up to 4. The
    // saved value packs the start into the low word and the end into the high word, hence
    // MAKELPARAM(1, 4).
    rig.edit()->setSelection(1, 3);
    QTest::keyRelease(rig.edit(), Qt::Key_Shift);
    EXPECT_EQ(rig.combo.GetSavedSelection(), static_cast<std::uint32_t>(MAKELPARAM(1, 4)));
    // Parks the pointer outside the combo, which ends at x 200 and y 150 at most, so that the
    // coming focus change cannot be taken for a click on the edit.
    QCursor::setPos(rig.parent.widget()->mapToGlobal(QPoint(290, 190)));
    rig.parent.widget()->setFocus();
    rig.edit()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.edit()->selectedText(), QStringLiteral("ohn")) << "the keyboard restores the selection";

    rig.parent.widget()->setFocus();
    // Two pixels past the width of "Joh" is a point near the fourth character. The final check
    // asks the edit which position lies there, so it does not depend on the font.
    const QPoint third(rig.edit()->fontMetrics().horizontalAdvance("Joh") + 2, rig.edit()->height() / 2);
    QCursor::setPos(rig.edit()->mapToGlobal(third));
    QTest::mouseClick(rig.edit(), Qt::LeftButton, Qt::NoModifier, third);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.edit()->hasSelectedText());
    EXPECT_EQ(rig.edit()->cursorPosition(), rig.edit()->cursorPositionAt(third)) << "the clicked character";
}

// The mask has five positions: two digits, the literal w, a digit from 0 to 6 and the literal d.
// Its input groups are therefore 0 to 2 and 3 to 4, the pairs that selection() returns in the
// tests. An empty input position shows the prompt character, here *.
struct MaskRig {
    CWnd parent;
    CmEdit edit;
    MaskRig()
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 80), nullptr, 0);
        edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 40), &parent, 7);
        edit.SetMask(CString(L"[0-9][0-9]w[0-6]d"));
        edit.SetPromptChar(L'*');
        QApplication::setActiveWindow(parent.widget());
        edit.SetFocus();
    }
    std::wstring shown() const { return edit.GetWindowText(); }
    std::pair<int, int> selection() const
    {
        int start = 0;
        int end = 0;
        edit.GetSel(start, end);
        return {start, end};
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(edit.widget(), k, mods); }
};

TEST(MaskedEditTest, MasksParseIntoPositions)
{
    struct Case {
        const wchar_t* mask;
        std::vector<std::wstring> allowed; // empty: a literal
    };
    // Outside brackets a backslash makes the next character a literal, and a lone ] is one too.
    // Inside brackets A-Z is a range, \] stands for the bracket and a trailing - for itself. An
    // unclosed group as in a[xy still counts, here accepting x and y.
    const std::vector<Case> cases = {
        {L"[0-9][0-9]w[0-6]d", {L"0123456789", L"0123456789", L"", L"0123456", L""}},
        {L"\\[[A-Z]]", {L"", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", L""}},
        {L"[]", {L""}},
        {L"a[xy", {L"", L"xy"}},
        {L"[\\]-]", {L"]-"}},
    };
    for (const Case& c : cases) {
        const std::vector<CmEditChar> positions = CmEdit::ParseMask(CString(c.mask));
        // Has to be an assertion that stops the test, since the loop below indexes both vectors
        // with the same i.
        ASSERT_EQ(positions.size(), c.allowed.size()) << c.mask;
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i].allowed.str(), c.allowed[i]) << c.mask << " at " << i;
    }
    // The allowed set is empty for a literal and for [] alike, so only the input flag tells them
    // apart.
    EXPECT_TRUE(CmEdit::ParseMask(CString(L"[]"))[0].input) << "an input position that accepts nothing";
    EXPECT_FALSE(CmEdit::ParseMask(CString(L"\\[[A-Z]]"))[0].input);
}

TEST(MaskedEditTest, TypingFillsTheGroupsAndRefusesWhatAPositionDoesNotTake)
{
    MaskRig rig;
    QTest::keyClicks(rig.edit.widget(), "12");
    // The argument is a character position inside the group, not the number of the group. The 7
    // typed next is outside 0 to 6, so the prompt stays.
    rig.edit.SelectGroup(3);
    QTest::keyClicks(rig.edit.widget(), "7");
    EXPECT_EQ(rig.shown(), L"12w*d");
    QTest::keyClicks(rig.edit.widget(), "3");
    EXPECT_EQ(rig.shown(), L"12w3d");
    // Without prompts GetText leaves the literals out: 12w3d gives 123.
    EXPECT_EQ(rig.edit.GetText().str(), L"123");
    rig.edit.SetTextWithPrompts(true);
    EXPECT_EQ(rig.edit.GetText().str(), L"12w3d");
    rig.edit.SetTextWithPrompts(false);
    // The caret stands behind the literal d. Backspace steps over it and clears the input at
    // position 3, while the literal stays.
    rig.edit.SetSel(5, 5);
    rig.key(Qt::Key_Backspace);
    EXPECT_EQ(rig.shown(), L"12w*d");
    rig.edit.SetText(CString(L"12w3d"));
    EXPECT_EQ(rig.shown(), L"12w3d");
    // An empty string is ignored and does not clear the field.
    rig.edit.SetText(CString(L""));
    EXPECT_EQ(rig.shown(), L"12w3d");
    // Only the display of the input positions changes. The stored digits are still returned, so
    // the shown text must not be used as the value.
    rig.edit.SetDisplayChar(L'#');
    EXPECT_EQ(rig.shown(), L"##w#d");
    EXPECT_EQ(rig.edit.GetText().str(), L"123");
}

TEST(MaskedEditTest, KeysMoveBetweenGroupsAndDeleteClears)
{
    MaskRig rig;
    rig.edit.SetText(CString(L"12w3d"));
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::pair<int, int> selection;
    };
    // Each step starts from the selection the previous one left, so the order matters. Page Down
    // on the last group wraps to the first and Page Up on the first wraps to the last. A plain
    // Right ends the selection 3 to 4 with the caret at 4.
    const std::vector<Step> steps = {
        {Qt::Key_End, Qt::NoModifier, {3, 4}},
        {Qt::Key_Home, Qt::NoModifier, {0, 2}},
        {Qt::Key_PageDown, Qt::NoModifier, {3, 4}},
        {Qt::Key_PageDown, Qt::NoModifier, {0, 2}},
        {Qt::Key_PageUp, Qt::NoModifier, {3, 4}},
        {Qt::Key_Left, Qt::ControlModifier, {0, 2}},
        {Qt::Key_Right, Qt::ControlModifier, {3, 4}},
        {Qt::Key_Right, Qt::NoModifier, {4, 4}},
    };
    for (const Step& step : steps) {
        rig.key(step.key, step.mods);
        EXPECT_EQ(rig.selection(), step.selection) << step.key;
    }
    rig.edit.SetSel(0, 0);
    // Delete replaces the character with the prompt and moves nothing up, so the digits behind it
    // keep their positions.
    rig.key(Qt::Key_Delete);
    EXPECT_EQ(rig.shown(), L"*2w3d");
    rig.edit.SetSel(2, 2);
    rig.key(Qt::Key_Delete);
    EXPECT_EQ(rig.shown(), L"*2w3d") << "a literal at the caret";
}

TEST(MaskedEditTest, EnterSelectsTheNextGroupOrMovesOnAndTheRightButtonOpensNoMenu)
{
    MaskRig rig;
    // Created after the masked edit under the same parent, this is the control that should receive
    // the focus when Return leaves the mask.
    CEdit next;
    next.Create(WS_CHILD | WS_VISIBLE, CRect(10, 45, 200, 70), &rig.parent, 8);
    rig.edit.SetText(CString(L"12w3d"));
    rig.edit.SetFocus();
    rig.edit.SelectGroup(3);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.selection(), (std::pair<int, int>{0, 2})) << "past the trailing literal, the first group";
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.selection(), (std::pair<int, int>{3, 4}));
    EXPECT_EQ(rig.edit.widget()->contextMenuPolicy(), Qt::NoContextMenu);

    // This mask ends with an input position and has no trailing literal. Return on its last group
    // moves to the next control, where the earlier mask went back to the first group.
    rig.edit.SetMask(CString(L"[0-9]w[0-9]"));
    rig.edit.SetFocus();
    rig.edit.SelectGroup(2);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(CWnd::GetFocus(), &next) << "the group ends the mask";
}

TEST(MaskedEditTest, ClicksLandOnInputPositionsAndADoubleClickTakesTheGroup)
{
    MaskRig rig;
    rig.edit.SetText(CString(L"12w3d"));
    auto* line = qobject_cast<QLineEdit*>(rig.edit.widget());
    ASSERT_NE(line, nullptr);
    // The point where the caret would stand before the literal w.
    QPoint beforeW;
    // Tries one x after another until the edit reports position 2, so the point is right whatever
    // the font's character widths are.
    for (int x = 0; x < line->width(); ++x)
        if (line->cursorPositionAt(QPoint(x, line->height() / 2)) == 2) {
            beforeW = QPoint(x, line->height() / 2);
            break;
        }
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, beforeW);
    EXPECT_EQ(rig.selection(), (std::pair<int, int>{3, 3})) << "on to the next input position";
    // Four pixels to the left lies on the second digit, so the double click takes the group 0 to 2
    // and not the single character.
    QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(beforeW.x() - 4, beforeW.y()));
    EXPECT_EQ(rig.selection(), (std::pair<int, int>{0, 2}));
}

} // namespace
