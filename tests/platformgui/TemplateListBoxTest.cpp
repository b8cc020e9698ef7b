/*
 * Exercises list boxes built from a dialog template, through LB_ messages and synthetic clicks and
 * keys. The dialog registers its template in its constructor and the fixture then creates and
 * shows it, so each test starts with the same empty lists. Helpers on the dialog turn message
 * results into vectors, click points and images. Its command handler logs the notices that the
 * lists send, for comparison with the input given.
 */
#include "QtTestApp.h"

#include "platform/gui/CDialog.h"
#include "platform/gui/CListBox.h"
#include "platform/gui/SysColor.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT kListTemplate = 4790;
constexpr int kSortedId = 1301;
constexpr int kTogglingId = 1302;
constexpr int kQuietId = 1303;
constexpr int kHiddenId = 1304;

// A dialog holding a sorted list of several selections that tells of its
// changes, one whose clicks toggle, and a single-selection list that keeps
// them to itself; it notes the notices it hears.
class ListDialog : public CDialog {
public:
    // The base class gets only the template's number. The template itself is registered in the
    // body, which is early enough because it is not needed until Create.
    ListDialog() : CDialog(kListTemplate, nullptr)
    {
        DialogTemplate dialog;
        dialog.cx = 240;
        dialog.cy = 120;
        dialog.items = {
            {L"ListBox", L"", kSortedId, 5, 5, 70, 100,
             WS_VISIBLE | WS_BORDER | LBS_SORT | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_HASSTRINGS},
            {L"ListBox", L"", kTogglingId, 85, 5, 70, 100, WS_VISIBLE | LBS_NOTIFY | LBS_MULTIPLESEL},
            {L"ListBox", L"", kQuietId, 165, 5, 70, 100, WS_VISIBLE},
            {L"Static", L"hidden", kHiddenId, 5, 108, 70, 8, 0},
        };
        platform::gui::registerDialogTemplate(nullptr, kListTemplate, dialog);
    }
    std::vector<std::pair<int, int>> notices;

    // Dereferences the lookup directly, so the dialog must have been created and the id must be
    // one from its template.
    CWnd& list(int id) { return *GetDlgItem(id); }
    void add(int id, const std::vector<const wchar_t*>& texts)
    {
        for (const wchar_t* text : texts)
            list(id).SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    std::vector<std::wstring> texts(int id)
    {
        std::vector<std::wstring> all;
        const int count = static_cast<int>(list(id).SendMessage(LB_GETCOUNT));
        for (int index = 0; index < count; ++index) {
            // Sized to the text without its terminator. LB_GETTEXT also writes a null, which lands
            // on the one that std::wstring keeps after its last character.
            std::wstring text(static_cast<size_t>(list(id).SendMessage(LB_GETTEXTLEN, index)), L'\0');
            list(id).SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
            all.push_back(text);
        }
        return all;
    }
    std::vector<int> selected(int id)
    {
        // Room for 16 rows, more than any test here adds; a longer selection would be cut off.
        std::vector<int> rows(16);
        const LRESULT count = list(id).SendMessage(LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
        // A single-selection list answers LB_ERR, which is negative. It becomes an empty result
        // here instead of being cast to a huge size.
        rows.resize(count < 0 ? 0 : static_cast<size_t>(count));
        return rows;
    }
    void click(int id, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        CRect r;
        // The list itself says where the row lies, so the click needs no knowledge of fonts or row
        // heights. The row must be in view for the click to hit it.
        list(id).SendMessage(LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        QTest::mouseClick(list(id).widget(), Qt::LeftButton, modifiers, QPoint(r.left + 10, (r.top + r.bottom) / 2));
    }
    QImage shot(int id)
    {
        CWnd& window = list(id);
        window.Invalidate();
        window.widget()->grab();
        std::lock_guard lock(window.bufferMutex());
        // A deep copy taken under the lock, so the caller can read it after the lock is gone and
        // the window paints again.
        return window.backBuffer().copy();
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of a command is the control's id and the high word its notification code.
        // The pair is logged before the base class acts on it.
        notices.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

// The two formats keep red and blue in opposite places, so the value is rebuilt by component:
// RGB(1, 2, 3) is 0x030201 and becomes 0xFF010203.
QRgb rgbOf(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

class TemplateListBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        // A fatal failure in SetUp keeps the test body from running, so no test looks up lists in
        // a dialog that was not created.
        ASSERT_TRUE(dialog.Create(kListTemplate));
        dialog.ShowWindow(SW_SHOW);
    }
    ListDialog dialog;
};

} // namespace

TEST_F(TemplateListBox, ATemplateListAnswersItsMessagesAndSortsByTextIgnoringCase)
{
    ASSERT_NE(nullptr, dynamic_cast<CListBox*>(&dialog.list(kSortedId)));
    EXPECT_TRUE(dialog.list(kSortedId).IsWindowVisible());
    EXPECT_FALSE(dialog.list(kHiddenId).IsWindowVisible()) << "an item without WS_VISIBLE stays hidden";
    dialog.add(kSortedId, {L"dr b", L"Dr A", L"dr a", L"Carol"});
    EXPECT_EQ((std::vector<std::wstring>{L"Carol", L"Dr A", L"dr a", L"dr b"}), dialog.texts(kSortedId))
        << "an equal text goes after the earlier one";
    dialog.add(kQuietId, {L"b", L"a"});
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"a"}), dialog.texts(kQuietId)) << "unsorted lists append";

