// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "TestTool.h"

#include "MeasurementScratch.h"
#include "Measurements/CMeasurementCollection.h"
#include "platform/gui/CWnd.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"
#include "Measurements/CAutoTrace.h"
#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementValue.h"
#include "foundation/kvzXMLNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the order in which the collection's tool signals arrive.
class EventLog {
public:
    // Each slot is bound to its handler before it is connected, and all handlers append to one
    // list, so the list shows the order across different signals.
    explicit EventLog(CMeasurementCollection& collection)
    {
        created.bind(this, &EventLog::onCreated);
        removed.bind(this, &EventLog::onRemoved);
        destroyed.bind(this, &EventLog::onDestroyed);
        fetus.bind(this, &EventLog::onFetus);
        collection.m_onCreateMeasurementTool.connect(&created);
        collection.m_onRemoveMeasurementTool.connect(&removed);
        collection.m_onDestroyMeasurementTool.connect(&destroyed);
        collection.m_onChangeFetus.connect(&fetus);
    }
    void onCreated(CMeasurement* tool) { events.push_back(L"create " + tool->GetID()); }
    void onRemoved(CMeasurement* tool) { events.push_back(L"remove " + tool->GetID()); }
    // The id is not read here, since this signal comes while the tool is being destroyed; the
    // remove event before it carries the id.
    void onDestroyed(CMeasurement*) { events.push_back(L"destroy"); }
    void onFetus(int index) { events.push_back(L"fetus " + std::to_wstring(index)); }

    std::vector<std::wstring> events;

private:
    cSlot<EventLog, void, CMeasurement*> created;
    cSlot<EventLog, void, CMeasurement*> removed;
    cSlot<EventLog, void, CMeasurement*> destroyed;
    cSlot<EventLog, void, int> fetus;
};

// A follicle traced from its seed: the boundary is a square around the seed
// whose side grows with the fine-tune index. Each one notes its number when it goes.
class FollicleTool : public CAutoTrace {
public:
    // Starts in automatic mode. Numbers come from a counter shared by all tests and keep growing,
    // so a test must compare remembered numbers, not fixed ones.
    FollicleTool() : m_number(++created()) { m_autoMode = true; }
    ~FollicleTool() override { gone().push_back(m_number); }

    void SetAutoMode(bool on) override { m_autoMode = on; }
    // Once this has run, CreateMmt no longer hands this tool back for its id but makes a new one.
    void Convert2Manual() override
    {
        m_autoMode = false;
        m_convertedToManual = true;
    }

    void GetItems(std::vector<CToolItem>& items) const override
    {
        for (const CToolItem& item : getDescriptor().getItems())
            items.push_back(item);
    }
    bool IsComplete() const override { return isValid(); }
    // A negative seed x leaves boundary and measurement as they are. With seed (5000, 6000) and
    // index 0, half is 1000, the corners span x 4000 to 6000 and y 5000 to 7000, and D is the
    // distance between the first two corners, 2000 apart.
    void CalcValue() override
    {
        const UPoint seed = GetSeedPos();
        if (seed.x < 0)
            return;
        const int half = 1000 * (GetFineTuneIndex() + 1);
        SetBoundaryPoints({UPoint(seed.x - half, seed.y - half), UPoint(seed.x + half, seed.y - half),
                     UPoint(seed.x + half, seed.y + half), UPoint(seed.x - half, seed.y + half)});
        SetMeasurement(L"D", CalcDistance(GetBoundaryPoints()[0], GetBoundaryPoints()[1]));
    }
    const char* GetToolStringID() const override { return "mmt.name.follicle"; }

    // The factory finds creators by class name, so this has to run after the fixture's
    // constructor, which registers TestTool, and before the first tool of the type is created.
    static void registerFor(int type)
    {
        CMeasurementFactory::RegisterClass(CMeasurementFactory::GetClassName(static_cast<eMmtType>(type)),
                                           [](bool) -> CMeasurement* { return new FollicleTool; });
    }
    static int& created()
    {
        static int count = 0;
        return count;
    }
    // Numbers in order of destruction, kept across tests. Clear the list right before the step
    // whose deletions are to be read.
    static std::vector<int>& gone()
    {
        static std::vector<int> numbers;
        return numbers;
    }
    int number() const { return m_number; }
    using CMeasurement::DeleteMeasurement;

private:
    int m_number;
};

