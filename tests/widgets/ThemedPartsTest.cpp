/*
 * Draws the themed combo box frame and the size grip on a DrawingProbe and compares single pixels
 * with the colours the fake theme gives for a part, state and property. wrapperOver prepares the
 * library, the wrapper and the colour scheme, in that order, and the drawing functions take
 * everything from that wrapper. They return true when the theme was used, and false, with nothing
 * drawn, when the caller has to draw by itself.
 */
#include "TestData.h"
#include "platformgui/DrawingProbe.h"

#include "FakeThemeColors.h"
#include "platform/DynamicModules.h"
#include "platform/gui/SysColor.h"
#include "widgets/CUxThemeWrapper.h"
#include "widgets/ThemedControlParts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SetThemedColorNameFn = void(const wchar_t*);
using SetThemedAppFn = void(BOOL);
// A pixel still in this colour counts as unpainted, so it must differ from the colours the tests
// expect to be drawn.
constexpr COLORREF kPartsBackground = RGB(9, 9, 9);

// A wrapper of its own over one of the fake modules (or none), with the
// fake's colour scheme set.
class ThemedPartsTest : public ::testing::Test {
protected:
    void TearDown() override { platform::modules::setModuleFile(L"UxTheme.dll", ""); }

    std::unique_ptr<CUxThemeWrapper> wrapperOver(const char* path, const wchar_t* colorName = L"NormalColor")
    {
        platform::modules::setModuleFile(L"UxTheme.dll", path ? path : "");
        // The wrapper's own handle keeps the fake, and so its settings, loaded.
        auto theme = std::make_unique<CUxThemeWrapper>();
        // The scheme is set before the wrapper is first asked for it, since the wrapper keeps its
        // first answer. Without a path there is no fake to set, and colorName goes unused.
        if (path) {
            HMODULE fake = LoadLibraryW(L"UxTheme.dll");
            reinterpret_cast<SetThemedColorNameFn*>(GetProcAddress(fake, "fakeThemeSetColorName"))(colorName);
            reinterpret_cast<SetThemedAppFn*>(GetProcAddress(fake, "fakeThemeSetAppThemed"))(1);
            FreeLibrary(fake);
        }
        return theme;
    }

    // A box of 100 by 20 with its 16-pixel button at the right.
    static bool drawBox(CUxThemeWrapper& theme, DrawingProbe& probe, int state)
    {
        // Right and bottom edges are exclusive: the box's last pixel is (99, 19), and the button
        // takes columns 84 to 99.
        return themed_parts::drawComboFrame(theme, nullptr, probe.dc, CRect(0, 0, 100, 20), CRect(84, 0, 100, 20),
                                            state);
    }
};

TEST_F(ThemedPartsTest, TheBoxTakesItsBorderAndButtonStatesFromTheTheme)
{
    auto theme = wrapperOver(KVZ_FAKE_THEME_PATH);
    struct Case {
        int state;
        int frameState;
    };
    // The frame state is 1 in all three cases: hot and pressed change the button but not the
    // border.
    for (const Case& c : {Case{themed_parts::kComboButtonNormal, 1}, Case{themed_parts::kComboButtonHot, 1},
                          Case{themed_parts::kComboButtonPressed, 1}}) {
        DrawingProbe probe(100, 20, kPartsBackground);
        ASSERT_TRUE(drawBox(*theme, probe, c.state));
        EXPECT_EQ(probe.at(0, 0), fakeThemePropertyColor(1, c.frameState, TMT_BORDERCOLOR));
        EXPECT_EQ(probe.at(99, 19), fakeThemePropertyColor(1, c.frameState, TMT_BORDERCOLOR));
        EXPECT_EQ(probe.at(90, 10), fakeThemePartColor(1, c.state)) << "state " << c.state;
        EXPECT_EQ(probe.at(84, 10), kPartsBackground) << "the button shrinks by one pixel";
        EXPECT_EQ(probe.at(40, 10), kPartsBackground) << "an enabled text area is left to the box";
    }

    // From the outside in, a disabled box has the border at 0, an outline at 1 and the button face
    // colour within. Column 84, unpainted in an enabled box, now belongs to the outline.
    DrawingProbe disabled(100, 20, kPartsBackground);
    ASSERT_TRUE(drawBox(*theme, disabled, themed_parts::kComboButtonDisabled));
    EXPECT_EQ(disabled.at(0, 0), fakeThemePropertyColor(1, 4, TMT_BORDERCOLOR));
    EXPECT_EQ(disabled.at(1, 1), fakeThemePropertyColor(1, 4, TMT_FILLCOLOR)) << "the text area's outline";
    EXPECT_EQ(disabled.at(84, 10), fakeThemePropertyColor(1, 4, TMT_FILLCOLOR)) << "which ends at the button";
    EXPECT_EQ(disabled.at(40, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(disabled.at(90, 10), fakeThemePartColor(1, 4));
}

TEST_F(ThemedPartsTest, AThemeWithoutColoursGivesABlackBorderAndAWhiteOutline)
{
    // This library offers no theme colours, so the drawing code's own defaults show. The disabled
    // state needs both the border and the outline colour.
    auto theme = wrapperOver(KVZ_FAKE_THEME_NOCOLOR_PATH);
    DrawingProbe probe(100, 20, kPartsBackground);
    ASSERT_TRUE(drawBox(*theme, probe, themed_parts::kComboButtonDisabled));
    EXPECT_EQ(probe.at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(probe.at(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(probe.at(90, 10), fakeThemePartColor(1, 4)) << "the other functions still draw";
}

TEST_F(ThemedPartsTest, TheGripEndsWithTheSizeBox)
{
    auto theme = wrapperOver(KVZ_FAKE_THEME_PATH);
    DrawingProbe probe(40, 40, kPartsBackground);
    // A square of 16 pixels, with (28, 28) at its centre and (10, 10) well outside.
    ASSERT_TRUE(themed_parts::drawSizeGrip(*theme, nullptr, probe.dc, CRect(20, 20, 36, 36)));
    EXPECT_EQ(probe.at(28, 28), fakeThemePartColor(10, 1));
    EXPECT_EQ(probe.at(10, 10), kPartsBackground);
}

TEST_F(ThemedPartsTest, WithoutAKnownSchemeOrModuleNothingIsDrawn)
{
    struct Case {
        const char* module;
        const wchar_t* colorName;
    };
    // The first case has no module. The second has one that works, but with a scheme that isn't
    // recognised.
    for (const Case& c : {Case{nullptr, L""}, Case{KVZ_FAKE_THEME_PATH, L"Royale"}}) {
        auto theme = wrapperOver(c.module, c.colorName);
        DrawingProbe probe(100, 40, kPartsBackground);
        EXPECT_FALSE(drawBox(*theme, probe, themed_parts::kComboButtonNormal));
        EXPECT_FALSE(themed_parts::drawSizeGrip(*theme, nullptr, probe.dc, CRect(20, 20, 36, 36)));
        // The scheme is thus checked before the first stroke; a part left half drawn would show
        // under the caller's flat one.
        EXPECT_EQ(probe.drawnCount(), 0) << "the caller draws flat";
    }
}

} // namespace
