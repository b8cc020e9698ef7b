/*
 * Checks the palette of choices that a user page opens for editing: its place, its page buttons,
 * its undo and revert buttons, its drag source and its close button. Each test builds a page from
 * an XML element and reaches the palette through the page's GetEditPanel. Most then switch the
 * page to edit mode, click or drag, and read back the cells, texts and visibility of page and
 * palette. Because the icons are plain colours, a button's icon can be recognised from its grabbed
 * picture.
 */
#include "UserPageRig.h"

#include "actions/ActionState.h"

#include <QColor>
#include <QImage>

namespace {

class ChoicesPaletteTest : public UserPageRig {
protected:
    // The folder is created first because QImage::save does not create missing directories.
    ChoicesPaletteTest()
    {
        // The restore icons of the active suite, told apart by their colour.
        std::filesystem::create_directories(scratch.path() / "Suite/res");
        saveIcon("Suite/res/Undo.png", kUndoRed);
        saveIcon("Suite/res/Revert.png", kRevertBlue);
    }
    // No alpha is given here; QColor made from a QRgb ignores it and is opaque.
    static constexpr QRgb kUndoRed = 0xC80000;
    static constexpr QRgb kRevertBlue = 0x0000C8;
    void saveIcon(const char* name, QRgb colour)
    {
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(QColor(colour));
        icon.save(QString::fromStdWString(scratch.file(name)));
    }
    // Whether the button shows an icon's colour.
    static bool shows(CTouchButton& button, QRgb colour)
    {
        // One matching pixel is enough, since the button's face and border surround the icon with
        // other colours.
        const QImage face = button.widget()->grab().toImage();
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (near(face.pixel(x, y), qRed(colour), qGreen(colour), qBlue(colour)))
                    return true;
        return false;
    }
    static CRect screenRect(const CWnd& window)
    {
        // Screen coordinates make windows with different parents comparable.
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }
};

} // namespace

// One page keeps the palette rect that userElement writes, the other has it cut out and must fall
// back to the owner's rect.
TEST_F(ChoicesPaletteTest, ThePaletteTakesTheOwnersPlaceUnlessItHasARectOfItsOwn)
{
    CTouchPanelUser& own = userPage(userElement(catalogue({"A"})));
    std::string element = userElement(catalogue({"A"}));
    const std::string rect = R"(<Rect left="600" top="100" width="300" height="300"/>)";
    // The text must match what userElement writes, character for character. If it is not found,
    // rfind gives npos and erase throws std::out_of_range, so a mismatch cannot go unnoticed.
    // Searching from the end takes the last such rect in the element.
    element.erase(element.rfind(rect), rect.size());
    CTouchPanelUser& borrowed = userPage(element);

    const CTouchPanelChoices& ownPalette = *own.GetEditPanel();
    const CTouchPanelChoices& borrowedPalette = *borrowed.GetEditPanel();
    EXPECT_EQ(screenRect(ownPalette).Width(), 300);
    // The rect's left of 600 comes out 500 to the right of the page's own left edge.
    EXPECT_EQ(screenRect(ownPalette).left - screenRect(own).left, 500);
    EXPECT_EQ(screenRect(borrowedPalette), screenRect(borrowed));
    // Before edit mode both palettes exist but stay hidden, wherever their rect came from.
    for (const CTouchPanelChoices* palette : {&ownPalette, &borrowedPalette}) {
        EXPECT_FALSE(palette->IsWindowVisible());
        EXPECT_EQ(palette->GetInfo().topMost, 1);
        EXPECT_EQ(palette->GetInfo().visible, 0);
    }
}

// A page of the palette holds 16 choices, so 18 make two pages: B0 to B15 and then B16 and B17.
// Two choices fit on one page and get no buttons.
TEST_F(ChoicesPaletteTest, PageButtonsOnlyForACatalogueOfMoreThanOnePage)
{
    CTouchPanelUser& small = userPage(userElement(catalogue({"A", "B"})));
    EXPECT_EQ(small.GetEditPanel()->GetPageButtonsPosition(), 0);
    EXPECT_EQ(small.GetEditPanel()->GetNextPageButton(), nullptr);

    std::string many;
    for (int i = 0; i < 18; ++i)
        many += R"(<Button name="B)" + std::to_string(i) + R"(" caption="B)" + std::to_string(i) + R"("/>)";
    CTouchPanelUser& large = userPage(userElement(many, R"(pageButtonStyle="46")"));
    CTouchPanelChoices& palette = *large.GetEditPanel();
    large.SetEditMode(-1, true);
    ASSERT_EQ(palette.GetPageCount(), 2);
    ASSERT_NE(palette.GetNextPageButton(), nullptr);
    CTouchButton& next = *palette.GetNextPageButton();
    CTouchButton& previous = *palette.GetPreviousPageButton();
    EXPECT_EQ(next.GetWindowText(), L">>");
    EXPECT_EQ(previous.GetWindowText(), L"<<");
    EXPECT_EQ(next.GetButtonStyle()->id, 46);
    EXPECT_EQ(next.GetWindowPlacementRect().top, 2);
    EXPECT_EQ(previous.GetWindowPlacementRect().top, 2);

    click(next);
    EXPECT_EQ(palette.GetCurrentPage(), 1);
    EXPECT_EQ(texts(palette), (std::vector<std::wstring>{L"B16", L"B17"}));
    // A further click on the last page stays there instead of wrapping round to the first.
    click(next);
    EXPECT_EQ(palette.GetCurrentPage(), 1);
    click(previous);
    EXPECT_EQ(palette.GetCurrentPage(), 0);
    EXPECT_EQ(texts(palette).size(), 16u);
}