// Gives each test a collection loaded from a scratch measurements file with application 2
// selected, plus a window that serves as the tools' zone. Type 44 yields a FollicleTool only in
// tests that call registerFor(44); the ids passed to complete() must belong to types built as
// TestTool.
class MeasurementCollectionTest : public ::testing::Test {
protected:
    MeasurementCollectionTest()
    {
        // Qt needs its application object before a window is created, so this comes before
        // CreateEx.
        qtTestApp();
        TestTool::registerAll();
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 200, 200), nullptr, 0);
        // The auto attribute decides what follows a finished tool. With 1, A leads on to B; with
        // 3, N leads to F and passes its point along; with 2, the Ovary tools repeat until each
        // has autoNum measurements. Tests depend on the order of the entries as well as on these
        // values.
        scratch.settings("measurements.xml", R"(<measurements><application id="2"><package name="Carotid">
          <measurement id="A" name="First" type="21" auto="1" fetus="1"><item id="D" name="D"/></measurement>
          <measurement id="B" name="Second" type="21" auto="1"><item id="D" name="D"/></measurement>
          <measurement id="L" name="Follicle" type="21" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="N" name="Next" type="21" auto="3"><item id="D" name="D"/></measurement>
          <measurement id="F" name="Fetal" type="30" fetus="1" separationChar="-"><item id="D" name="D"/></measurement>
          </package><package name="Ovary">
          <measurement id="R" name="Right" type="44" autoFollicleTrace="1" auto="2" autoNum="1"><item id="D" name="D"/></measurement>
          <measurement id="S" name="Second" type="44" autoFollicleTrace="1" auto="2" autoNum="2"><item id="D" name="D"/></measurement>
          <measurement id="T" name="Third" type="21" auto="2" autoNum="2"><item id="D" name="D"/></measurement>
          </package></application></measurements>)");
        collection.m_packages.Load();
        collection.m_packages.SetApp(2);
    }
    ~MeasurementCollectionTest() override
    {
        // Tools go first, while the descriptors they were created from still exist; the packages
        // that hold those descriptors follow.
        collection.Clear();
        CPackage::DeleteAll();
    }

    // The id must exist in the package, since the result is dereferenced. The reference is to the
    // package's own descriptor, so its address can be compared with what the collection returns.
    CMeasurementDescriptor& tool(const wchar_t* id, const wchar_t* package = L"Carotid")
    {
        return *collection.findMeasurement(id, package);
    }
    // A follicle of the ovary package traced around the seed.
    FollicleTool* traced(const wchar_t* id, const UPoint& seed)
    {
        // Gives null if the type is not registered as FollicleTool. A tool of this id that is
        // still automatic comes back from CreateMmt, so a second call without a conversion in
        // between moves the seed of the same tool. The seed must be set before CalcValue, which
        // otherwise computes nothing.
        auto* follicle = dynamic_cast<FollicleTool*>(collection.CreateMmt(tool(id, L"Ovary")));
        if (!follicle)
            return nullptr;
        follicle->SetZoneHandle(zone.GetSafeHwnd());
        follicle->SetSeedPos(seed, 40.0f, 30.0f);
        follicle->CalcValue();
        return follicle;
    }
    // Creates the tool and places its two calipers, which publishes its distance.
    TestTool* complete(const wchar_t* id)
    {
        // The cast is unchecked and needs a type registered as TestTool. The calipers lie 5000
        // apart, as 3000 and 4000 are the legs of a right triangle, and the last one is where a
        // following tool may start.
        auto* created = static_cast<TestTool*>(collection.CreateMmt(tool(id)));
        created->SetZoneHandle(zone.GetSafeHwnd());
        created->AddCaliper(UPoint(0, 0));
        created->AddCaliper(UPoint(3000, 4000));
        created->CalcValue();
        return created;
    }

    MeasurementScratch scratch;
    CWnd zone;
    CMeasurementCollection collection;
};

