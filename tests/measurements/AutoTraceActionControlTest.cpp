// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "TestTool.h"

#include "MeasurementScratch.h"
#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CWnd.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the scripted follicles answer: whether a seed gives a boundary and
// which contour candidate they show.
struct FollicleScript {
    // Decides whether CalcValue gives the follicle a boundary or leaves it empty.
    bool traces = true;
    // The defaults 3 and 9 differ from zero, so a test can tell that the controller read them from
    // the tool.
    int fineTune = 3;
    int fineTuneMax = 9;
    std::vector<int> fineTuneAsked;
};

// One script serves the whole program, because the factory creates the follicles and a test has no
// way to hand each one its own answers. It outlives a test, so the fixture sets it back to the
// defaults.
FollicleScript& script()
{
    static FollicleScript current;
    return current;
}

// A follicle whose trace succeeds or fails as the script says.
class ScriptedFollicle : public CAutoTrace {
public:
    void SetAutoMode(bool on) override { m_autoMode = on; }
    void GetItems(std::vector<CToolItem>& items) const override
    {
        // The items come from the descriptor, so what a follicle offers is decided by the
        // measurements.xml of the fixture.
        for (const CToolItem& item : getDescriptor().getItems())
            items.push_back(item);
    }
    // Completeness hangs on the boundary alone: a failed trace leaves it empty and the follicle
    // incomplete.
    bool IsComplete() const override { return isValid(); }
    void CalcValue() override
    {
        // A successful trace is a small triangle beside the seed, for instance (50, 60), (60, 60),
        // (50, 70) for the seed (50, 60). Three points are enough for isValid(); the empty list of
        // a failed trace is not.
        const UPoint seed = m_seedPos;
        if (script().traces)
            SetBoundaryPoints({seed, UPoint(seed.x + 10, seed.y), UPoint(seed.x, seed.y + 10)});
        else
            SetBoundaryPoints({});
    }
    // The index is recorded but not applied. GetFineTuneIndex keeps answering from the script, so
    // a test must set script().fineTune itself to play a tool that accepted the tuning.
    void SetFineTuneIndex(int index) override { script().fineTuneAsked.push_back(index); }
    int GetFineTuneIndex() const override { return script().fineTune; }
    int GetFineTuneMax() const override { return script().fineTuneMax; }
    const char* GetToolStringID() const override { return "mmt.name.follicle"; }

    using CMeasurement::AddCaliper;
};

// Four corners of a closed contour, used where a tool must merely count as traced.
std::vector<UPoint> box()
{
    return {UPoint(0, 0), UPoint(10, 0), UPoint(10, 10), UPoint(0, 10)};
}

// Runs the controller against a real collection whose follicles are scripted. The package Ovary
// holds three automatic follicles, so the indexes 0 to 2 stand for Follicle 1 to Follicle 3;
// Carotid holds none and serves the tests that leave the follicle package.
class AutoTraceActionControlTest : public ::testing::Test {
protected:
    AutoTraceActionControlTest()
    {
        qtTestApp();
        TestTool::registerAll();
        // Type 44 is what the three follicles below use, so what the collection creates for them
        // is a ScriptedFollicle and active() can cast it.
        CMeasurementFactory::RegisterClass(CMeasurementFactory::GetClassName(static_cast<eMmtType>(44)),
                                           [](bool) -> CMeasurement* { return new ScriptedFollicle; });
        // The script is static and may still hold the answers of the test before.
        script() = FollicleScript();
        // The settings must be written before Load() reads them. The follicles carry
        // autoFollicleTrace and differ only in ID and name, while the measurement of Carotid has
        // another type and lacks the attribute.
        scratch.settings("measurements.xml", R"(<measurements><application id="2"><package name="Ovary">
          <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="F2" name="Follicle 2" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="F3" name="Follicle 3" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package><package name="Carotid"><measurement id="A" name="First" type="21"><item id="D" name="D"/>
          </measurement></package></application></measurements>)");
        collection.m_packages.Load();
        collection.m_packages.SetApp(2);
        switchTo(L"Ovary");
    }
    ~AutoTraceActionControlTest() override
    {
        // The tools go first and the packages after them. Both happen in the destructor's body,
        // while the members are still alive.
        collection.Clear();
        CPackage::DeleteAll();
    }

