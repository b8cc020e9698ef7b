/*
 * Checks how radio buttons share their checks within a group, and who gets to draw an owner-drawn
 * button. RadioRig builds a row of radios under one parent, clicks them through Qt and reads their
 * states back through the parent. The two drawing classes fill the button in different colours and
 * record their calls, which shows which of them did the drawing.
 */
#include "QtTestApp.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CWnd.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Ids are the index plus one, which click and checks convert between. The radios are declared
// after the parent, so they are destroyed before it.
struct RadioRig {
    CWnd parent;
    std::vector<std::unique_ptr<CWnd>> radios;

    // One radio per style; ids from 1.
    explicit RadioRig(const std::vector<DWORD>& styles)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 30 * static_cast<int>(styles.size())), nullptr,
                        0);
        for (std::size_t i = 0; i < styles.size(); ++i) {
            auto radio = std::make_unique<CWnd>();
            const int top = 30 * static_cast<int>(i);
            radio->CreateEx(0, L"Button", L"r", WS_CHILD | WS_VISIBLE | styles[i], CRect(0, top, 100, top + 20), &parent,
                            static_cast<UINT>(i + 1));
            radios.push_back(std::move(radio));
        }
    }
    void click(int id)
    {
        QWidget* button = radios[static_cast<std::size_t>(id - 1)]->widget();
        // Each radio is 100 by 20, so this point is near its left edge at half height.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 10));
    }
    std::vector<UINT> checks() const
    {
        std::vector<UINT> states;
        for (std::size_t i = 0; i < radios.size(); ++i)
            states.push_back(parent.IsDlgButtonChecked(static_cast<int>(i + 1)));
        return states;
    }
};

// Draws its buttons itself and keeps which it drew.
class DrawingParent : public CWnd {
public:
    std::vector<UINT> drawn;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(item->CtlID);
            item->pDC->FillSolidRect(item->rcItem, RGB(0, 0, 255));
            // A true result reports the button as drawn; other messages still need the base class.
            return true;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FillingButton : public CButton {
public:
    int drawCount = 0;

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        ++drawCount;
        item->pDC->FillSolidRect(item->rcItem, RGB(255, 0, 0));
    }
};

} // namespace

TEST(RadioGroups, AnAutomaticRadioClearsOnlyTheOthersOfItsGroup)
{
    const DWORD first = WS_GROUP | BS_AUTORADIOBUTTON;
    // WS_GROUP on the first and third radio splits the four into the groups 1, 2 and 3, 4.
    RadioRig rig({first, BS_AUTORADIOBUTTON, first, BS_AUTORADIOBUTTON});
    rig.click(1);
    rig.click(3);
    EXPECT_EQ(rig.checks(), (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
    rig.click(2);
    EXPECT_EQ(rig.checks(), (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_UNCHECKED}));
    // Clicking a checked radio keeps it checked.
    rig.click(2);
    EXPECT_EQ(rig.checks(), (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_UNCHECKED}));
    // The arguments are the first id, the last id and the one to check, so radio 3 outside the
    // range keeps its check.
    rig.parent.CheckRadioButton(1, 2, 1);
    EXPECT_EQ(rig.checks(), (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
}

TEST(RadioGroups, APlainRadioChangesOnlyWhenItsOwnerSetsIt)
{
    RadioRig rig({WS_GROUP | BS_RADIOBUTTON, WS_GROUP | BS_RADIOBUTTON});
    rig.click(1);
    EXPECT_EQ(rig.checks(), (std::vector<UINT>{BST_UNCHECKED, BST_UNCHECKED}));
    rig.parent.CheckDlgButton(1, BST_CHECKED);
    rig.parent.CheckDlgButton(2, BST_CHECKED);
    // Each starts a group of its own.
    EXPECT_EQ(rig.checks(), (std::vector<UINT>{BST_CHECKED, BST_CHECKED}));
}

TEST(OwnerDrawnButton, AParentThatDrawsTheButtonKeepsItsOwnDrawingUndone)
{
    qtTestApp();
    DrawingParent parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    FillingButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, 4));
    button.Invalidate();
    button.widget()->grab();
    // The list holds the id once, so the parent was asked to draw a single time.
    EXPECT_EQ(parent.drawn, std::vector<UINT>{4});
    EXPECT_EQ(button.drawCount, 0);
    // The buffer can also be drawn to from other threads, so it is read under its lock.
    std::lock_guard lock(button.bufferMutex());
    EXPECT_EQ(button.backBuffer().pixel(2, 2), qRgb(0, 0, 255));
}