TEST_F(MeasurementCollectionTest, CreateListsWiresActivatesAndSignalsATool)
{
    EventLog log(collection);
    CMeasurement* created = collection.CreateMmt(tool(L"A"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(collection.GetMmtCount(), 1);
    EXPECT_EQ(collection.GetActiveMmt(), created);
    EXPECT_TRUE(collection.IsLastMeasurementTool(created));
    // One past the only tool: the answer is null.
    EXPECT_EQ(collection.GetMmt(1), nullptr);

    // Wired: its destruction leaves the list, removal signalled before destruction.
    delete created;
    EXPECT_EQ(collection.GetMmtCount(), 0);
    EXPECT_EQ(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"create A", L"remove A", L"destroy"}));

    // A null creator makes CreateMmt return null without a list entry or a signal, so the log
    // stays at three events. The registration is shared, hence registerAll right after.
    CMeasurementFactory::RegisterClass(CMeasurementFactory::GetClassName(static_cast<eMmtType>(21)), nullptr);
    EXPECT_EQ(collection.CreateMmt(tool(L"A")), nullptr);
    TestTool::registerAll();
    EXPECT_EQ(collection.GetMmtCount(), 0);
    EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(MeasurementCollectionTest, DeactivationStartsTheNextToolOnce)
{
    ASSERT_TRUE(collection.m_packages.SwitchPackage(0));
    TestTool* first = complete(L"A");
    // Finishing deactivates A, and its auto="1" makes the collection create and activate B.
    first->Finish();
    ASSERT_EQ(collection.GetMmtCount(), 2);
    EXPECT_EQ(collection.GetActiveMmt()->GetID(), L"B");
    // A is finished already, so no third tool appears.
    first->Finish();
    EXPECT_EQ(collection.GetMmtCount(), 2);
}

TEST_F(MeasurementCollectionTest, FinalizeKeepsTheNextDescriptionOrTheDiscardedOne)
{
    ASSERT_TRUE(collection.m_packages.SwitchPackage(0));
    TestTool* first = complete(L"A");
    // Marked as cascaded, A stays listed when finalized, and B is only remembered as the next
    // descriptor instead of being created.
    first->SetCascaded();
    EXPECT_TRUE(collection.FinalizeActiveMeasurement());
    ASSERT_NE(collection.GetNextDescriptor(), nullptr);
    EXPECT_EQ(collection.GetNextDescriptor()->getId(), L"B");
    EXPECT_EQ(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetMmtCount(), 1);

    // This B has no calipers, so finalizing discards it and remembers its own descriptor as next.
    // The last call finds no active tool and returns false.
    collection.CreateMmt(tool(L"B"));
    EXPECT_TRUE(collection.FinalizeActiveMeasurement());
    EXPECT_EQ(collection.GetNextDescriptor()->getId(), L"B");
    EXPECT_EQ(collection.GetMmtCount(), 1);
    EXPECT_FALSE(collection.FinalizeActiveMeasurement());
}

TEST_F(MeasurementCollectionTest, FetusCountAndIndex)
{
    EventLog log(collection);
    // With the initial count there is no other fetus to go to, so the index stays 0 and nothing is
    // signalled.
    collection.NextFetus();
    EXPECT_EQ(collection.GetCurrentFetus(), 0);
    EXPECT_TRUE(log.events.empty());

    // Counts are held within 1 to 8. The case of 4 comes last because the steps below need four
    // fetuses.
    const struct {
        int count;
        int stored;
    } counts[] = {{12, 8}, {0, 1}, {-3, 1}, {4, 4}};
    for (const auto& c : counts) {
        collection.SetFetusCount(c.count);
        EXPECT_EQ(collection.GetFetusCount(), c.stored) << c.count;
    }
    // With indices 0 to 3 the steps wrap both ways: 3 goes on to 0, and 0 back to 3. Index 4 is
    // out of range and changes nothing.
    collection.SetCurrentFetus(3);
    collection.NextFetus();
    EXPECT_EQ(collection.GetCurrentFetus(), 0);
    collection.PreviousFetus();
    EXPECT_EQ(collection.GetCurrentFetus(), 3);
    collection.SetCurrentFetus(4);
    EXPECT_EQ(collection.GetCurrentFetus(), 3);
    log.events.clear();
    // Index 3 does not exist among two fetuses, so the current one falls back to 0 and that change
    // is signalled once.
    collection.SetFetusCount(2);
    EXPECT_EQ(collection.GetCurrentFetus(), 0);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"fetus 0"}));
}

