#include "ConsoleTestBench.h"
#include "sysutil/LogLineCapture.h"

#include "commonui/utilsOrvena.h"
#include "console/CConsole.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleHold.h"
#include "console/TouchSerialDriver.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace console_singleton_test {

constexpr const wchar_t* kHwOptions = L"System\\HW Options";

// What the recording consoles did, across the consoles of one test.
struct ConsoleRecord {
    int made = 0;
    int initialized = 0;
    int shutDown = 0;
    int deleted = 0;
    int holds = 0;
    int refreshes = 0;
    std::vector<std::wstring> madeFolders;
    std::wstring baseAtInitialize;
    std::wstring activeAtInitialize;
    std::vector<std::array<int, 3>> knobEvents;
    bool initializeResult = true;
};
ConsoleRecord record;

// A console type that records what the singleton does with it.
class RecordingConsole : public CConsole {
public:
    explicit RecordingConsole(const wchar_t* row)
    {
        ++record.made;
        record.madeFolders.emplace_back(row);
    }
    ~RecordingConsole() override { ++record.deleted; }

    using CConsole::m_knobSlot;

    bool Initialize() override
    {
        ++record.initialized;
        record.baseAtInitialize = kvzPath::getPath(kvzPath::BaseProtocol, L"");
        record.activeAtInitialize = kvzPath::getPath(kvzPath::ActiveProtocol, L"");
        return record.initializeResult;
    }
    void Shutdown() override { ++record.shutDown; }
    int HoldLEDs() override { return ++record.holds; }
    int RefreshLEDs() override { return ++record.refreshes; }
    void OnKnobEvent(int kind, int knob, int value) override { record.knobEvents.push_back({kind, knob, value}); }
    EResolution GetResolution() const override { return eResolution800x600; }

    void ShowCalibration() override {}
    bool IsCalibrationShown() override { return false; }
    int LoadLayouts() override { return 0; }
    void SetInputRestricted(bool) override {}
    void HandleMouse(UINT, int, const CPoint&) override {}
    int SetLED(LEDCommand*, UINT) override { return 0; }
    void ShowStatusReport() override {}
    void OpenLayout(const wchar_t*) override {}
    void OpenLayoutByMode(imagingMode, bool) override {}
    void OpenLastLayout() override {}
    void EnableTouch() override {}
    void DisableTouch() override {}
    bool GetTGC(int*) override { return false; }
    HWND GetTouchWindow() override { return nullptr; }
    CString GetLayoutName() override { return CString(); }
    void ShowKeyboard(bool) override {}
    int IsWorksheetHidden() override { return 1; }
    int WriteContrast(int, int, int) override { return 0; }
    int WriteBrightness(int, int, int) override { return 0; }
    int WriteBacklight(int) override { return 0; }
    int ReadContrast(unsigned char*, unsigned char*, unsigned char*) override { return 0; }
    int ReadBrightness(unsigned char*, unsigned char*, unsigned char*) override { return 0; }
    int ReadBacklight(unsigned char*) override { return 0; }
    bool SetBrightness(int, int, int) override { return false; }
    bool SetContrast(int, int, int) override { return false; }
    bool SetBacklight(int) override { return false; }
    int InitRegisters() override { return 0; }
    int RestoreDefaults() override { return 0; }
    bool ResetTouch() override { return false; }
    CString GetDisplayName() override { return CString(); }
};

CConsole* makeAmulet() { return new RecordingConsole(L"amulet"); }
CConsole* makeCommon() { return new RecordingConsole(L"wqz"); }
CConsole* makeStelvo() { return new RecordingConsole(L"stelvo"); }
// As the Quarro console does, its constructor sets the console type.
CConsole* makeQuarro()
{
    utilsOrvena::SetConsoleType(eConsoleQuarro);
    return new RecordingConsole(L"quarro");
}
CConsole* makeTellun() { return new RecordingConsole(L"tellun"); }

struct Row {
    int lcdType;
    bool noTouchBoard;
    ConsoleFactory::ConsoleMaker maker;
};
const std::vector<Row> kRows{{171, true, makeAmulet},
                             {171, false, makeCommon},
                             {192, false, makeStelvo},
                             {203, false, makeQuarro},
                             {256, false, makeTellun}};

class ConsoleSingletonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        record = ConsoleRecord();
        for (const Row& row : kRows)
            m_previous.push_back(ConsoleFactory::RegisterConsole(row.lcdType, row.noTouchBoard, row.maker));
        kvzPath::setPath(kvzPath::Protocols, (bench.scratch().path() / "Protocols").wstring());
        CConsole::SetEditor(false);
    }
    void TearDown() override
    {
        CConsole::DestroyInstance();
        CTouchSerialDriver::DestroyInstance();
        // The library's own console types come back for the tests after these.
        for (std::size_t i = 0; i < kRows.size(); ++i)
            ConsoleFactory::RegisterConsole(kRows[i].lcdType, kRows[i].noTouchBoard, m_previous[i]);
        for (int id : {kvzPath::Protocols, kvzPath::BaseProtocol, kvzPath::ActiveProtocol})
            kvzPath::setPath(id, L"");
        CConsole::SetEditor(false);
        utilsOrvena::SetConsoleType(eConsoleUnknown);
    }
    std::wstring protocols(const std::wstring& folder) const
    {
        return kvzPath::cleanPath((bench.scratch().path() / "Protocols" / folder).wstring());
    }
    // The console of one choice, with how many searches it took.
    CConsole* choose(int& searches)
    {
        CConsole* console = nullptr;
        const auto lines = LogLineCapture::during([&] { console = CConsole::GetInstance(); });
        searches = static_cast<int>(linesWith(lines, L"Searching COM ports for the touch screen.").size());
        return console;
    }

    ConsoleTestBench bench;
    std::vector<ConsoleFactory::ConsoleMaker> m_previous;
};


TEST_F(ConsoleSingletonTest, TheProfileAndTheSearchChooseTheConsoleType)
{
    struct Case {
        const char* what;
        int debugStelvo;
        int debugTouchOnWqz;
        std::optional<int> overrideLcdType;
        const wchar_t* made;
        const wchar_t* folder;
        int searches;
    };
    const std::vector<Case> cases{
        {"Stelvo skips the search", 1, 0, 171, L"stelvo", L"default_stelvo", 0},
        {"touch on WQZ wins", 1, 1, {}, L"quarro", L"default_quarro", 0},
        {"override without a board", 0, 0, 187, L"wqz", L"default_wqz", 1},
        {"nothing found", 0, 0, {}, L"amulet", L"default_amulet", 1},
        {"Tellun override", 0, 0, 256, L"tellun", L"default_tellun", 1},
        {"no such type", 0, 0, 99, nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record = ConsoleRecord();
        bench.setProfile(kHwOptions, L"DebugStelvo", c.debugStelvo);
        bench.setProfile(kHwOptions, L"DebugTouchOnWqz", c.debugTouchOnWqz);
        bench.setProfile(kHwOptions, L"OverrideLcdType", c.overrideLcdType.value_or(0));
        int searches = -1;
        CConsole* console = choose(searches);
        EXPECT_EQ(c.searches, searches);
        if (!c.made) {
            EXPECT_EQ(nullptr, console);
            EXPECT_EQ(0, record.made);
            // Nothing is remembered: the next call searches again.
            EXPECT_EQ(nullptr, choose(searches));
            EXPECT_EQ(1, searches);
            continue;
        }
        ASSERT_NE(nullptr, console);
        EXPECT_EQ(std::vector<std::wstring>{c.made}, record.madeFolders);
        EXPECT_EQ(1, record.initialized);
        EXPECT_EQ(protocols(c.folder), record.baseAtInitialize);
        EXPECT_EQ(record.baseAtInitialize, record.activeAtInitialize);
        // Once made, the singleton is only handed out.
        EXPECT_EQ(console, choose(searches));
        EXPECT_EQ(0, searches);
        CConsole::DestroyInstance();
        EXPECT_EQ(1, record.shutDown);
        EXPECT_EQ(1, record.deleted);
    }
}

TEST_F(ConsoleSingletonTest, TheStelvoChoiceLeavesTheBoardUntouchedAndAFoundBoardIsUsed)
{
    sysutil::WriteProfileStringW(L"System\\Revisions", L"SerialTechboardFlashPath_Tovix",
                                 bench.scratch().path().wstring().c_str());
    SerialSimulatedTouchBoard board(SerialSimulatedTouchBoard::kApplication);
    board.setEeprom(0, 187);
    board.setEeprom(3, 7);
    bench.mapPort(4, board.slavePath());

    bench.setProfile(kHwOptions, L"DebugStelvo", 1);
    ASSERT_NE(nullptr, CConsole::GetInstance());
    EXPECT_EQ(std::vector<std::wstring>{L"stelvo"}, record.madeFolders);
    EXPECT_TRUE(board.requests().empty());
    CConsole::DestroyInstance();

    bench.setProfile(kHwOptions, L"DebugStelvo", 0);
    ASSERT_NE(nullptr, CConsole::GetInstance());
    EXPECT_EQ(L"wqz", record.madeFolders.back());
    EXPECT_FALSE(board.requests().empty());
    EXPECT_EQ(187, CTouchSerialDriver::GetInstance()->GetLcdType());
}

TEST_F(ConsoleSingletonTest, ARowWithoutARegisteredTypeIsAnUnknownType)
{
    ConsoleFactory::RegisterConsole(171, true, nullptr);
    EXPECT_EQ(nullptr, CConsole::GetInstance());
    EXPECT_EQ(0, record.made);
    // The second LCD panel shares the common console's row; 99 has none.
    EXPECT_EQ(ConsoleFactory::FindRow(171, false), ConsoleFactory::FindRow(187, false));
    EXPECT_EQ(nullptr, ConsoleFactory::FindRow(99, false));
    EXPECT_EQ(nullptr, ConsoleFactory::RegisterConsole(99, false, makeCommon));
}

TEST_F(ConsoleSingletonTest, TheQuarroConsoleFollowsTheActiveSuiteWhenItListsQuarro)
{
    bench.scratch().store("Protocols/Gyn/protocols.xml",
                          R"(<protocols><protocol name="Gyn" consoleVersion="Velmora,Quarro"/></protocols>)");
    bench.scratch().store("Protocols/Cardio/protocols.xml",
                          R"(<protocols><protocol name="Cardio" consoleVersion="WQZ"/></protocols>)");
    bench.setProfile(kHwOptions, L"OverrideLcdType", 203);
    struct Case {
        const wchar_t* suiteSetting;
        std::wstring active;
    };
    const std::vector<Case> cases{
        {L"C:\\Protocols\\Gyn\\\\", protocols(L"Gyn")},
        {L"/data/Protocols/Gyn/", protocols(L"Gyn")},
        {L"C:\\Protocols\\Cardio", protocols(L"default_quarro")},
        {L"", protocols(L"default_quarro")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.active.begin(), c.active.end()));
        sysutil::WriteProfileStringW(L"System\\Path", L"ActiveProtocolSuite", c.suiteSetting);
        ASSERT_NE(nullptr, CConsole::GetInstance());
        EXPECT_EQ(protocols(L"default_quarro"), record.baseAtInitialize);
        EXPECT_EQ(c.active, record.activeAtInitialize);
        CConsole::DestroyInstance();
    }
}

