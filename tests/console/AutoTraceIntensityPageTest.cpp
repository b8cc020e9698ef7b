/*
 * Checks how the image intensity page changes brightness, contrast and gamma, and when it signals,
 * stores or restores them. shownPage() builds the page, step() and wheel() operate its buttons,
 * and an IntensityRecorder connected to its signal collects the values sent from then on. The
 * profile section Settings\Measurements is the state that outlasts a page, so tests write it
 * before creating a page or read it after a save.
 */
#include "TouchPageRig.h"

#include "console/TouchButton.h"
#include "console/TouchPanelAutoTraceImgIntensity.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using IntensityValues = std::array<double, 3>;

// Every (brightness, contrast, gamma) the page's signal sent.
class IntensityRecorder {
public:
    // The signal is given the address of m_slot, a member of this object, so the recorder must
    // stay where it is while the page can still signal.
    explicit IntensityRecorder(CTouchPanelAutoTraceImgIntensity& page)
    {
        m_slot.bind(this, &IntensityRecorder::record);
        page.m_onIntensityChangeSignal.connect(&m_slot);
    }
    // Hands over the collected values and leaves the list empty, so the next check sees just what
    // was sent in between.
    std::vector<IntensityValues> take() { return std::exchange(sent, {}); }
    std::vector<IntensityValues> sent;

private:
    void record(double b, double c, double g) { sent.push_back({b, c, g}); }
    cSlot<IntensityRecorder, void, double, double, double> m_slot;
};

class AutoTraceIntensityPageTest : public TouchPageRig {
protected:
    // Brightness and contrast share knob 1, both checked; gamma has knob 2
    // and is disabled.
    CTouchPanelAutoTraceImgIntensity& shownPage()
    {
        // The captions of the three value buttons are prefixes: the page appends the value, so
        // "Bright" is shown as "Bright  0.0".
        auto& made = page<CTouchPanelAutoTraceImgIntensity>(
            R"(<Panel name="intensity" type="28"><Rect width="400" height="200"/>)"
            R"(<Grid rows="2" columns="3" button_width="90" button_height="60"/><Buttons type="2">)"
            R"(<Button name="btnImgBrightness" caption="Bright" radioGroup="1" check="1"><Grid row="0" column="0"/></Button>)"
            R"(<Button name="btnImgContrast" caption="Contr" radioGroup="1" check="1"><Grid row="0" column="1"/></Button>)"
            R"(<Button name="btnImgGamma" caption="Gam" radioGroup="2" check="1" enabled="0"><Grid row="0" column="2"/></Button>)"
            R"(<Button name="btnImgSaveSetting" caption="Save"><Grid row="1" column="0"/></Button>)"
            R"(<Button name="btnImgResetSetting" caption="Reset"><Grid row="1" column="1"/></Button>)"
            R"(<Button name="btnImgExitSetting" caption="Exit"><Grid row="1" column="2"/></Button>)"
            R"(</Buttons></Panel>)");
        made.Show(1, true, nullptr, false);
        EXPECT_TRUE(runQtUntil([&] { return made.IsWindowVisible(); }));
        return made;
    }
    // Code 1 steps the value up by 0.1, 2 steps it down, and 0 presses the button.
    static void step(CTouchPanelAutoTraceImgIntensity& page, const wchar_t* name, WPARAM code, int times = 1)
    {
        for (int n = 0; n < times; ++n)
            page.SendMessage(WM_COMMAND, code, reinterpret_cast<LPARAM>(byName(page, name).GetSafeHwnd()));
    }
    static void wheel(CTouchButton& button, short delta)
    {
        CRect screen;
        button.GetWindowRect(&screen);
        // The cast to unsigned short keeps a negative delta within 16 bits: -120 becomes 0xFF88
        // and the word 0xFF880000. Without it the sign would fill the bits above as well.
        const WPARAM wParam = static_cast<WPARAM>(static_cast<unsigned short>(delta)) << 16;
        button.SendMessage(WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.CenterPoint().x, screen.CenterPoint().y));
    }
    static std::vector<std::wstring> valueTexts(const CTouchPanelAutoTraceImgIntensity& page)
    {
        std::vector<std::wstring> shown;
        for (const wchar_t* name : {L"btnImgBrightness", L"btnImgContrast", L"btnImgGamma"})
            shown.push_back(byName(page, name).GetWindowText());
        return shown;
    }
    // Values are stored as whole thousandths; -1 comes back when nothing has been stored.
    static int stored(const wchar_t* name) { return sysutil::GetProfileIntW(L"Settings\\Measurements", name, -1); }
};

TEST_F(AutoTraceIntensityPageTest, WithoutProfileValuesTheButtonsShowTheDefaults)
{
    auto& page = shownPage();
    EXPECT_EQ(valueTexts(page), (std::vector<std::wstring>{L"Bright  0.0", L"Contr  1.0", L"Gam  1.0"}));
    EXPECT_EQ(byName(page, L"btnImgSaveSetting").GetWindowText(), L"Save");
}