TEST_F(MeasurementCollectionTest, CountsOfAToolAcrossFetuses)
{
    collection.SetFetusCount(2);
    complete(L"A");
    collection.SetCurrentFetus(1);
    complete(L"A");
    EXPECT_EQ(collection.GetMmtCount(L"A", false), 1u);
    collection.SetCurrentFetus(0);
    EXPECT_EQ(collection.GetMmtCount(L"A", false), 1u);
    // The newest value belongs to fetus 1. Set to -1, which wraps to the largest unsigned number,
    // it is also counted while fetus 0 is current, so 1 becomes 2.
    CMeasurementsApp::instance().m_valueStack.back().second->setFetus(static_cast<unsigned int>(-1));
    EXPECT_EQ(collection.GetMmtCount(L"A", false), 2u);
}

TEST_F(MeasurementCollectionTest, ClearToolsKeepsTheTwoDimensionalTools)
{
    TestTool* first = complete(L"A");
    TestTool* second = complete(L"B");
    // With true both tools survive, but neither stays active; false empties the list.
    collection.ClearTools(true);
    ASSERT_EQ(collection.GetMmtCount(), 2);
    EXPECT_EQ(collection.GetMmt(0), first);
    EXPECT_EQ(collection.GetMmt(1), second);
    EXPECT_EQ(collection.GetActiveMmt(), nullptr);
    collection.ClearTools(false);
    EXPECT_EQ(collection.GetMmtCount(), 0);
}

// Starts a tool whenever a clearing of the collection is over, as a page
// following an auto-selecting package does.
class RestartingListener {
public:
    // Both references are kept, so collection and descriptor must outlive the listener's last
    // signal.
    RestartingListener(CMeasurementCollection& collection, CMeasurementDescriptor& next)
        : m_collection(collection), m_next(next)
    {
        m_slot.bind(this, &RestartingListener::onClearTools);
        collection.m_onClearTools.connect(&m_slot);
    }
    int started = 0;

private:
    void onClearTools(bool starting)
    {
        // Acts only on the signal that ends a clearing, and counts only tools that were really
        // created.
        if (!starting && m_collection.CreateMmt(m_next))
            ++started;
    }
    CMeasurementCollection& m_collection;
    CMeasurementDescriptor& m_next;
    cSlot<RestartingListener, void, bool> m_slot;
};

TEST_F(MeasurementCollectionTest, ACollectionBeingDestroyedStartsNoTool)
{
    // A collection of its own, so that it can be destroyed while the fixture's one is still there
    // to show that no live tool is left.
    auto doomed = std::make_unique<CMeasurementCollection>();
    RestartingListener listener(*doomed, tool(L"A"));
    // Proves that the listener does start a tool after an ordinary clearing; without this the
    // unchanged count after reset() would say nothing.
    doomed->ClearTools(false);
    EXPECT_EQ(listener.started, 1);
    doomed.reset();
    // The live tools are process-wide: one started in answer to the last
    // clearing would outlive its collection here.
    EXPECT_EQ(listener.started, 1);
    EXPECT_EQ(collection.GetMmtCount(), 0);
}

// A tool that is still being placed steps back one point instead of going.
class SteppingTool : public TestTool {
public:
    // Never complete and always able to step back, which leads DeleteLastMeasurement to GoBack
    // instead of a deletion.
    bool IsComplete() const override { return false; }
    bool GoBack() override { return true; }
};

TEST_F(MeasurementCollectionTest, AToolThatStepsBackStaysListed)
{
    // Replaces the creator for one tool only; registerAll puts TestTool back once it exists.
    CMeasurementFactory::RegisterClass(CMeasurementFactory::GetClassName(static_cast<eMmtType>(21)),
                                       [](bool) -> CMeasurement* { return new SteppingTool; });
    CMeasurement* stepping = collection.CreateMmt(tool(L"A"));
    TestTool::registerAll();
    // Not active, so finalizing first does not discard it.
    collection.m_pActiveMmt = nullptr;
    // False, because the tool took a step back and nothing was deleted.
    EXPECT_FALSE(collection.DeleteLastMeasurement(L"", true));
    EXPECT_EQ(collection.GetMmtCount(), 1);
    EXPECT_EQ(collection.GetMmt(0), stepping);
}