TEST_F(ConsoleSingletonTest, AFailedBringUpIsShutDownAndTheEditorBringsNothingUp)
{
    record.initializeResult = false;
    EXPECT_EQ(nullptr, CConsole::GetInstance());
    EXPECT_EQ(1, record.made);
    EXPECT_EQ(1, record.shutDown);
    EXPECT_EQ(1, record.deleted);
    EXPECT_EQ(nullptr, CConsole::GetInstance());
    EXPECT_EQ(2, record.made);

    CConsole::SetEditor(true);
    CConsole* console = CConsole::GetInstance();
    ASSERT_NE(nullptr, console);
    EXPECT_EQ(2, record.initialized);
    EXPECT_EQ(protocols(L"default_amulet"), kvzPath::getPath(kvzPath::BaseProtocol, L""));
    CConsole::DestroyInstance();
    EXPECT_EQ(3, record.deleted);
    // Without a console there is nothing to destroy.
    CConsole::DestroyInstance();
    EXPECT_EQ(3, record.shutDown);
}

TEST_F(ConsoleSingletonTest, NestedHoldsHoldTwiceAndRefreshOnce)
{
    CConsole::SetEditor(true);
    CConsole* console = CConsole::GetInstance();
    ASSERT_NE(nullptr, console);
    {
        ConsoleHold outer(console);
        {
            ConsoleHold inner(console);
            EXPECT_EQ(2, ConsoleHold::m_count);
        }
        EXPECT_EQ(2, record.holds);
        EXPECT_EQ(0, record.refreshes);
        ConsoleHold none(nullptr);
    }
    EXPECT_EQ(1, record.refreshes);
    EXPECT_EQ(0, ConsoleHold::m_count);
}

TEST_F(ConsoleSingletonTest, TheKnobSlotReachesTheConsoleAndTheParametersAreCopiedWhole)
{
    CConsole::SetEditor(true);
    auto* console = static_cast<RecordingConsole*>(CConsole::GetInstance());
    ASSERT_NE(nullptr, console);
    EXPECT_STREQ("NoName-Slot", console->m_knobSlot.name());
    console->m_knobSlot(1, 3u, -1L);
    EXPECT_EQ((std::vector<std::array<int, 3>>{{1, 3, -1}}), record.knobEvents);
    EXPECT_EQ(CSize(800, 600), console->GetTouchscreenSize());

    class View : public IConsoleView3D {
    public:
        bool IsActive() const override { return true; }
        int GetState() const override { return 2; }
    } view;
    _orvenaParams params;
    params.view3D = &view;
    params.patientWnd = reinterpret_cast<HWND>(0x123456789AB);
    CConsole::SetParams(params);
    CConsole::SetParams(CConsole::GetParams());
    EXPECT_EQ(2, CConsole::GetParams().view3D->GetState());
    EXPECT_EQ(params.patientWnd, CConsole::GetParams().patientWnd);
    CConsole::SetPatientWnd(nullptr);
    EXPECT_EQ(&view, CConsole::GetParams().view3D);
    CConsole::SetParams(_orvenaParams());
}

