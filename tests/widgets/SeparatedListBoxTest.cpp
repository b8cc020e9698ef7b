#include "platformgui/QtTestApp.h"

#include "widgets/SeparatedListBox.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct SeparatedRig {
    CWnd parent;
    SeparatedListBox box;

    SeparatedRig(int separatorCount, DWORD extraStyle = 0)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 300), nullptr, 0);
        box.SetSeparatorCount(separatorCount);
        box.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | extraStyle, CRect(0, 0, 120, 280), &parent, 4);
    }

    QImage shot()
    {
        box.Invalidate();
        box.widget()->grab();
        std::lock_guard lock(box.bufferMutex());
        return box.backBuffer().copy();
    }
};

// Rows of the image that are drawn across the whole width in one dark colour.
std::vector<int> fullWidthLines(const QImage& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        bool line = true;
        for (int x = 0; x < image.width() && line; ++x)
            line = qGray(image.pixel(x, y)) < 64;
        if (line)
            rows.push_back(y);
    }
    return rows;
}

const std::vector<std::wstring> kSeparatedTexts = {L"zero", L"one", L"two", L"three", L"four", L"five", L"six"};

}  // namespace

TEST(SeparatedListBox, EveryThirdItemIsTallerWithALineInItsTopThird)
{
    SeparatedRig rig(3);
    for (const auto& text : kSeparatedTexts)
        rig.box.AddString(text.c_str());
    const int plain = rig.box.GetItemHeight(1);
    ASSERT_GT(plain, 0);
    std::vector<int> expectedLines;
    int top = 0;
    for (int i = 0; i < 7; ++i) {
        const int height = rig.box.GetItemHeight(i);
        if (i % 3 == 0) {
            EXPECT_EQ(height, plain + plain / 2) << i;
            expectedLines.push_back(top + height / 3 / 2);
        } else {
            EXPECT_EQ(height, plain) << i;
        }
        top += height;
    }
    EXPECT_EQ(fullWidthLines(rig.shot()), expectedLines);
}

TEST(SeparatedListBox, NoSeparatorsWithoutACount)
{
    SeparatedRig rig(0);
    for (const auto& text : kSeparatedTexts)
        rig.box.AddString(text.c_str());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rig.box.GetItemHeight(i), rig.box.GetItemHeight(1)) << i;
    EXPECT_TRUE(fullWidthLines(rig.shot()).empty());
}

TEST(SeparatedListBox, SortedBoxOrdersTextsDescending)
{
    SeparatedRig rig(0, LBS_SORT);
    const wchar_t* b = L"b";
    const wchar_t* a = L"a";
    const wchar_t* c = L"c";
    for (const wchar_t* text : {b, a, c})
        rig.box.AddString(text);
    ASSERT_EQ(rig.box.GetCount(), 3);
    EXPECT_EQ(rig.box.GetItemData(0), reinterpret_cast<std::uintptr_t>(c));
    EXPECT_EQ(rig.box.GetItemData(1), reinterpret_cast<std::uintptr_t>(b));
    EXPECT_EQ(rig.box.GetItemData(2), reinterpret_cast<std::uintptr_t>(a));
}