TEST_F(MeasurementCollectionTest, DeleteLastRemovesTheMostRecentTool)
{
    complete(L"A");
    TestTool* second = complete(L"B");
    const auto lines = LogLineCapture::during([&] { EXPECT_TRUE(collection.DeleteLastMeasurement(L"", true)); });
    // B is not marked autoFollicleTrace, so it goes alone and leaves one line.
    EXPECT_EQ(linesWith(lines, L"deleting mmt: complete[1]").size(), 1u);
    ASSERT_EQ(collection.GetMmtCount(), 1);
    EXPECT_NE(collection.GetMmt(0), second);
}

TEST_F(MeasurementCollectionTest, FinishLabelsTheFetusAndNumbersAgainstEarlierTools)
{
    collection.SetFetusCount(2);
    collection.SetCurrentFetus(1);
    TestTool* fetal = complete(L"F");
    fetal->Finish();
    ASSERT_GE(fetal->GetCaliperCount(), 1u);
    // Fetus index 1 is shown as B, and the number 1 is joined to item D by the measurement's
    // separationChar. The trailing space is part of the text.
    EXPECT_EQ(fetal->GetCalipers().front().GetText(), L"B D-1 ");
    fetal->UpdateDisplay(true);
    ASSERT_FALSE(fetal->GetDisplays().empty());
    // The display line keeps the fetus letter but has no number after the item.
    EXPECT_NE(fetal->GetDisplays().front().second.first.find(L"B D: "), std::wstring::npos);
}

TEST_F(MeasurementCollectionTest, TriggerOfAToolThatIsNotActiveActivatesIt)
{
    TestTool* first = complete(L"A");
    // Set directly, so the tool is not deactivated in the usual way and stays listed and complete.
    collection.m_pActiveMmt = nullptr;
    SignalCounter activations(first->m_activateSignal);
    first->Trigger();
    EXPECT_EQ(activations.count, 1);
    EXPECT_EQ(collection.GetActiveMmt(), first);
    // Already active now, so no second activation is signalled.
    first->Trigger();
    EXPECT_EQ(activations.count, 1);
}

TEST_F(MeasurementCollectionTest, RestoredValueTakesItsTypeFromTheCollection)
{
    ScratchFolder folder;
    // The element has no type of its own. The 30 is that of F in Carotid, so the test needs the
    // packages loaded by the fixture although it names no collection.
    XmlText document(R"(<value id="F" packageName="Carotid" name="D"/>)", folder);
    const CMeasurementValue restored(document.root());
    EXPECT_EQ(static_cast<int>(restored.getMmtType()), 30);
}

TEST_F(MeasurementCollectionTest, CalculatedItemCopiesTheFormulaOfItsId)
{
    // Written after the fixture has loaded the packages, so the calculations need their own Load.
    scratch.settings("calculations.xml", R"(<calculations><calc id="RATIO" name="Ratio"><f>[A.D]/2</f></calc>
      </calculations>)");
    collection.m_calculations.Load();
    const CCalculation calculation(CToolItem(L"RATIO", L"Ratio", CValue::UNIT_NONE, true));
    EXPECT_EQ(calculation.getCalculation(), L"[A.D]/2");
    // An id without a formula gives an empty text.
    EXPECT_TRUE(CCalculation(CToolItem(L"OTHER", L"Other", CValue::UNIT_NONE, true)).getCalculation().empty());
}

TEST_F(MeasurementCollectionTest, DeletingAGroupTakesEveryCompleteToolOfItsIdMostRecentFirst)
{
    TestTool* other = complete(L"A");
    complete(L"L");
    complete(L"L");
    complete(L"L");
    // L is marked autoFollicleTrace, so one request deletes all three of its tools, each with its
    // own log line, and leaves A.
    std::vector<std::wstring> lines = LogLineCapture::during([&] {
        EXPECT_TRUE(collection.DeleteLastMeasurement(L"", true));
    });
    ASSERT_EQ(collection.GetMmtCount(), 1);
    EXPECT_EQ(collection.GetMmt(0), other);
    EXPECT_EQ(linesWith(lines, L"deleting mmt: complete[1]").size(), 3u);
}

