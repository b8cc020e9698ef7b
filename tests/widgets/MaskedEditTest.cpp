/*
 * Exercises CQrmEdit through window messages, the clipboard, key events and its painted pixels.
 * The rig puts one edit on a parent window, and its template parameter selects the plain edit or
 * one that rejects digits. Clipboard tests compare text and selection, while the colour tests
 * count pixels or ask the parent for the brush, as a native edit would.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/CDC.h"
#include "widgets/CQrmEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An edit whose valid text has no digits.
class LettersOnlyEdit : public CQrmEdit {
protected:
    // Overrides the hook the edit consults after a paste or a SetWindowText(): "a1b2" gives "ab",
    // and text without digits comes back unchanged.
    CString GetValidText() const override
    {
        std::wstring letters;
        const CString text = GetText();
        for (const wchar_t c : text.str())
            if (c < L'0' || c > L'9')
                letters += c;
        return CString(letters);
    }
};

// The parent is declared before the edit, so the edit is destroyed first.
template <class Edit>
struct MaskedEditRig {
    CWnd parent;
    Edit edit;

    MaskedEditRig()
    {
        // Qt needs its application object before the first widget is made.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 80), nullptr, 0);
        edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 50), &parent, 7);
    }
    std::wstring text() const { return edit.GetWindowText(); }
    std::pair<int, int> selection() const
    {
        int start = 0;
        int end = 0;
        edit.GetSel(start, end);
        return {start, end};
    }
    // Counts the pixels of the edit's picture near the colour.
    int pixelsOf(COLORREF colour)
    {
        // Grabbing paints the widget now, without waiting for the event loop. The tolerance of 40
        // per channel also takes in slightly blended glyph edges.
        const QImage picture = edit.widget()->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - GetRValue(colour)) < 40 && std::abs(c.green() - GetGValue(colour)) < 40 &&
                    std::abs(c.blue() - GetBValue(colour)) < 40)
                    ++count;
            }
        return count;
    }
};

} // namespace

TEST(MaskedEdit, CutAndClearWithoutASelectionDoNothing)
{
    MaskedEditRig<CQrmEdit> rig;
    rig.edit.SetText(L"keep me");
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Equal ends make a caret without a selection. Cutting here must leave the clipboard alone
    // too, not empty it.
    rig.edit.SetSel(3, 3);
    rig.edit.SendMessage(WM_CUT);
    rig.edit.SendMessage(WM_CLEAR);
    EXPECT_EQ(rig.text(), L"keep me");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));

    rig.edit.SetSel(0, 5);
    rig.edit.SendMessage(WM_CUT);
    EXPECT_EQ(rig.text(), L"me");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep "));
    rig.edit.SetSel(0, 1);
    rig.edit.SendMessage(WM_CLEAR);
    EXPECT_EQ(rig.text(), L"e");
}

TEST(MaskedEdit, APasteIsRepairedToTheValidTextAndTheSelectionReturns)
{
    MaskedEditRig<CQrmEdit> plain;
    plain.edit.SetText(L"xy");
    plain.edit.SetSel(1, 1);
    QApplication::clipboard()->setText(QStringLiteral("ab12"));
    plain.edit.SendMessage(WM_PASTE);
    EXPECT_EQ(plain.text(), L"xab12y") << "every text is valid for the plain edit";

    MaskedEditRig<LettersOnlyEdit> letters;
    letters.edit.SetText(L"xy");
    letters.edit.SetSel(1, 2);
    // The paste replaces the "y" and gives "xab12", which is repaired to "xab". The selection is
    // then the one from before the paste, 1 to 2, not a caret behind the new text.
    letters.edit.SendMessage(WM_PASTE);
    EXPECT_EQ(letters.text(), L"xab");
    EXPECT_EQ(letters.selection(), std::make_pair(1, 2));
    // A text set from outside is repaired as well; typing is not judged by
    // the edit itself.
    letters.edit.SetWindowText(L"a1b2");
    EXPECT_EQ(letters.text(), L"ab");
    letters.edit.SetSel(2, 2);
    QTest::keyClicks(letters.edit.widget(), "c3");
    EXPECT_EQ(letters.text(), L"abc3");
}

TEST(MaskedEdit, TextColourZeroMeansTheContextsOwnColour)
{
    MaskedEditRig<CQrmEdit> rig;
    // Wide letters give enough solid pixels to count.
    rig.edit.SetText(L"WWWWWWWW");
    const COLORREF grey = RGB(0xC0, 0x20, 0xC0);
    rig.edit.SetTextColor(grey);
    EXPECT_GT(rig.pixelsOf(grey), 20);
    // 0 is also the value of RGB(0, 0, 0), so black cannot be asked for as a colour of the edit's
    // own.
    rig.edit.SetTextColor(0);
    EXPECT_EQ(rig.pixelsOf(grey), 0);
    EXPECT_GT(rig.pixelsOf(CEdit::DefaultTextColor()), 20);
}

TEST(MaskedEdit, ReadingTheBackgroundMakesTheBrushThatAnswersTheColourQuestion)
{
    MaskedEditRig<CQrmEdit> rig;
    CDC dc;
    // Asks the parent what an edit asks before it paints. The answer is a brush pointer, or 0 for
    // no brush.
    const auto ask = [&] {
        return rig.parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                      reinterpret_cast<LPARAM>(rig.edit.GetSafeHwnd()));
    };
    EXPECT_EQ(ask(), 0) << "a fresh edit keeps the control's own colours";
    // This read has a side effect: it makes the brush, so the question before it has to come
    // first.
    EXPECT_EQ(rig.edit.GetBackgroundColor(), CEdit::DefaultBkColor());
    const auto* brush = reinterpret_cast<const CBrush*>(ask());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->color(), CEdit::DefaultBkColor());

    const COLORREF sky = RGB(40, 160, 240);
    rig.edit.SetBackgroundColor(sky);
    brush = reinterpret_cast<const CBrush*>(ask());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->color(), sky);
    // The answer also sets the background colour in the context that was passed along.
    EXPECT_EQ(dc.GetBkColor(), sky);
    rig.edit.SetText(L"x");
    EXPECT_GT(rig.pixelsOf(sky), 1000) << "the background shows in the brush's colour";
}