TEST_F(AutoTraceIntensityPageTest, StepsClampAtZeroAndTwoAndStillEmit)
{
    auto& page = shownPage();
    IntensityRecorder heard(page);
    step(page, L"btnImgBrightness", 2);
    // Ten steps take gamma from 1.0 to 2.0 and the eleventh stays there. The button is disabled,
    // yet a command sent straight to the page still steps it; the wheel does not.
    step(page, L"btnImgGamma", 1, 11);
    EXPECT_EQ(page.GetBrightness(), 0.0);
    // An exact comparison works because the limit itself is kept; a running sum of tenths would be
    // slightly off.
    EXPECT_EQ(page.GetGamma(), 2.0);
    const auto sent = heard.take();
    // One brightness step and eleven gamma steps: those that hit a limit are signalled too.
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent.front(), (IntensityValues{0.0, 1.0, 1.0}));
    EXPECT_EQ(sent.back(), (IntensityValues{0.0, 1.0, 2.0}));
    EXPECT_EQ(valueTexts(page)[2], L"Gam  2.0");
    // A button that shows no value changes nothing by its arrows.
    step(page, L"btnImgSaveSetting", 1);
    EXPECT_TRUE(heard.take().empty());
}

TEST_F(AutoTraceIntensityPageTest, SavedStepsAreStoredTruncatedAndReloadRoundToTheSameText)
{
    {
        auto& page = shownPage();
        // Adding 0.1 eight times gives a double just below 0.8, so the thousandths are cut to 799
        // rather than 800. Read back as 0.799, the value still shows as 0.8 with one decimal.
        step(page, L"btnImgBrightness", 1, 8);
        // Connected after the steps, so whatever it hears would come from the save alone.
        IntensityRecorder heard(page);
        step(page, L"btnImgSaveSetting", 0);
        EXPECT_TRUE(heard.take().empty()) << "a save emits nothing";
    }
    EXPECT_EQ(stored(L"AutoTraceImgBrightness"), 799);
    EXPECT_EQ(stored(L"AutoTraceImgContrast"), 1000);
    // Destroys the page, so the values of the next one can come from nowhere but the profile.
    m_panels.clear();
    auto& reloaded = shownPage();
    EXPECT_DOUBLE_EQ(reloaded.GetBrightness(), 0.799);
    EXPECT_EQ(valueTexts(reloaded)[0], L"Bright  0.8");
}

TEST_F(AutoTraceIntensityPageTest, ResetEmitsItsValuesWithoutStoringAndExitBringsBackTheStoredOnes)
{
    // Stored before the page exists, so it differs both from the default 1.0 and from the reset
    // value 1.3, and the checks can tell the three apart.
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"AutoTraceImgContrast", 1500);
    auto& page = shownPage();
    IntensityRecorder heard(page);
    step(page, L"btnImgResetSetting", 0);
    EXPECT_EQ(heard.take(), (std::vector<IntensityValues>{{0.0, 1.3, 0.7}}));
    EXPECT_EQ(valueTexts(page), (std::vector<std::wstring>{L"Bright  0.0", L"Contr  1.3", L"Gam  0.7"}));
    EXPECT_EQ(stored(L"AutoTraceImgGamma"), -1);
    EXPECT_EQ(stored(L"AutoTraceImgContrast"), 1500);

    // Contrast returns to the stored 1.5, while brightness and gamma, which have no stored value,
    // return to their defaults 0.0 and 1.0.
    step(page, L"btnImgExitSetting", 0);
    EXPECT_EQ(heard.take(), (std::vector<IntensityValues>{{0.0, 1.5, 1.0}}));
    // The texts follow at the next show.
    EXPECT_EQ(valueTexts(page)[1], L"Contr  1.3");
    page.Show(1, true, nullptr, false);
    EXPECT_EQ(valueTexts(page)[1], L"Contr  1.5");
}

TEST_F(AutoTraceIntensityPageTest, TheWheelTurnsTheFirstCheckedEnabledButtonOfTheKnob)
{
    auto& page = shownPage();
    IntensityRecorder heard(page);
    // Over contrast, knob 1 turns brightness, the first of its group.
    wheel(byName(page, L"btnImgContrast"), 120);
    EXPECT_NEAR(page.GetBrightness(), 0.1, 1e-9);
    EXPECT_EQ(page.GetContrast(), 1.0);
    // Gamma is disabled: nothing.
    wheel(byName(page, L"btnImgGamma"), 120);
    EXPECT_EQ(page.GetGamma(), 1.0);
    // Unchecked brightness leaves knob 1 to contrast.
    byName(page, L"btnImgBrightness").SetCheck(false);
    wheel(byName(page, L"btnImgContrast"), -120);
    EXPECT_NEAR(page.GetContrast(), 0.9, 1e-9);
    // One signal from the brightness turn and one from the contrast turn; the wheel over disabled
    // gamma sent none.
    EXPECT_EQ(heard.take().size(), 2u);
}

} // namespace