TEST_F(MeasurementCollectionTest, ModeThreeContinuesAtTheFinishedToolsPoint)
{
    ASSERT_TRUE(collection.m_packages.SwitchPackage(0));
    struct Points {
        void on(const UPoint& point) { seen.push_back(point); }
        std::vector<UPoint> seen;
        cSlot<Points, void, const UPoint&> slot;
    } points;
    points.slot.bind(&points, &Points::on);
    collection.m_onMoveToPoint.connect(&points.slot);

    TestTool* finished = complete(L"N");
    // Differs from the last caliper at (3000, 4000) so that the two can be told apart: the signal
    // carries the current point, while the next tool starts at the caliper.
    finished->SetCurrentPt(UPoint(1000, 2000));
    const auto lines = LogLineCapture::during([&] { finished->Finish(); });
    ASSERT_EQ(points.seen.size(), 1u);
    EXPECT_EQ(points.seen.front(), UPoint(1000, 2000));
    // The package's following tool starts at the finished tool's last caliper.
    ASSERT_EQ(collection.GetMmtCount(), 2);
    EXPECT_EQ(collection.GetActiveMmt()->GetID(), L"F");
    EXPECT_EQ(collection.GetActiveMmt()->GetCurrentPt(), UPoint(3000, 4000));
    for (const wchar_t* text : {L"GetNextMmt ", L"NewMeasurement ", L"ENTRY mmt [", L"EXIT m_pActiveMmt ["})
        EXPECT_FALSE(linesWith(lines, text).empty()) << text;
}

TEST_F(MeasurementCollectionTest, ToolsCopyTheVariablesOfTheirZoneWindow)
{
    auto* created = static_cast<TestTool*>(collection.CreateMmt(tool(L"A")));
    created->SetZoneHandle(zone.GetSafeHwnd());
    // Nothing is stored for the zone window yet, so there is nothing to copy.
    EXPECT_FALSE(created->SetVariables());
    // The same variable is stored for the zone and for a null window; the tool must get the zone's
    // 7, not the 9.
    collection.SetVariable(mvLayout, 7, zone.GetSafeHwnd());
    collection.SetVariable(mvLayout, 9, nullptr);
    ASSERT_TRUE(created->SetVariables());
    EXPECT_EQ(created->GetVariable(mvLayout), 7);
    collection.ClearVariables();
    EXPECT_EQ(collection.GetVariables(zone.GetSafeHwnd()), nullptr);
}

} // namespace

namespace {

// An engine that only keeps what it is told and answers the level it is given.
class SeedOnlyEngine : public CAutoTraceComputeEngine {
public:
    // The overrides compute nothing, because FollicleTool builds its own boundary and the test
    // only reads back the seed and region that the base class keeps.
    SeedOnlyEngine() : CAutoTraceComputeEngine(eFollicleEngine) {}
    void CalcOutputBoundary(std::vector<UPoint>&) override {}
    void ResetAlgorithmParam() override {}
    int SetOverallLevel(int level) override { return level; }
};

} // namespace