TEST_F(ConsoleSingletonTest, ScreenSizesAndPanelMakers)
{
    EXPECT_EQ(CSize(640, 480), CConsole::GetScreenSize(eResolution640x480));
    EXPECT_EQ(CSize(800, 600), CConsole::GetScreenSize(eResolution800x600));
    EXPECT_EQ(CSize(1024, 768), CConsole::GetScreenSize(eResolution1024x768));
    EXPECT_EQ(CSize(640, 480), CConsole::GetScreenSize(static_cast<EResolution>(7)));

    const ConsoleFactory::PanelMaker maker = [] { return static_cast<CTouchPanel*>(nullptr); };
    for (int type : {0, 15, 33, 36, -1}) {
        EXPECT_EQ(nullptr, ConsoleFactory::RegisterPanel(type, maker)) << type;
        EXPECT_EQ(nullptr, ConsoleFactory::PanelMakerFor(type)) << type;
    }
    // The wizard frame's maker is given back for the tests after this one.
    const ConsoleFactory::PanelMaker wizardFrame = ConsoleFactory::PanelMakerFor(12);
    EXPECT_NE(nullptr, wizardFrame);
    EXPECT_EQ(wizardFrame, ConsoleFactory::RegisterPanel(12, maker));
    EXPECT_EQ(maker, ConsoleFactory::PanelMakerFor(12));
    EXPECT_EQ(maker, ConsoleFactory::RegisterPanel(12, nullptr));
    EXPECT_EQ(nullptr, ConsoleFactory::PanelMakerFor(12));
    ConsoleFactory::RegisterPanel(12, wizardFrame);
}

TEST_F(ConsoleSingletonTest, TheStringListGathersEachTextOnceAfterTheEntriesThere)
{
    bench.scratch().store("Protocols/A/layouts.xml", R"(<Layouts><Layout><Panel>
        <Buttons><b caption="Gain"/><b caption="Depth"/><b/></Buttons>
        <Mode><m caption="Zoom"/></Mode>
        <Texts><t text="Freeze"/><t caption="not a text"/></Texts>
        </Panel></Layout></Layouts>)");
    bench.scratch().store("Protocols/B/layouts.xml",
                          R"(<Layouts><Deep><Deeper><Buttons><b caption="Gain"/><b caption="Angle"/></Buttons>
        </Deeper></Deep></Layouts>)");
    bench.scratch().store("Protocols/C/readme.txt", "no layouts here");
    bench.scratch().store("Protocols/loose.xml", "<Buttons><b caption=\"Loose\"/></Buttons>");

    CStringArray list;
    list.Add(CString(L"Zoom"));
    EXPECT_EQ(1, CConsole::GetStringList(list));
    std::vector<std::wstring> texts;
    for (int i = 0; i < list.GetSize(); ++i)
        texts.push_back(list[i].str());
    EXPECT_EQ((std::vector<std::wstring>{L"Zoom", L"Angle", L"Depth", L"Freeze", L"Gain", L"Zoom"}), texts);

    bench.scratch().store("Protocols/D/layouts.xml", "<Layouts><Buttons><b caption=\"Cut");
    CStringArray again;
    EXPECT_EQ(0, CConsole::GetStringList(again));
    EXPECT_EQ(5, again.GetSize());

    kvzPath::setPath(kvzPath::Protocols, (bench.scratch().path() / "Empty").wstring());
    std::filesystem::create_directories(bench.scratch().path() / "Empty");
    CStringArray none;
    EXPECT_EQ(1, CConsole::GetStringList(none));
    EXPECT_EQ(0, none.GetSize());
}

TEST_F(ConsoleSingletonTest, EndTimingLogsItsLine)
{
    CConsole::SetEditor(true);
    CConsole* console = CConsole::GetInstance();
    ASSERT_NE(nullptr, console);
    const auto lines = LogLineCapture::during([&] {
        console->startTiming();
        console->endTiming(L"LoadLayouts");
    });
    EXPECT_EQ(1u, linesWith(lines, L"LoadLayouts time elapse 0msec").size());
}

} // namespace console_singleton_test
