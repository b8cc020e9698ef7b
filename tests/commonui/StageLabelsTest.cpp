/*
 * Steps CStageName through label sequences loaded from autolabels.xml and checks the current
 * label, the stored settings and the repaints of the label window. CStageName keeps its state in
 * statics, and Init loads it from the profile and the file, so a test changes settings first and
 * calls Init afterwards. The fixture gives each test its own profile and label file and resets the
 * statics at the end.
 */
#include "commonui/CStageName.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CWnd.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const wchar_t* const kStageSection = L"Settings\\Capture";

const char* const kLabels = R"(<?xml version="1.0"?>
<Labels>
  <Sequence name="Stress"><Label>A</Label><Label>B</Label><Label>C</Label></Sequence>
  <Sequence name="Dad's echo"><Label>Rest</Label><Label>Peak</Label></Sequence>
</Labels>
)";

class StageLabelsTest : public ::testing::Test {
protected:
    // The profile folder has to be set before setting() writes, or the values would not land in
    // the scratch folder. Labels and stepping both start switched on; tests that need otherwise
    // override them before Init.
    StageLabelsTest()
    {
        platform::ProfileStore::setFolder(scratch.path());
        kvzPath::setPath(kvzPath::UserSettings, scratch.path().wstring() + L"/");
        scratch.write("autolabels.xml", kLabels);
        setting(L"CaptureLabels", 1);
        setting(L"CaptureLabelsInc", 1);
    }
    ~StageLabelsTest() override
    {
        CStageName::setWindow(nullptr);
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        // Labels of this test stay out of the next one.
        CStageName::m_names.RemoveAll();
        CStageName::m_currentLabel = CString();
        CStageName::m_enabled = false;
    }
    static void setting(const wchar_t* key, int value) { sysutil::WriteProfileInt(kStageSection, key, value); }
    // Reads the stored setting rather than CStageName's state, which shows whether Init wrote to
    // it.
    static std::wstring active() { return sysutil::GetProfileStringW(kStageSection, L"ActiveLabelSequence", L""); }
    static std::wstring current() { return CStageName::GetCurrent().str(); }

    ScratchFolder scratch;
};

class PaintCounter : public CWnd {
public:
    std::atomic<int> paints{0};

protected:
    void OnPaint() override
    {
        ++paints;
        CWnd::OnPaint();
    }
};

} // namespace

TEST_F(StageLabelsTest, NextAndPreviousWrapAround)
{
    CStageName::Init();
    EXPECT_TRUE(CStageName::IsEnabled());
    EXPECT_EQ(current(), L"A");
    std::wstring seen;
    // Three steps from A give B, C and A again; the step back from A then goes round to C.
    for (int i = 0; i < 3; ++i) {
        CStageName::Next();
        seen += current();
    }
    EXPECT_EQ(seen, L"BCA");
    CStageName::Previous();
    EXPECT_EQ(current(), L"C");
}

TEST_F(StageLabelsTest, WithoutIncrementOnlyPreviousMoves)
{
    setting(L"CaptureLabelsInc", 0);
    CStageName::Init();
    CStageName::Next();
    EXPECT_EQ(current(), L"A");
    // Previous does not depend on CaptureLabelsInc: it still moves, from A round to C.
    CStageName::Previous();
    EXPECT_EQ(current(), L"C");
}

TEST_F(StageLabelsTest, OnlyCaptureLabelsOneIsOn)
{
    // Init loads the labels even when they are switched off, so the current one is A, and it is
    // still A after both steps.
    for (const int value : {0, 2, -1}) {
        setting(L"CaptureLabels", value);
        CStageName::Init();
        EXPECT_FALSE(CStageName::IsEnabled()) << value;
        CStageName::Next();
        CStageName::Previous();
        EXPECT_EQ(current(), L"A") << value;
    }
    CStageName::SetEnabled(true);
    // The defaults 0 here and 5 below differ from the expected values, so a setting that was never
    // written fails the check.
    EXPECT_EQ(sysutil::GetProfileIntW(kStageSection, L"CaptureLabels", 0), 1);
    CStageName::SetEnabled(false);
    EXPECT_EQ(sysutil::GetProfileIntW(kStageSection, L"CaptureLabels", 5), 0);
}

TEST_F(StageLabelsTest, ActiveSequenceIsChosenByNameOrFallsBackToTheFirst)
{
    CStageName::Init();
    EXPECT_EQ(active(), L"Stress") << "an empty setting takes the first sequence's name";

    // This is the second sequence, so getting Rest shows a match by name and not the fallback. The
    // apostrophe would end a single-quoted string if the name were put into a lookup expression as
    // it is.
    sysutil::WriteProfileStringW(kStageSection, L"ActiveLabelSequence", L"Dad's echo");
    CStageName::Init();
    EXPECT_EQ(current(), L"Rest");
    CStageName::Next();
    EXPECT_EQ(current(), L"Peak");

    sysutil::WriteProfileStringW(kStageSection, L"ActiveLabelSequence", L"Missing");
    CStageName::Init();
    EXPECT_EQ(current(), L"A");
    // An unknown name stays stored, unlike the empty setting above, which Init replaced with
    // Stress.
    EXPECT_EQ(active(), L"Missing");
}

TEST_F(StageLabelsTest, NoFileOrEmptySequenceLeavesNoLabel)
{
    // An empty file, a root without sequences and a sequence without labels. Labels are switched
    // on, so Next and Previous have to cope with wrapping round zero labels.
    for (const char* content : {"", "<Labels/>", "<Labels><Sequence name='x'/></Labels>"}) {
        scratch.write("autolabels.xml", content);
        CStageName::Init();
        EXPECT_EQ(current(), L"") << content;
        CStageName::Next();
        CStageName::Previous();
        EXPECT_EQ(current(), L"") << content;
    }
}

TEST_F(StageLabelsTest, LabelWindowIsRedrawnAtEachStep)
{
    qtTestApp();
    PaintCounter window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 60, 20), nullptr, 0));
    // Waits for the window's first paint, so that it is not counted as the result of a step.
    ASSERT_TRUE(runQtUntil([&] { return window.paints > 0; }));
    CStageName::Init();
    CStageName::setWindow(&window);
    const int before = window.paints;
    CStageName::Next();
    // No messages are pumped between the step and this check: on the window's own thread the
    // repaint is finished when Next returns.
    EXPECT_EQ(window.paints, before + 1);
    CStageName::Previous();
    EXPECT_EQ(window.paints, before + 2);
    // From the capture thread the repaint runs on the window's thread.
    std::thread capture([] { CStageName::Next(); });
    // Joining before any pumping requires Next to return without waiting for the repaint, since
    // this thread cannot paint while it is blocked. The repaint then comes inside runQtUntil.
    capture.join();
    EXPECT_TRUE(runQtUntil([&] { return window.paints == before + 3; }));
    // Taken back before the window is destroyed, so that CStageName holds no pointer to it.
    CStageName::setWindow(nullptr);
    window.DestroyWindow();
}