TEST_F(MeasurementCollectionTest, TracedToolTakesItsSeedAndTheSharedEngineFollowsIt)
{
    FollicleTool::registerFor(44);
    // Ownership moves to CAutoTrace, so the raw pointer taken next is valid only until the engine
    // is removed at the end of the test.
    CAutoTrace::InstallEngine(std::make_unique<SeedOnlyEngine>());
    CAutoTraceComputeEngine* engine = CAutoTrace::GetEngine();
    // An engine of this kind is already installed and is kept, not replaced.
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
    EXPECT_EQ(CAutoTrace::GetEngine(), engine);

    FollicleTool* follicle = traced(L"R", UPoint(5000, 6000));
    ASSERT_NE(follicle, nullptr);
    EXPECT_TRUE(follicle->IsAutoMode());
    EXPECT_TRUE(follicle->isValid());
    ASSERT_EQ(follicle->GetCaliperCount(), 1u);
    EXPECT_EQ(follicle->GetCaliperPt(0), UPoint(5000, 6000));
    EXPECT_EQ(engine->GetSeed(), UPoint(5000, 6000));
    EXPECT_FLOAT_EQ(engine->GetRoiX(), 40.0f);
    EXPECT_FLOAT_EQ(engine->GetRoiY(), 30.0f);
    // A negative x is refused, and the shared engine keeps the former seed.
    EXPECT_FALSE(follicle->SetSeedPos(UPoint(-1, 10), 1, 1));
    EXPECT_EQ(engine->GetSeed(), UPoint(5000, 6000));
    ASSERT_TRUE(follicle->SetSeedPos(UPoint(5000, 6000), 40.0f, 30.0f));

    // The boundary is recomputed without a call to CalcValue here: half becomes 1000 * 3 = 3000,
    // so the side is 6000.
    follicle->SetFineTuneIndex(2);
    EXPECT_EQ(follicle->GetBoundaryPoints()[1].x - follicle->GetBoundaryPoints()[0].x, 6000);
    EXPECT_EQ(follicle->GetFineTuneMax(), 20);
    follicle->SetDistanceTuneIndex(4);
    EXPECT_EQ(follicle->GetDistanceTuneIndex(), 4);

    // The engine is shared between tests, so it is removed before the next one.
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eNoEngine);
    EXPECT_EQ(CAutoTrace::GetEngine(), nullptr);
}

TEST_F(MeasurementCollectionTest, CreateReusesAToolStillTracedAutomatically)
{
    FollicleTool::registerFor(44);
    EventLog log(collection);
    FollicleTool* first = traced(L"R", UPoint(1000, 1000));
    ASSERT_NE(first, nullptr);
    // Still automatic: the same tool comes back, neither listed nor signalled again.
    EXPECT_EQ(collection.CreateMmt(tool(L"R", L"Ovary")), first);
    EXPECT_EQ(collection.GetMmtCount(), 1);
    EXPECT_EQ(log.events, std::vector<std::wstring>{L"create R"});

    // Turns the traced tool to manual, after which the same request yields a second tool.
    collection.ConvertAutoTrace(&tool(L"R", L"Ovary"));
    EXPECT_FALSE(first->IsAutoMode());
    CMeasurement* second = collection.CreateMmt(tool(L"R", L"Ovary"));
    EXPECT_NE(second, first);
    EXPECT_EQ(collection.GetMmtCount(), 2);
}

TEST_F(MeasurementCollectionTest, RepeatModeSkipsAToolStillTracedAutomatically)
{
    FollicleTool::registerFor(44);
    ASSERT_TRUE(collection.m_packages.SwitchPackage(1));
    FollicleTool* second = traced(L"S", UPoint(1000, 1000));
    ASSERT_NE(second, nullptr);
    // Traced, but its measurement not yet taken.
    second->DeleteMeasurement(L"D");
    FollicleTool* right = traced(L"R", UPoint(9000, 9000));
    ASSERT_NE(right, nullptr);

    // R has its one measurement; S still lacks one but is being traced.
    const CMeasurementDescriptor* next = collection.GetNextMmt(right);
    ASSERT_NE(next, nullptr);
    // R has reached its autoNum of 1 and S is passed over while it is automatic, which leaves T.
    EXPECT_EQ(next->getId(), L"T");

    collection.ConvertAutoTrace(&tool(L"S", L"Ovary"));
    next = collection.GetNextMmt(right);
    ASSERT_NE(next, nullptr);
    // Now manual and still short of its two measurements, S comes before T in the package.
    EXPECT_EQ(next->getId(), L"S");
}