    // A failed assertion here returns from this helper alone, and the calling test goes on with
    // the package it had.
    void switchTo(const wchar_t* name)
    {
        ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(name, -1).GetID()));
    }
    // Null when nothing is active and also when the active tool is of another class.
    ScriptedFollicle* active() const { return dynamic_cast<ScriptedFollicle*>(collection.GetActiveMmt()); }
    std::wstring activeName() const { return active() ? active()->GetName() : L"(none)"; }

    MeasurementScratch scratch;
    CMeasurementCollection collection;
    // Declared after the collection it points to, so it is built later and destroyed earlier.
    CAutoTraceMeasurementActionControl control{&collection, nullptr};
};

TEST(AutoTraceControlFactory, HoldsOneControllerUntilDestroyed)
{
    EXPECT_EQ(CMeasurementActionControlFactory::getAutoTraceCtrl(), nullptr);
    CMeasurementActionControlFactory::newAutoTraceCtrl(nullptr, nullptr);
    // Asking for a second controller without destroying the first makes the factory hold the
    // second one.
    CAutoTraceMeasurementActionControl* second = CMeasurementActionControlFactory::newAutoTraceCtrl(nullptr, nullptr);
    EXPECT_EQ(CMeasurementActionControlFactory::getAutoTraceCtrl(), second);
    CMeasurementActionControlFactory::destroyAutoTraceCtrl();
    EXPECT_EQ(CMeasurementActionControlFactory::getAutoTraceCtrl(), nullptr);
}

TEST_F(AutoTraceActionControlTest, IndexOutsideThePackageSelectsTheFirstFollicle)
{
    // With three follicles, 3 is the first index past the end, 7 lies far beyond it and -1 lies
    // below the start.
    for (const int index : {3, 7, -1}) {
        // Starting from index 1 makes the fall back to 0 a visible change.
        control.setCurrMmtInd(1, false, false);
        ASSERT_EQ(control.getCurrMmtInd(), 1);
        EXPECT_EQ(control.setCurrMmtInd(index, false, false), 0) << index;
        EXPECT_EQ(control.getCurrMmtDesc()->getName(), L"Follicle 1") << index;
    }
    // The second argument was false in each call, so choosing an index has created no tool.
    EXPECT_EQ(collection.GetMmtCount(), 0);
}

TEST_F(AutoTraceActionControlTest, CurrentIndexCreatesOnlyWhenAskedAndNothingIsActive)
{
    // Naming the same index twice without the create flag still leaves the collection empty.
    control.setCurrMmtInd(1, false, false);
    control.setCurrMmtInd(1, false, false);
    EXPECT_EQ(collection.GetMmtCount(), 0);
    EXPECT_EQ(active(), nullptr);

    // The index is already 1, yet the tool is created, because the flag is now set and nothing is
    // active. Index 1 is the second follicle.
    control.setCurrMmtInd(1, true, false);
    ASSERT_EQ(collection.GetMmtCount(), 1);
    EXPECT_EQ(activeName(), L"Follicle 2");
    // Something is active now: the same index only highlights again.
    control.setCurrMmtInd(1, true, false);
    EXPECT_EQ(collection.GetMmtCount(), 1);
}

TEST_F(AutoTraceActionControlTest, GoodTraceMovesOnToTheNextFollicleAndAFailedOneStays)
{
    // Index 0 is reached by way of 1, so the selection has really changed before the trace starts;
    // the assertions below make sure that Follicle 1 is the active tool.
    control.setCurrMmtInd(1, true, false);
    control.setCurrMmtInd(0, true, false);
    ScriptedFollicle* first = active();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetName(), L"Follicle 1");

    // Seeds on the image's edge are no seeds.
    for (const UPoint& seed : {UPoint(0, 5), UPoint(5, 0)}) {
        // One coordinate of 0 is enough to be refused. The tool keeps (-1, -1), the position that
        // means no seed yet.
        control.calcMeasurementTool(seed, 20, 30);
        EXPECT_EQ(first->GetSeedPos(), UPoint(-1, -1));
    }

    // After a failed trace the operator must be able to try again on the same follicle, so neither
    // the index nor the active tool may change.
    script().traces = false;
    const auto failed = LogLineCapture::during([&] { control.calcMeasurementTool(UPoint(50, 60), 20, 30); });
    const auto notCalculated = linesWith(failed, L"Boundary was not calculated successfully");
    ASSERT_EQ(notCalculated.size(), 1u);
    // A failed trace is logged for debugging and not as an error.
    EXPECT_NE(notCalculated[0].find(L"LOG_DEBUG"), std::wstring::npos);
    EXPECT_EQ(control.getCurrMmtInd(), 0);
    EXPECT_EQ(active(), first);

    // The same seed now succeeds. The index goes from 0 to 1 and a fresh Follicle 2, still without
    // a boundary, becomes the active tool.
    script().traces = true;
    const auto traced = LogLineCapture::during([&] { control.calcMeasurementTool(UPoint(50, 60), 20, 30); });
    EXPECT_EQ(first->GetSeedPos(), UPoint(50, 60));
    EXPECT_TRUE(first->isValid());
    EXPECT_EQ(control.getCurrMmtInd(), 1);
    // The tuning values belong to the follicle just traced, which answers with the script's
    // defaults.
    EXPECT_EQ(control.getCurrFineTuneInd(), 3);
    EXPECT_EQ(control.getFineTuneMax(), 9);
    ASSERT_NE(active(), nullptr);
    EXPECT_NE(active(), first);
    EXPECT_EQ(activeName(), L"Follicle 2");
    EXPECT_FALSE(active()->isValid());
    // The creation of the next follicle is logged with the descriptor's ID, name and type.
    const auto created = linesWith(traced, L"setCurrMmtInd: newMmtDesc ID[F2], Name[Follicle 2], Type[44]");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0].find(L"LOG_INFO"), std::wstring::npos);
    // The logged index is the one before the move to the next follicle, hence 0 although the
    // controller now stands at 1.
    EXPECT_EQ(linesWith(traced, L"calcMeasurementTool for tool[F1], autotrace[F1], seed point[50, 60], "
                                L"ROI[20.00, 30.00], mmt ind[0]")
                  .size(),
              1u);
}

