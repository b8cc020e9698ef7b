/*
 * Drives CCustomTreeCtrl and CMultSelectTreeCtrl with Qt mouse and key events and with direct
 * calls, then reads the result back from the tree and from the messages its parent received.
 * TreeRig builds the parent, the tree and a map from item text to handle; most tests start from
 * the same three-level tree. One group follows a drag from press over moves to release, Escape or
 * deletion, and the drop that copies or moves a branch. Others cover search, sorting, check boxes,
 * the drag image, and selection with checks that spread. Recorded key states outlast a rig, so
 * tests that use modifiers clear them at the end.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "widgets/CCustomTreeCtrl.h"
#include "widgets/CMultSelectTreeCtrl.h"
#include "widgets/TreeTexts.h"

#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Also names the control in the dialog test, where SubclassDlgItem finds the tree by it.
constexpr UINT kTreeId = 700;

// The tree's parent: answers WM_TREE_DROP as told and keeps what it got.
class TreeParent : public CWnd {
public:
    // Zero leaves the drop to the tree, which then copies the branch itself; any other answer says
    // that the parent has dealt with it.
    LRESULT dropAnswer = 0;
    std::vector<CCustomTreeCtrl::DropInfo> drops;
    std::vector<std::pair<WPARAM, HTREEITEM>> checkClicks;
    std::vector<UINT> notifications;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_TREE_DROP:
            // Copies the structure, because the pointer in lParam belongs to the sender and need
            // not outlive the message.
            drops.push_back(*reinterpret_cast<const CCustomTreeCtrl::DropInfo*>(lParam));
            return dropAnswer;
        case WM_TREE_CHECKCLICK:
            checkClicks.emplace_back(wParam, reinterpret_cast<HTREEITEM>(lParam));
            return 0;
        case WM_NOTIFY:
            notifications.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// The using-declaration makes Drop callable from the tests, so a drop can be tried without a
// mouse.
class DropTree : public CCustomTreeCtrl {
public:
    using CCustomTreeCtrl::Drop;
};

class SelectTree : public CMultSelectTreeCtrl {
public:
    using CMultSelectTreeCtrl::ClearSelection;
    using CMultSelectTreeCtrl::SelectItems;
};

template <class Tree>
struct TreeRig {
    // A pointer, because members are built before the constructor's body and the pump is to be
    // made after qtTestApp(). Being declared first it is destroyed last, after the tree and its
    // parent.
    std::unique_ptr<GuiMessagePump> pump;
    TreeParent parent;
    Tree tree;
    std::map<std::wstring, HTREEITEM> items;

    explicit TreeRig(DWORD style = TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_LINESATROOT)
    {
        qtTestApp();
        pump = std::make_unique<GuiMessagePump>();
        parent.CreateEx(0, nullptr, L"trees", WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
        // The tree fills the parent's 320 by 240 pixels; the tests that point below the last item
        // or outside the tree count on that size.
        tree.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 320, 240), &parent, kTreeId);
    }

    HTREEITEM add(const std::wstring& text, const std::wstring& under = L"")
    {
        // The parent item must have been added before, since at() throws for an unknown text.
        HTREEITEM item = tree.InsertItem(text.c_str(), under.empty() ? TVI_ROOT : items.at(under), TVI_LAST);
        // Texts have to be unique within a rig, or the later item replaces the earlier one here.
        // The map is not told when the tree copies or deletes an item: after a copy it still names
        // the original, and after a move a handle that is gone.
        items[text] = item;
        return item;
    }

    // Patient: Study 1 (Image 1, Image 2), Study 2 (Image 3); Other.
    void addThreeLevels()
    {
        add(L"Patient");
        add(L"Study 1", L"Patient");
        add(L"Image 1", L"Study 1");
        add(L"Image 2", L"Study 1");
        add(L"Study 2", L"Patient");
        add(L"Image 3", L"Study 2");
        add(L"Other");
        // Walks the rows in display order and opens each one as it goes, so the children just
        // uncovered are the next rows visited. Without this the images would have no row to click
        // on.
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item))
            tree.Expand(item, TVE_EXPAND);
    }

    HTREEITEM operator[](const std::wstring& text) const { return items.at(text); }

    // A QTreeWidget gets its mouse events at its viewport, and item positions are relative to that
    // too. Keys go to the widget itself, as in key().
    QWidget* viewport() const { return static_cast<QTreeWidget*>(tree.widget())->viewport(); }

    QPoint labelOf(HTREEITEM item) const
    {
        CRect text;
        // True asks for the rectangle of the text alone; checkBoxOf passes false for the whole
        // row.
        tree.GetItemRect(item, &text, true);
        return QPoint(text.CenterPoint().x, text.CenterPoint().y);
    }

    QPoint checkBoxOf(HTREEITEM item) const
    {
        CRect row;
        tree.GetItemRect(item, &row, false);
        // Scans the middle of the row from the left until the hit test reports the state icon,
        // then goes two pixels further in, to be clear of its edge.
        for (int x = 0; x < row.right; ++x) {
            UINT where = 0;
            const CPoint at(x, row.CenterPoint().y);
            if (tree.HitTest(at, &where) == item && (where & TVHT_ONITEMSTATEICON))
                return QPoint(at.x + 2, at.y);
        }
        ADD_FAILURE() << "no check box";
        return QPoint();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt names the button that changed apart from those held down. A move changes none, and at
        // a release the button that changed is no longer among the held ones.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }

    void click(HTREEITEM item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = labelOf(item);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
    }

    // Presses on the item, moves far enough to begin a drag, then over the
    // given point.
    void dragFrom(HTREEITEM item, QPoint over)
    {
        const QPoint start = labelOf(item);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The first move stays close to the press and only has to pass the drag distance; the
        // second brings the pointer to its goal. The button is still down on return, so the caller
        // ends the drag with release(), Escape or a deletion.
        mouse(QEvent::MouseMove, start + QPoint(0, 8), Qt::LeftButton);
        mouse(QEvent::MouseMove, over, Qt::LeftButton);
    }

    void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(tree.widget(), key, modifiers);
    }

    // The leading :: reaches the free function; without it the name would find this member again.
    // A null item stands for the top level.
    std::vector<std::wstring> childTexts(HTREEITEM under) { return ::childTexts(tree, under); }

    bool selected(const std::wstring& text) const
    {
        return (tree.GetItemState(items.at(text), TVIS_SELECTED) & TVIS_SELECTED) != 0;
    }
    bool checked(const std::wstring& text) const { return tree.GetCheck(items.at(text)) != 0; }
};

using Texts = std::vector<std::wstring>;

TEST(TreeControlsTest, DropsIntoTheOwnBranchAreIgnoredWithoutAMessage)
{
    TreeRig<DropTree> rig;
    rig.addThreeLevels();
    const UINT count = rig.tree.GetCount();
    // The target comes first and the dragged item second.
    rig.tree.Drop(rig[L"Study 1"], rig[L"Image 1"], CCustomTreeCtrl::kMove); // on its own parent
    rig.tree.Drop(rig[L"Study 1"], rig[L"Study 1"], CCustomTreeCtrl::kMove); // on itself
    rig.tree.Drop(rig[L"Image 2"], rig[L"Patient"], CCustomTreeCtrl::kMove); // into its own subtree
    rig.tree.Drop(rig[L"Study 1"], rig[L"Patient"], CCustomTreeCtrl::kCopy);
    EXPECT_EQ(count, rig.tree.GetCount());
    EXPECT_TRUE(rig.parent.drops.empty());
}

TEST(TreeControlsTest, AParentThatHandlesTheDropKeepsTheTree)
{
    TreeRig<DropTree> rig;
    rig.addThreeLevels();
    // With this answer neither half of a move may happen: no copy under Other, and no deletion
    // under Patient.
    rig.parent.dropAnswer = 1;
    rig.tree.Drop(rig[L"Other"], rig[L"Study 1"], CCustomTreeCtrl::kMove);
    ASSERT_EQ(1u, rig.parent.drops.size());
    EXPECT_EQ(rig[L"Other"], rig.parent.drops[0].hTarget);
    EXPECT_EQ(rig[L"Study 1"], rig.parent.drops[0].hDragged);
    EXPECT_EQ(CCustomTreeCtrl::kMove, rig.parent.drops[0].operation);
    EXPECT_EQ(Texts{}, rig.childTexts(rig[L"Other"]));
    EXPECT_EQ((Texts{L"Study 1", L"Study 2"}), rig.childTexts(rig[L"Patient"]));
}

TEST(TreeControlsTest, TheTreeCopiesTheWholeBranchAndDeletesTheSourceOnAMove)
{
    for (const std::uint32_t operation : {CCustomTreeCtrl::kCopy, CCustomTreeCtrl::kMove}) {
        // A new rig for each operation, as a move takes the branch away from the tree.
        TreeRig<DropTree> rig;
        rig.addThreeLevels();
        // Wider than 32 bits, so a copy that cut the item data short would show.
        rig.tree.SetItemData(rig[L"Study 1"], 0x1234567890ull);
        rig.tree.SetItemData(rig[L"Image 2"], 77);
        rig.tree.SetCheck(rig[L"Image 2"], true);
        rig.tree.SetItemImage(rig[L"Study 1"], 3, 4);
        rig.tree.Drop(rig[L"Other"], rig[L"Study 1"], operation);
        ASSERT_EQ(1u, rig.parent.drops.size());
        // The map still holds the handle of the original, so the copy and its children are reached
        // through the tree.
        HTREEITEM copy = rig.tree.GetChildItem(rig[L"Other"]);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(L"Study 1", rig.tree.GetItemText(copy));
        EXPECT_EQ(0x1234567890ull, rig.tree.GetItemData(copy));
        int image = 0;
        int selectedImage = 0;
        rig.tree.GetItemImage(copy, image, selectedImage);
        EXPECT_EQ(3, image);
        EXPECT_EQ(4, selectedImage);
        EXPECT_EQ((Texts{L"Image 1", L"Image 2"}), rig.childTexts(copy));
        HTREEITEM image2 = rig.tree.GetNextSiblingItem(rig.tree.GetChildItem(copy));
        EXPECT_EQ(77u, rig.tree.GetItemData(image2));
        EXPECT_TRUE(rig.tree.GetCheck(image2));
        // The branch just dropped becomes the selected item.
        EXPECT_EQ(copy, rig.tree.GetSelectedItem());
        const Texts left = operation == CCustomTreeCtrl::kMove ? Texts{L"Study 2"} : Texts{L"Study 1", L"Study 2"};
        EXPECT_EQ(left, rig.childTexts(rig[L"Patient"])) << operation;
    }
}

TEST(TreeControlsTest, DraggingWithTheMouseMovesOrCopiesOntoTheItemReleasedOver)
{
    for (const bool withCtrl : {false, true}) {
        TreeRig<DropTree> rig;
        rig.addThreeLevels();
        rig.dragFrom(rig[L"Study 2"], rig.labelOf(rig[L"Other"]));
        ASSERT_TRUE(rig.tree.IsDragging());
        // While a drag is on, timer 1 of the tree runs at an interval of 25; zero means that there
        // is no such timer.
        EXPECT_EQ(25u, rig.tree.TimerElapse(1));
        EXPECT_EQ(rig[L"Other"], rig.tree.GetDropHilightItem());
        EXPECT_TRUE(CImageList::IsDragShown());
        // Ctrl is given with the release alone, not with the press or the moves, so its state at
        // that moment decides between copy and move.
        rig.release(rig.labelOf(rig[L"Other"]), withCtrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_FALSE(rig.tree.IsDragging());
        EXPECT_EQ(0u, rig.tree.TimerElapse(1));
        EXPECT_FALSE(CImageList::IsDragShown());
        EXPECT_EQ(nullptr, rig.tree.GetDropHilightItem());
        EXPECT_EQ(Texts{L"Study 2"}, rig.childTexts(rig[L"Other"]));
        const Texts left = withCtrl ? Texts{L"Study 1", L"Study 2"} : Texts{L"Study 1"};
        EXPECT_EQ(left, rig.childTexts(rig[L"Patient"]));
        // The recorded input state does not belong to the rig; without this the Ctrl of the last
        // release could still count as held in what runs next.
        platform::gui::recordInputState(false, false, false, false);
    }
}

TEST(TreeControlsTest, TheDragImageIsAWindowAboveTheOthersThatFollowsThePointerBeyondTheTree)
{
    TreeRig<DropTree> rig;
    rig.addThreeLevels();
    rig.dragFrom(rig[L"Study 2"], rig.labelOf(rig[L"Other"]));
    // Below the tree, where a child of the tree would be cut off.
    rig.mouse(QEvent::MouseMove, QPoint(60, 300), Qt::LeftButton);
    const QWidget* image = CImageList::DragImageWindow();
    ASSERT_NE(nullptr, image);
    EXPECT_TRUE(image->isWindow());
    EXPECT_TRUE(image->isVisible());
    EXPECT_TRUE(image->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(image->windowFlags() & Qt::WindowTransparentForInput) << "the pointer still reaches the tree";
    // The drag position is relative to the tree, whereas a top-level window's geometry is in
    // screen coordinates, so it is mapped before the two are compared.
    const POINT at = CImageList::DragPosition();
    EXPECT_EQ(rig.tree.widget()->mapToGlobal(QPoint(at.x, at.y)), image->geometry().topLeft());
    const QRect tree(rig.tree.widget()->mapToGlobal(QPoint(0, 0)), rig.tree.widget()->size());
    EXPECT_FALSE(tree.contains(image->geometry().topLeft()));
    rig.release(QPoint(60, 300));
    EXPECT_EQ(nullptr, CImageList::DragImageWindow());
    platform::gui::recordInputState(false, false, false, false);
}

TEST(TreeControlsTest, ReleasingOverTheDraggedItemOrNoItemOrEscapeDropsNothing)
{
    TreeRig<DropTree> rig;
    rig.addThreeLevels();
    const UINT count = rig.tree.GetCount();
    // Over the dragged item itself.
    rig.dragFrom(rig[L"Study 2"], rig.labelOf(rig[L"Study 2"]));
    rig.release(rig.labelOf(rig[L"Study 2"]));
    // Over another item first, then released below the last item.
    rig.dragFrom(rig[L"Study 2"], rig.labelOf(rig[L"Other"]));
    ASSERT_TRUE(rig.tree.IsDragging());
    // Still inside the tree, but below its seven rows, so there is no item to drop on. The item
    // passed on the way must not be used instead.
    rig.release(QPoint(100, 230));
    EXPECT_TRUE(rig.parent.drops.empty());
    // Escape ends the drag and its timer.
    rig.dragFrom(rig[L"Study 2"], rig.labelOf(rig[L"Other"]));
    ASSERT_TRUE(rig.tree.IsDragging());
    // The button counts as held here. The release that follows belongs to no drag any more and has
    // to drop nothing.
    rig.key(Qt::Key_Escape);
    EXPECT_FALSE(rig.tree.IsDragging());
    EXPECT_EQ(0u, rig.tree.TimerElapse(1));
    EXPECT_EQ(nullptr, rig.tree.GetDropHilightItem());
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    rig.release(rig.labelOf(rig[L"Other"]));
    EXPECT_TRUE(rig.parent.drops.empty());
    EXPECT_EQ(count, rig.tree.GetCount());
    EXPECT_EQ((Texts{L"Study 1", L"Study 2"}), rig.childTexts(rig[L"Patient"]));
    // Deleting the dragged item ends its drag.
    rig.dragFrom(rig[L"Study 2"], rig.labelOf(rig[L"Other"]));
    // The handle in the map is dead from here on, so the rest uses only Other.
    rig.tree.DeleteItem(rig[L"Study 2"]);
    EXPECT_FALSE(rig.tree.IsDragging());
    rig.release(rig.labelOf(rig[L"Other"]));
    EXPECT_TRUE(rig.parent.drops.empty());
}

TEST(TreeControlsTest, InADialogEnterAndADragsEscapeStayWithTheTree)
{
    qtTestApp();
    DialogTemplate layout;
    layout.cx = 200;
    layout.cy = 150;
    layout.style = WS_POPUP | WS_VISIBLE;
    // The dialog creates the tree from its template; the CCustomTreeCtrl below is attached to that
    // control and does not create its own. TreeRig cannot be used for this, hence the mouse helper
    // in the test.
    layout.items = {{L"SysTreeView32", L"", kTreeId, 0, 0, 200, 150, WS_VISIBLE | TVS_HASBUTTONS}};
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(layout, nullptr));
    CCustomTreeCtrl tree;
    ASSERT_TRUE(tree.SubclassDlgItem(kTreeId, &dialog));
    HTREEITEM first = tree.InsertItem(L"First");
    HTREEITEM second = tree.InsertItem(L"Second");
    auto* view = static_cast<QTreeWidget*>(tree.widget());
    auto send = [&](QEvent::Type type, HTREEITEM over, Qt::MouseButtons held) {
        CRect text;
        tree.GetItemRect(over, &text, true);
        const QPoint at(text.CenterPoint().x, text.CenterPoint().y);
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    };
    // A dialog would otherwise take Enter as its default button and close.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(dialog.IsWindowVisible());
    send(QEvent::MouseButtonPress, first, Qt::LeftButton);
    // One move suffices to begin the drag, because the second row is far enough from the first.
    send(QEvent::MouseMove, second, Qt::LeftButton);
    ASSERT_TRUE(tree.IsDragging());
    // The first Escape is used up by the drag and must not reach the dialog as well.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_TRUE(dialog.IsWindowVisible());
    QTest::keyClick(view, Qt::Key_Escape); // no drag: the dialog's Cancel
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST(TreeControlsTest, FindItemSearchesAtMostTwoLevelsDown)
{
    TreeRig<CCustomTreeCtrl> rig;
    rig.addThreeLevels();
    // With false only the direct children are searched, with true their children too. Counted from
    // Patient, Study 2 is one level down and Image 3 two.
    EXPECT_EQ(rig[L"Study 2"], rig.tree.FindItem(L"Study 2", rig[L"Patient"], false));
    EXPECT_EQ(nullptr, rig.tree.FindItem(L"Image 3", rig[L"Patient"], false));
    EXPECT_EQ(rig[L"Image 3"], rig.tree.FindItem(L"Image 3", rig[L"Patient"], true));
    // A null start searches from the top of the tree, where Patient is the first level and Study 1
    // the second; Image 1 is on the third and out of reach.
    EXPECT_EQ(rig[L"Study 1"], rig.tree.FindItem(L"Study 1", nullptr, true));
    EXPECT_EQ(nullptr, rig.tree.FindItem(L"Image 1", nullptr, true)); // a great-grandchild of the root
    EXPECT_EQ(nullptr, rig.tree.FindItem(L"study 1", nullptr, true)); // case counts
}

TEST(TreeControlsTest, AlphaSortIsOrdinalAndMoveBeforeAfterPlaceCopies)
{
    TreeRig<CCustomTreeCtrl> rig;
    for (const wchar_t* text : {L"b", L"B", L"a", L"Z", L"\u00e9"}) {
        HTREEITEM item = rig.add(text);
        // A sort callback is handed the items' data and not their handles. Each item therefore
        // carries its own handle, and the tree itself goes along in lParam.
        rig.tree.SetItemData(item, reinterpret_cast<TreeItemData>(item));
    }
    TVSORTCB sort;
    sort.hParent = TVI_ROOT;
    sort.lpfnCompare = &CCustomTreeCtrl::TreeCtrlAlphaSort;
    sort.lParam = reinterpret_cast<TreeItemData>(&rig.tree);
    ASSERT_TRUE(rig.tree.SortChildrenCB(&sort));
    // By code value the capitals come first: B is 0x42, Z 0x5A, a 0x61, b 0x62 and the accented e
    // 0xE9. A sort by language would put a before B.
    EXPECT_EQ((Texts{L"B", L"Z", L"a", L"b", L"\u00e9"}), rig.childTexts(nullptr));

    // The item in its new place has a handle of its own. The map still holds the one from before
    // the move, so the test goes on with moved.
    HTREEITEM moved = rig.tree.MoveBefore(rig[L"\u00e9"], rig[L"B"]);
    EXPECT_EQ((Texts{L"\u00e9", L"B", L"Z", L"a", L"b"}), rig.childTexts(nullptr));
    EXPECT_EQ(moved, rig.tree.GetSelectedItem());
    rig.tree.MoveAfter(moved, rig[L"a"]);
    EXPECT_EQ((Texts{L"B", L"Z", L"a", L"\u00e9", L"b"}), rig.childTexts(nullptr));
    // A null for either the item or its neighbour is refused with a null result.
    EXPECT_EQ(nullptr, rig.tree.MoveAfter(nullptr, rig[L"a"]));
    EXPECT_EQ(nullptr, rig.tree.MoveBefore(rig[L"a"], nullptr));
}

TEST(TreeControlsTest, ACheckBoxClickPostsTheStateAndTheItem)
{
    TreeRig<CCustomTreeCtrl> rig;
    rig.addThreeLevels();
    HTREEITEM item = rig[L"Study 2"];
    const QPoint box = rig.checkBoxOf(item);
    rig.mouse(QEvent::MouseButtonPress, box, Qt::LeftButton);
    rig.mouse(QEvent::MouseButtonRelease, box, Qt::NoButton);
    // The message is posted, so it arrives only once events are run, after the click has been
    // handled in full.
    ASSERT_TRUE(runQtUntil([&] { return !rig.parent.checkClicks.empty(); }));
    EXPECT_EQ(0u, rig.parent.checkClicks[0].first); // read before the click toggles it
    EXPECT_EQ(item, rig.parent.checkClicks[0].second);
    EXPECT_TRUE(rig.tree.GetCheck(item));
    // The parent sees the click notification too; a click on a label posts nothing.
    EXPECT_EQ(1, std::count(rig.parent.notifications.begin(), rig.parent.notifications.end(), NM_CLICK));
    rig.click(rig[L"Other"]);
    // Gives a wrongly posted message the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(1u, rig.parent.checkClicks.size());
}

TEST(TreeControlsTest, WithoutImagesTheDragImageIsTheTextOnTransparentGreen)
{
    TreeRig<CCustomTreeCtrl> rig;
    rig.addThreeLevels();
    CRect text;
    ASSERT_TRUE(rig.tree.GetItemRect(rig[L"Patient"], &text, true));
    CImageList* images = rig.tree.CreateDragImageEx(rig[L"Patient"]);
    ASSERT_NE(nullptr, images);
    ASSERT_EQ(1, images->GetImageCount());
    const QImage& picture = *images->image(0);
    // The picture is 16 pixels wider and higher than the label's text.
    EXPECT_EQ(QSize(text.Width() + 16, text.Height() + 16), picture.size());
    const COLORREF caption = GetSysColor(COLOR_CAPTIONTEXT);
    int transparent = 0;
    int green = 0;
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Transparency is tested first, because the colour stored in a transparent pixel does
            // not matter; only an opaque green one would be seen as a remainder of the background.
            // Pixels where the text's edge is blended fall into none of the three counts.
            if (c.alpha() == 0)
                ++transparent;
            else if (c.red() == 0 && c.green() == 255 && c.blue() == 0)
                ++green;
            else if (c == QColor(GetRValue(caption), GetGValue(caption), GetBValue(caption)))
                ++inked;
        }
    EXPECT_EQ(0, green);
    // More clear pixels than 16 full rows hold, so the background really is see-through and not
    // just at a few spots.
    EXPECT_GT(transparent, picture.width() * 16);
    EXPECT_GT(inked, 0);
}

// The three-level tree with check-on-select.
TEST(TreeControlsTest, ChecksSpreadToChildrenAndParents)
{
    TreeRig<SelectTree> rig;
    rig.addThreeLevels();
    rig.tree.SetCheckOnSelect(1);
    // SetCheck sets the box of the one item, and CheckState then carries that state to its
    // children and parents, so the two go together in this order.
    auto check = [&](const wchar_t* text, bool on) {
        rig.tree.SetCheck(rig[text], on);
        rig.tree.CheckState(rig[text], on);
    };
    check(L"Image 1", true);
    EXPECT_TRUE(rig.checked(L"Study 1"));
    EXPECT_TRUE(rig.checked(L"Patient"));
    check(L"Image 3", true);
    // Image 1 was the only checked child of Study 1, so Study 1 loses its check. A parent keeps
    // its own for as long as one child has one, which is why Patient stays checked.
    check(L"Image 1", false);
    EXPECT_FALSE(rig.checked(L"Study 1"));
    EXPECT_TRUE(rig.checked(L"Patient")); // Study 2 stays checked
    check(L"Image 3", false);
    EXPECT_FALSE(rig.checked(L"Study 2"));
    EXPECT_FALSE(rig.checked(L"Patient"));

    // In this direction the state goes all the way down, over the studies to the images, but not
    // sideways to Other.
    check(L"Patient", true);
    for (const wchar_t* below : {L"Study 1", L"Study 2", L"Image 1", L"Image 2", L"Image 3"})
        EXPECT_TRUE(rig.checked(below)) << below;
    EXPECT_FALSE(rig.checked(L"Other"));
    check(L"Study 1", false);
    EXPECT_FALSE(rig.checked(L"Image 2"));
    EXPECT_TRUE(rig.checked(L"Patient")); // Study 2 is still checked
}

TEST(TreeControlsTest, WithoutCheckOnSelectNothingSpreadsAndSelectionNeverChecks)
{
    TreeRig<SelectTree> rig;
    rig.addThreeLevels();
    rig.tree.SetCheck(rig[L"Image 1"], true);
    // Without SetCheckOnSelect the call gives 0 and leaves the parents as they are.
    EXPECT_EQ(0, rig.tree.CheckState(rig[L"Image 1"], true));
    EXPECT_FALSE(rig.checked(L"Study 1"));
    rig.click(rig[L"Study 2"]);
    rig.click(rig[L"Image 1"], Qt::ControlModifier);
    EXPECT_TRUE(rig.selected(L"Study 2"));
    EXPECT_TRUE(rig.selected(L"Image 1"));
    rig.tree.SetFocus();
    // Extends from Image 1, the item clicked last, to the next row. The range replaces the earlier
    // selection, so Study 2 drops out.
    rig.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(rig.selected(L"Image 1"));
    EXPECT_TRUE(rig.selected(L"Image 2"));
    EXPECT_FALSE(rig.selected(L"Study 2"));
    // The one check left is that from the SetCheck call above; neither clicks nor keys have added
    // any.
    for (const auto& [text, item] : rig.items)
        EXPECT_EQ(text == L"Image 1", rig.tree.GetCheck(item) != 0) << std::string(text.begin(), text.end());
    platform::gui::recordInputState(false, false, false, false);
}

TEST(TreeControlsTest, CtrlClickTogglesOneItemAndShiftClickSelectsARange)
{
    TreeRig<SelectTree> rig;
    rig.addThreeLevels();
    rig.tree.SetCheckOnSelect(1);
    rig.click(rig[L"Study 1"]);
    rig.click(rig[L"Image 3"], Qt::ControlModifier);
    EXPECT_TRUE(rig.selected(L"Study 1"));
    EXPECT_TRUE(rig.selected(L"Image 3"));
    EXPECT_TRUE(rig.checked(L"Image 3"));
    // The second Ctrl-click takes back both the selection and the check of this item and leaves
    // Study 1 selected.
    rig.click(rig[L"Image 3"], Qt::ControlModifier);
    EXPECT_FALSE(rig.selected(L"Image 3"));
    EXPECT_FALSE(rig.checked(L"Image 3"));
    EXPECT_TRUE(rig.selected(L"Study 1"));

    rig.click(rig[L"Image 2"]); // a plain click: only Image 2, checks stay
    // Study 2 is the row right below Image 2, so the range holds just these two. The anchor stays
    // where the range began, not at the item clicked with Shift.
    rig.click(rig[L"Study 2"], Qt::ShiftModifier);
    EXPECT_EQ(rig[L"Image 2"], rig.tree.anchor());
    for (const auto& [text, item] : rig.items) {
        const bool inRange = text == L"Image 2" || text == L"Study 2";
        EXPECT_EQ(inRange, rig.selected(text)) << std::string(text.begin(), text.end());
    }
    EXPECT_TRUE(rig.checked(L"Image 2"));
    EXPECT_FALSE(rig.checked(L"Other"));

    // The selected rows are drawn in the highlight colour.
    rig.tree.widget()->repaint();
    const QImage picture = rig.viewport()->grab().toImage();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // Looks along the middle line of the row; one pixel of exactly the highlight colour is enough,
    // as the text and the check box cover other parts of it.
    auto rowHasHighlight = [&](HTREEITEM item) {
        CRect row;
        rig.tree.GetItemRect(item, &row, false);
        for (int x = row.left; x < row.right; ++x)
            if (picture.pixelColor(x, row.CenterPoint().y) == highlight)
                return true;
        return false;
    };
    EXPECT_TRUE(rowHasHighlight(rig[L"Study 2"]));
    EXPECT_FALSE(rowHasHighlight(rig[L"Other"]));
}

TEST(TreeControlsTest, ShiftDownThenUpLeavesOnlyTheAnchorSelected)
{
    TreeRig<SelectTree> rig;
    rig.addThreeLevels();
    rig.tree.SetCheckOnSelect(1);
    rig.click(rig[L"Other"]);
    // Image 3 and Other are neighbours in display order, so one step down reaches Other and one
    // step up comes back to the anchor.
    rig.click(rig[L"Image 3"]);
    rig.tree.SetFocus();
    rig.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(rig.selected(L"Image 3"));
    EXPECT_TRUE(rig.selected(L"Other"));
    // Going back shrinks the range: Other loses its selection, but a check is not taken away along
    // with it.
    rig.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(rig[L"Image 3"], rig.tree.GetSelectedItem());
    for (const auto& [text, item] : rig.items)
        EXPECT_EQ(text == L"Image 3", rig.selected(text)) << std::string(text.begin(), text.end());
    EXPECT_TRUE(rig.checked(L"Other")); // left behind, still checked
    EXPECT_TRUE(rig.checked(L"Image 3"));
    // An ordinary key ends the range and clears the selection with its checks.
    rig.key(Qt::Key_Down);
    // The anchor is gone, so a later Shift key would have to start a new range.
    EXPECT_EQ(nullptr, rig.tree.anchor());
    EXPECT_FALSE(rig.checked(L"Image 3"));
    // Clears the recorded Shift, so that tests run after this one start with no key held.
    platform::gui::recordInputState(false, false, false, false);
}

} // namespace