    // The search starts after the row given and wraps round to it.
    CWnd& sorted = dialog.list(kSortedId);
    const auto exact = [&](int start, const wchar_t* text) {
        return sorted.SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text));
    };
    // The rows are Carol, Dr A, dr a, dr b. From 1 the search begins at row 2 and hits at once;
    // from 2 it tries 3 and 0 before finding 1; -1 begins at the top. The exact search refuses the
    // bare "dr", which the prefix search below accepts.
    EXPECT_EQ(2, exact(1, L"DR A"));
    EXPECT_EQ(1, exact(2, L"dr a"));
    EXPECT_EQ(1, exact(-1, L"dr a"));
    EXPECT_EQ(LB_ERR, exact(-1, L"dr"));
    EXPECT_EQ(3, sorted.SendMessage(LB_FINDSTRING, 2, reinterpret_cast<LPARAM>(L"DR")));
}

TEST_F(TemplateListBox, ClicksSelectSeveralRowsAndTellTheDialogWhenTheListSaysSo)
{
    dialog.add(kSortedId, {L"a", L"b", L"c", L"d"});
    dialog.add(kTogglingId, {L"a", L"b", L"c"});
    dialog.add(kQuietId, {L"a", L"b"});

    dialog.click(kSortedId, 1);
    dialog.click(kSortedId, 3, Qt::ControlModifier);
    EXPECT_EQ((std::vector<int>{1, 3}), dialog.selected(kSortedId));
    // The control-click on row 3 set the anchor, so the shift-click selects 2 to 3 and drops row
    // 1.
    dialog.click(kSortedId, 2, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int>{2, 3}), dialog.selected(kSortedId)) << "from the row last clicked";
    dialog.click(kSortedId, 0);
    EXPECT_EQ((std::vector<int>{0}), dialog.selected(kSortedId));
    // LB_SETCURSEL is meant for single-selection lists, so this one must refuse it.
    EXPECT_EQ(LB_ERR, dialog.list(kSortedId).SendMessage(LB_SETCURSEL, 1));

    dialog.click(kTogglingId, 0);
    dialog.click(kTogglingId, 2);
    // The second click on row 0 takes it out again, leaving row 2 alone.
    dialog.click(kTogglingId, 0);
    EXPECT_EQ((std::vector<int>{2}), dialog.selected(kTogglingId));
    // Index -1 addresses all the rows at once, hence the count of 3 that follows.
    EXPECT_EQ(0, dialog.list(kTogglingId).SendMessage(LB_SETSEL, true, -1));
    EXPECT_EQ(3, dialog.list(kTogglingId).SendMessage(LB_GETSELCOUNT));

    dialog.click(kQuietId, 1);
    EXPECT_EQ(1, dialog.list(kQuietId).SendMessage(LB_GETCURSEL));
    EXPECT_EQ(LB_ERR, dialog.list(kQuietId).SendMessage(LB_GETSELCOUNT));
    QTest::keyClick(dialog.list(kQuietId).widget(), Qt::Key_Up);
    EXPECT_EQ(0, dialog.list(kQuietId).SendMessage(LB_GETCURSEL));

    // The last click left the list at row 0, so Down arrives at row 1.
    QTest::keyClick(dialog.list(kSortedId).widget(), Qt::Key_Down);
    EXPECT_EQ((std::vector<int>{1}), dialog.selected(kSortedId)) << "a key selects the row it reaches alone";
    const std::pair<int, int> sortedChange{kSortedId, LBN_SELCHANGE};
    const std::pair<int, int> togglingChange{kTogglingId, LBN_SELCHANGE};
    // Four clicks on the sorted list, three on the toggling one, then the Down key. The LB_SETSEL
    // that changed every row adds nothing.
    EXPECT_EQ((std::vector<std::pair<int, int>>{sortedChange, sortedChange, sortedChange, sortedChange, togglingChange,
                                                togglingChange, togglingChange, sortedChange}),
              dialog.notices)
        << "clicks and keys tell; messages and the list without LBS_NOTIFY do not";
}

TEST_F(TemplateListBox, AListOfTextsDrawsThemWithTheSelectedRowsHighlighted)
{
    // The toggling list is used because LB_SETSEL needs a list of several selections.
    dialog.add(kTogglingId, {L"WWWWWWWW", L"WWWWWWWW", L"WWWWWWWW"});
    dialog.list(kTogglingId).SendMessage(LB_SETSEL, true, 1);
    CRect first, second;
    dialog.list(kTogglingId).SendMessage(LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    dialog.list(kTogglingId).SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // Sampled just inside the right edge, since the colour checks need row background and not a
    // stroke of a letter.
    const int right = second.right - 2;
    const QImage shot = dialog.shot(kTogglingId);
    EXPECT_EQ(rgbOf(GetSysColor(COLOR_HIGHLIGHT)), shot.pixel(right, (second.top + second.bottom) / 2));
    EXPECT_EQ(rgbOf(GetSysColor(COLOR_WINDOW)), shot.pixel(right, (first.top + first.bottom) / 2));
    int ink = 0;
    // Counts the dark pixels in the first 40 columns of the unselected row; each comparison adds 0
    // or 1.
    for (int x = first.left; x < first.left + 40; ++x)
        for (int y = first.top; y < first.bottom; ++y)
            ink += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20) << "the row's text";
}