TEST_F(AutoTraceActionControlTest, TuningReachesTheAutomaticTraceOrTellsTheOperator)
{
    // The balloon's text is looked up the same way as the operator's, so the test holds in
    // whatever language is loaded.
    const std::wstring balloon =
        GetStr("balloon.autofollicle.header").str() + L" - " + GetStr("balloon.autofollicle.finetune.na").str();
    control.setCurrMmtInd(0, true, false);
    const int shown = control.getCurrFineTuneInd();
    // Of the two calls only the first may show the balloon: type 44 is an automatic trace with
    // nothing traced yet, while type 21 is no automatic trace and is passed over. That gives
    // exactly one line.
    const auto none = LogLineCapture::during([&] {
        control.UpdateActiveAutoTrace(static_cast<eMmtType>(44), CAutoTraceMeasurementActionControl::eFineTune, 5);
        control.UpdateActiveAutoTrace(static_cast<eMmtType>(21), CAutoTraceMeasurementActionControl::eFineTune, 5);
    });
    EXPECT_EQ(linesWith(none, balloon).size(), 1u);
    EXPECT_TRUE(script().fineTuneAsked.empty());
    EXPECT_EQ(control.getCurrFineTuneInd(), shown);

    // A traced follicle still in automatic mode takes the operator's tuning,
    // even once the controller has moved on to the next number.
    active()->SetAutoMode(true);
    control.calcMeasurementTool(UPoint(50, 60), 20, 30);
    // The follicle that was traced is no longer the current one, which is the case the tuning
    // below has to cope with.
    ASSERT_EQ(control.getCurrMmtInd(), 1);
    // Stands for a tool that accepted the new index, since the controller reads the value back
    // instead of trusting the number it sent.
    script().fineTune = 5;
    const auto tuned = LogLineCapture::during([&] {
        control.UpdateActiveAutoTrace(static_cast<eMmtType>(44), CAutoTraceMeasurementActionControl::eFineTune, 5);
    });
    // The tuning reached one follicle once; the untraced follicle was not asked.
    EXPECT_EQ(script().fineTuneAsked, std::vector<int>{5});
    EXPECT_EQ(control.getCurrFineTuneInd(), 5);
    EXPECT_TRUE(linesWith(tuned, balloon).empty());
}

TEST_F(AutoTraceActionControlTest, TypesTagsAndTheEngineOfThePackage)
{
    // With no follicle selected yet the type is 49. It becomes 44 once index 2 is selected further
    // down.
    EXPECT_EQ(control.getCurrMmtType(), 49);
    EXPECT_TRUE(control.isAutoTraceMmtType(44));
    EXPECT_FALSE(control.isAutoTraceMmtType(21));
    // The tag for type 44 is the letter that the IDs F1, F2 and F3 share; a type without automatic
    // trace gives an empty one.
    EXPECT_EQ(control.getMmtDescTag(44), L"F");
    EXPECT_EQ(control.getMmtDescTag(21), L"");
    EXPECT_EQ(control.getAutoTraceMode(), CAutoTraceMeasurementActionControl::eAutoTraceFollicle);
    // The result is 0 in a package with automatic follicles and -1 in Carotid, where there is
    // nothing to trace.
    EXPECT_EQ(control.createEngine(), 0);
    control.setCurrMmtInd(2, true, false);
    EXPECT_EQ(control.getCurrMmtType(), 44);

    switchTo(L"Carotid");
    EXPECT_EQ(control.getAutoTraceMode(), CAutoTraceMeasurementActionControl::eAutoTraceNone);
    EXPECT_EQ(control.createEngine(), -1);
    // The engine is shared through static functions of CAutoTrace, so it would stay in place for
    // later tests.
    CAutoTrace::DestroyEngine();
}