TEST_F(MeasurementCollectionTest, GroupDeletionGoesMostRecentFirstAndSparesOtherTools)
{
    FollicleTool::registerFor(44);
    FollicleTool* other = traced(L"S", UPoint(500, 500));
    ASSERT_NE(other, nullptr);
    other->Convert2Manual();
    std::vector<int> numbers;
    for (int n = 0; n < 3; ++n) {
        FollicleTool* follicle = traced(L"R", UPoint(1000 * (n + 1), 1000));
        ASSERT_NE(follicle, nullptr);
        // Without the conversion the next traced(L"R") would return this same tool, and the group
        // would have one member instead of three.
        follicle->Convert2Manual();
        numbers.push_back(follicle->number());
    }
    // Drops numbers left by earlier tests, so the list holds only what the deletion below
    // destroys.
    FollicleTool::gone().clear();
    EXPECT_TRUE(collection.DeleteLastMeasurement(L"", true));
    // Only tools with the id of the newest one go. S is a follicle tool too, but has another id
    // and stays.
    EXPECT_EQ(FollicleTool::gone(), (std::vector<int>{numbers[2], numbers[1], numbers[0]}));
    ASSERT_EQ(collection.GetMmtCount(), 1);
    EXPECT_EQ(collection.GetMmt(0), other);
}

namespace {

// The package queries look at the live tools and at the values on the stack.
TEST_F(MeasurementCollectionTest, PackageQueriesOverToolsAndStackedValues)
{
    const int carotid = collection.m_packages.GetPackageByName(L"Carotid", 2).GetID();
    const int ovary = collection.m_packages.GetPackageByName(L"Ovary", 2).GetID();
    ASSERT_TRUE(collection.m_packages.SwitchPackage(carotid));
    collection.Clear();
    EXPECT_EQ(collection.GetLastMmtInValueStack(-1), nullptr);

    FollicleTool::registerFor(44);
    TestTool* first = complete(L"A");
    TestTool* second = complete(L"B");
    ASSERT_NE(traced(L"R", UPoint(5000, 5000)), nullptr);
    // A tool named "General" stays with its study; the package has no tool of that name.
    CMeasurementDescriptor general = tool(L"A");
    // Renames a copy; the package's own descriptor of A keeps its name.
    general.setName(L"General");
    auto* generic = static_cast<TestTool*>(collection.CreateMmt(general));
    ASSERT_NE(generic, nullptr);
    generic->AddCaliper(UPoint(0, 0));
    generic->AddCaliper(UPoint(0, 1000));
    generic->CalcValue();
    // Gets no calipers, so it counts as a tool but not as one with a result.
    CMeasurement* open = collection.CreateMmt(tool(L"N"));
    ASSERT_NE(open, nullptr);

    std::vector<CMeasurement*> inPackage;
    // R is live too, but belongs to Ovary and is left out.
    EXPECT_EQ(collection.GetMmtInActivePackage(inPackage), 4);
    EXPECT_EQ(inPackage, (std::vector<CMeasurement*>{first, second, generic, open}));
    // Only tools with results count.
    EXPECT_EQ(collection.CountMeasurementInPackage(-1), 3);
    EXPECT_EQ(collection.CountMeasurementInPackage(ovary), 1);
    EXPECT_EQ(collection.CountMeasurementInPackage(99), 0);
    EXPECT_EQ(collection.GetTransferableMmtCount(), 3);

    std::vector<CMeasurementDescriptor*> stacked;
    EXPECT_EQ(collection.GetMmtsInValueStack(stacked), 3);
    // The value of General is counted, but its entry is null because no descriptor of the package
    // matches it.
    EXPECT_EQ(stacked, (std::vector<CMeasurementDescriptor*>{&tool(L"A"), &tool(L"B"), nullptr}));
    EXPECT_EQ(collection.GetLastMmtInValueStack(-1), nullptr) << "the newest value names no tool of the package";
    // Takes the General value out of consideration. R's value is newer than B's but belongs to
    // Ovary, so B is the answer for the active package.
    generic->Reset();
    EXPECT_EQ(collection.GetLastMmtInValueStack(-1), &tool(L"B"));
    EXPECT_EQ(collection.GetLastMmtInValueStack(ovary), &tool(L"R", L"Ovary"));
    EXPECT_EQ(collection.GetLastMmtInValueStack(99), nullptr);
    EXPECT_FALSE(collection.GenericOnlyAvailable());
    EXPECT_EQ(collection.m_currentWindow, nullptr);
}

} // namespace