TEST_F(ChoicesPaletteTest, UndoAndRevertSitInTheTopStripWithTheSuitesIcons)
{
    CTouchPanelUser& page = userPage(userElement(catalogue({"A"}), R"(restoreStyle="10")"));
    page.SetEditMode(-1, true);
    const CTouchPanelChoices& palette = *page.GetEditPanel();
    // The field "other" holds the colour of the opposite icon, so that swapped icons fail as well
    // as missing ones.
    struct Case {
        CTouchButton* button;
        CRect place;
        int id;
        QRgb icon;
        QRgb other;
    };
    // The buttons are 70 pixels square with a gap of 5 between them: the first ends at x 75 and
    // the second starts at 80.
    for (const Case& c : {Case{palette.GetUndoButton(), CRect(5, 5, 75, 75), 120, kUndoRed, kRevertBlue},
                          Case{palette.GetRevertButton(), CRect(80, 5, 150, 75), 121, kRevertBlue, kUndoRed}}) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->GetWindowPlacementRect(), c.place);
        EXPECT_EQ(c.button->GetDlgCtrlID(), c.id);
        EXPECT_EQ(c.button->GetButtonStyle()->id, 10);
        EXPECT_EQ(c.button->GetType(), CRoundButton2::Push);
        // With no caption, the icon alone tells the two buttons apart.
        EXPECT_TRUE(c.button->GetWindowText().empty());
        EXPECT_TRUE(shows(*c.button, c.icon));
        EXPECT_FALSE(shows(*c.button, c.other));
    }
    // The choices lie below the strip.
    EXPECT_GE(byName(palette, L"A").GetWindowPlacementRect().top, 75);
}

// The stored user order B A and the factory order A B differ, so the result shows which of them a
// button restored. Undo goes back to B A and drops the new N; revert goes on to A B.
TEST_F(ChoicesPaletteTest, UndoAndRevertRestoreTheOwnersOrdersAndLeaveThePalette)
{
    factoryOrder(R"(<Button name="A"/><Button name="B"/>)");
    userOrder(R"(<Button name="B"/><Button name="A"/>)");
    CTouchPanelUser& page = userPage(userElement(catalogue({"A", "B", "N"})));
    page.SetEditMode(-1, true);
    press(choice(page, L"N"));
    // N goes to the fourth cell of the first row, leaving a gap after A, so the page differs from
    // both stored orders before undo is clicked.
    dragAndDrop(page, cellPoint(page, 0, 3));
    ASSERT_EQ(cells(page, 0), "B A _ N | . . . .");
    CTouchPanelChoices& palette = *page.GetEditPanel();
    // The palette's cells are noted before the clicks, because restoring the page must leave the
    // choices as they were.
    const std::string choices = cells(palette, 0);

    click(*palette.GetUndoButton());
    EXPECT_EQ(cells(page, 0), "B A . . | . . . .");
    click(*palette.GetRevertButton());
    EXPECT_EQ(cells(page, 0), "A B . . | . . . .");
    EXPECT_EQ(cells(palette, 0), choices);
    // Neither button ends the editing: the page stays in edit mode with its palette open.
    EXPECT_TRUE(page.GetEditMode(-1));
    EXPECT_TRUE(palette.IsWindowVisible());
}

TEST_F(ChoicesPaletteTest, AChoiceHiddenOnThePageIsShownAndDraggedFromThePalette)
{
    // The text channel keeps the last text another test gave Gain for the
    // whole program: this test gives its own.
    ActionState::Signal(ActionStateInfo(L"Test", ActionStateType(0), L"Gain"), std::wstring(L"Gain"),
                        std::wstring());
    const ActionStateInfo gainVisible(L"Test", ActionStateType(2), L"Gain");
    // The action is visible while the page is built and hidden afterwards, so the page's button
    // disappears through the signal.
    ActionState::Signal(gainVisible, 1);
    CTouchPanelUser& page = userPage(userElement(catalogue({"A", "Gain"})));
    ActionState::Signal(gainVisible, 0);
    ASSERT_FALSE(byName(page, L"Gain").IsWindowVisible());

    page.SetEditMode(-1, true);
    CTouchButton& gain = choice(page, L"Gain");
    // The palette's copy ignores the hidden state; otherwise the user could not pick the choice
    // and place it.
    EXPECT_TRUE(gain.IsWindowVisible());
    EXPECT_TRUE(gain.IsWindowEnabled());
    press(gain);
    // Pressing the choice starts the drag, and both the dragged item and its drawn copy must be
    // the Gain button.
    ASSERT_NE(page.GetDragButton(), nullptr);
    EXPECT_EQ(page.GetDragButton()->GetDraggedItem()->name, CString(L"Gain"));
    EXPECT_EQ(page.GetDragButton()->GetDraggedCopy()->GetWindowText(), L"Gain");
    // Dropping ends the drag before the state is put back to visible for whatever runs next.
    dragAndDrop(page, CPoint(0, 0));
    ActionState::Signal(gainVisible, 1);
}

// The page element's hide button gives the palette a close button too. It is asserted to be
// visible first, so the click lands on a real button, and the click must leave both palette and
// edit mode on.
TEST_F(ChoicesPaletteTest, TheCopiedCloseButtonDoesNothing)
{
    CTouchPanelUser& page = userPage(userElement(catalogue({"A"}), "", R"(<HideButton style="9"/>)"));
    page.SetEditMode(-1, true);
    CTouchPanelChoices& palette = *page.GetEditPanel();
    ASSERT_NE(palette.GetCloseButton(), nullptr);
    ASSERT_TRUE(palette.GetCloseButton()->IsWindowVisible());
    click(*palette.GetCloseButton());
    EXPECT_TRUE(palette.IsWindowVisible());
    EXPECT_TRUE(page.GetEditMode(-1));
}