TEST_F(AutoTraceActionControlTest, FolliclesOfOneNumberAreHighlightedTogether)
{
    // Two tools are made of the same follicle F2, so that one number stands for more than one
    // tool.
    CMeasurementDescriptor second(*collection.findMeasurement(L"F2", L"Ovary"));
    std::vector<ScriptedFollicle*> tools;
    for (int n = 0; n < 2; ++n) {
        CMeasurementDescriptor copy(second);
        tools.push_back(static_cast<ScriptedFollicle*>(collection.CreateMmt(copy)));
        tools.back()->AddCaliper(UPoint(10 + n, 10));
        // Traced, so that the next one finishes it rather than discarding it.
        tools.back()->SetBoundaryPoints(box());
    }
    CMeasurementDescriptor first(*collection.findMeasurement(L"F1", L"Ovary"));
    auto* other = static_cast<ScriptedFollicle*>(collection.CreateMmt(first));
    other->AddCaliper(UPoint(30, 30));
    other->SetBoundaryPoints(box());
    // F1 starts out highlighted, so the test can see that the call below takes its highlight away.
    other->Highlight(true);

    // Index 1 is Follicle 2. The result counts the highlighted tools, and the one created last
    // becomes the active one.
    EXPECT_EQ(control.highlightActiveAutoTrace(1, 44), 2);
    EXPECT_EQ(collection.GetActiveMmt(), tools[1]);
    for (const ScriptedFollicle* tool : tools)
        EXPECT_EQ(tool->GetCalipers()[0].GetThickness(), 2u);
    // A thickness of 1 is the plain caliper, 2 the highlighted one.
    EXPECT_EQ(other->GetCalipers()[0].GetThickness(), 1u);
    EXPECT_EQ(control.highlightActiveAutoTrace(1, 21), 0);
}

TEST_F(AutoTraceActionControlTest, EnteringSwitchesTheToolToAutomaticAndFollowsPackageChanges)
{
    // Entering creates the first follicle and puts it into automatic mode without a further call.
    control.enterAutoTrace(true);
    ASSERT_TRUE(control.ifAutoTraceModeActive());
    ScriptedFollicle* follicle = active();
    ASSERT_NE(follicle, nullptr);
    EXPECT_EQ(follicle->GetName(), L"Follicle 1");
    EXPECT_TRUE(follicle->IsAutoMode());
    EXPECT_TRUE(control.isAutoTraceOn());

    // Connected: a package switch looks for the next free number again.
    const CPackage ovary = collection.m_packages.GetPackage();
    // The index is moved away from 0 first, so that the handler's work can be seen. Follicle 1 is
    // still untraced, so its number is the next free one.
    control.setCurrMmtInd(2, false, false);
    // The signal is raised by hand, since Ovary is already the current package.
    collection.m_packages.m_onPackageSwitched(ovary);
    EXPECT_EQ(control.getCurrMmtInd(), 0);

    follicle = active();
    ASSERT_NE(follicle, nullptr);
    // Set explicitly, so that the manual mode seen after exitAutoTrace() must come from that call.
    follicle->SetAutoMode(true);
    control.exitAutoTrace();
    EXPECT_FALSE(control.ifAutoTraceModeActive());
    EXPECT_FALSE(follicle->IsAutoMode());
    // The same steps as before leaving, but now the index stays at 2, because the controller no
    // longer listens to the signal.
    control.setCurrMmtInd(2, false, false);
    collection.m_packages.m_onPackageSwitched(ovary);
    EXPECT_EQ(control.getCurrMmtInd(), 2);

    // A reset goes back to index 0 and also forgets the descriptor.
    control.reset();
    EXPECT_EQ(control.getCurrMmtInd(), 0);
    EXPECT_EQ(control.getCurrMmtDesc(), nullptr);
}

} // namespace
