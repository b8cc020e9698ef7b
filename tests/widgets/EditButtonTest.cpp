#include "platformgui/QtTestApp.h"

#include "widgets/CEditButton.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct EditButtonRig {
    CWnd parent;
    CEditButton first;
    CEditButton second;

    EditButtonRig()
    {
        qtTestApp();
        CEditButton::ClearLastActiveBotton();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0);
        first.Create(L"one", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 30), &parent, 1);
        second.Create(L"two", WS_CHILD | WS_VISIBLE, CRect(150, 0, 270, 30), &parent, 2);
    }
    ~EditButtonRig() { CEditButton::ClearLastActiveBotton(); }
};

void typeInto(CWnd* window, const char* text, Qt::Key finish = Qt::Key_unknown)
{
    ASSERT_NE(window, nullptr);
    QTest::keyClicks(window->widget(), text);
    if (finish != Qt::Key_unknown)
        QTest::keyClick(window->widget(), finish);
}

}  // namespace

TEST(EditButton, OpeningASecondFieldClosesTheFirstKeepingItsText)
{
    EditButtonRig rig;
    EXPECT_EQ(rig.first.GetButtonStyle(), 0x3u);
    rig.first.ShowEdit(true);
    ASSERT_TRUE(rig.first.IsInEditMode());
    EXPECT_TRUE(rig.first.GetCheck());
    EXPECT_EQ(rig.first.GetEditHandle()->GetWindowText(), L"one");
    typeInto(rig.first.GetEditHandle(), "typed");
    EXPECT_EQ(CEditButton::GetLastActiveBotton(), &rig.first);

    rig.second.ShowEdit(true);
    EXPECT_FALSE(rig.first.IsInEditMode());
    EXPECT_FALSE(rig.first.GetCheck());
    EXPECT_EQ(rig.first.GetText(), L"typed");
    EXPECT_TRUE(rig.second.IsInEditMode());
    EXPECT_EQ(CEditButton::GetLastActiveBotton(), &rig.second);
}

TEST(EditButton, EscapeDiscardsAndEnterOpensAndCloses)
{
    EditButtonRig rig;
    // Enter on the button opens the field; typing and Escape leave the caption.
    QTest::keyClick(rig.first.widget(), Qt::Key_Return);
    ASSERT_TRUE(rig.first.IsInEditMode());
    typeInto(rig.first.GetEditHandle(), "lost", Qt::Key_Escape);
    EXPECT_FALSE(rig.first.IsInEditMode());
    EXPECT_EQ(rig.first.GetText(), L"one");

    // Enter in the field closes it and keeps the text.
    QTest::keyClick(rig.first.widget(), Qt::Key_Return);
    ASSERT_TRUE(rig.first.IsInEditMode());
    typeInto(rig.first.GetEditHandle(), "kept", Qt::Key_Return);
    EXPECT_FALSE(rig.first.IsInEditMode());
    EXPECT_EQ(rig.first.GetText(), L"kept");

    // A click opens it, a second click closes it; hiding a closed field does nothing.
    QTest::mouseClick(rig.first.widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(rig.first.IsInEditMode());
    QTest::mouseClick(rig.first.widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(rig.first.IsInEditMode());
    rig.first.HideEdit(true);
    EXPECT_EQ(rig.first.GetText(), L"kept");
}
