/*
 * Exercises the touch overlay as a whole: loading layout files, opening and stacking layouts,
 * common panels, reloads, redraws and the order of windows. A test puts a base file, and sometimes
 * a suite file, in the scratch folder, usually calls LoadLayoutsXML(), and then asks the one
 * overlay instance what it shows. Two small listeners record state changes and actions, which the
 * reload tests need because part of the work runs later from posted messages. A reload builds new
 * layouts, so pointers taken before it are not used to reach them afterwards.
 */
#include "TouchPanelRig.h"

#include "actions/IActionHandler.h"
#include "commonui/IStateChangeConsumer.h"
#include "console/ConsoleFactory.h"
#include "foundation/KvzTString.h"
#include "sysutil/sysutil.h"
#include "console/TouchLayout.h"
#include "platform/gui/DisplayDevices.h"

#include <fstream>

namespace {

// The overlay on a secondary 800 x 600 desktop, over the base and active
// suites' layout files the test puts in place.
class OverlayLayoutsTest : public TouchPanelRig {
protected:
    OverlayLayoutsTest()
    {
        const std::vector<platform::gui::DisplayDevice> devices = {{L"touch", false, false, 1024, 0, 800, 600}};
        // The list is a local handed over by address: it has to be set before CreateOverlay() and
        // taken back before the constructor returns.
        platform::gui::setDisplayDevices(&devices);
        EXPECT_EQ(overlay().CreateOverlay(eResolution800x600, eInputMouse), 1);
        platform::gui::setDisplayDevices(nullptr);
    }
    static CTouchOverlay& overlay() { return *CTouchOverlay::getInstance(); }
    void base(const std::filesystem::path& fixture) const { copy(fixture, "Base/layouts.xml"); }
    void suite(const std::filesystem::path& fixture) const { copy(fixture, "Suite/layouts.xml"); }
    static std::filesystem::path suiteFixture(const char* name)
    {
        return kvztest::dataFolder() / "console" / "touch" / "suites" / name;
    }
    // Gives an empty name when no layout is open, so a test can compare without checking for null.
    static CString current() { return overlay().GetCurLayout() ? overlay().GetCurLayout()->GetName() : CString(); }

private:
    void copy(const std::filesystem::path& from, const char* to) const
    {
        std::filesystem::copy_file(from, scratch.path() / to, std::filesystem::copy_options::overwrite_existing);
    }
};

// The overlay's pick of the next layout of a type to load.
struct NextLayoutPeek : CTouchOverlay {
    static CString next(CTouchOverlay& overlay, bool& fromBase, int type)
    {
        // Naming the function through the derived class gives access to a protected member, and
        // the resulting pointer still belongs to CTouchOverlay, so it can be called on the real
        // overlay without a cast.
        return (overlay.*&NextLayoutPeek::GetNextLayoutToLoad)(fromBase, type);
    }
};

// The system state changes raised while it lives.
class SystemStates : public ISystemStateConsumer {
public:
    std::vector<int> codes;

protected:
    void OnStateChange(ESystemStateChange code, bool) override { codes.push_back(code); }
};

// The application actions sent while it lives.
class ApplicationActions : public IActionHandler {
public:
    ApplicationActions() : IActionHandler(ActionType(0)) {}
    std::vector<int> actions;

protected:
    void HandleAction(int action, int, int) override { actions.push_back(action); }
};

} // namespace

TEST_F(OverlayLayoutsTest, SwitchingTheSuiteWritesItsNameAndReloads)
{
    // The rebuild at the end comes from posted messages, so the pump is started first.
    startTouchMessagePump();
    base(suiteFixture("base-layouts.xml"));
    overlay().LoadLayoutsXML();
    kvzPath::setPath(kvzPath::Protocols, scratch.file("Protocols") + L"/");
    scratch.store("Protocols/Suite/protocols.xml", R"(<protocols><protocol name="Suite" consoleVersion="WQZ"/></protocols>)");
    scratch.store("Protocols/Other/protocols.xml", R"(<protocols><protocol name="Other" consoleVersion="WQZ"/></protocols>)");
    scratch.store("Protocols/Velmora/protocols.xml",
                  R"(<protocols><protocol name="Velmora" consoleVersion="Velmora"/></protocols>)");
    kvzPath::setPath(kvzPath::ActiveProtocol, scratch.file("Protocols/Suite") + L"/");
    // The suites carry a console version, and this sets the console they are matched against:
    // "WQZ" fits Suite and Other but not Velmora.
    utilsOrvena::SetConsoleType(eConsoleWQZ);
    ApplicationActions sent;
    // Three reasons to refuse: "Suite" is already active, "Missing" has no folder, and "Velmora"
    // is made for another console. A refusal returns 0 and must leave no trace in the profile or
    // the actions.
    for (const wchar_t* refused : {L"Suite", L"Missing", L"Velmora"})
        EXPECT_EQ(overlay().LoadProtocol(CString(refused)), 0) << refused;
    // "none" is the default passed in, so getting it back means that nothing was written.
    EXPECT_EQ(sysutil::GetProfileStringW(L"System\\Path", L"ActiveProtocolSuite", L"none"), L"none");
    EXPECT_TRUE(sent.actions.empty());

    SystemStates states;
    EXPECT_EQ(overlay().LoadProtocol(CString(L"Other")), 1);
    EXPECT_EQ(sysutil::GetProfileStringW(L"System\\Path", L"ActiveProtocolSuite", L"none"), L"Other");
    EXPECT_EQ(kvzPath::getPath(kvzPath::ActiveProtocol, L""), scratch.file("Protocols/Other") + L"/");
    EXPECT_EQ(sent.actions, (std::vector<int>{15, 1036}));
    // The layouts are rebuilt after the call, from the messages it posted.
    EXPECT_TRUE(states.codes.empty());
    ASSERT_TRUE(runQtUntil([&] { return !states.codes.empty(); }));
}

TEST_F(OverlayLayoutsTest, AReloadShowsItsMessageThenRebuildsEveryLayout)
{
    startTouchMessagePump();
    base(suiteFixture("base-layouts.xml"));
    overlay().LoadLayoutsXML();
    ASSERT_EQ(overlay().OpenLayoutByMode(imagingMode(0), false), 1);
    // Kept for comparing addresses only; the reload replaces the layout, so this must not be
    // followed afterwards.
    const CTouchLayout* before = overlay().GetCurLayout();
    // The table has to be loaded before the reload starts, because the message text is looked up
    // under this key when the waiting panel is put up.
    KvzTString::loadStringTable(scratch.write("strings.txt", "touchscreen.message.loadlayouts=Loading layouts\n"));
    SystemStates states;
    // The first step only shows the waiting message over the layout.
    overlay().SendMessage(CTouchOverlay::kReloadLayoutsMessage, 0, 0);
    CTouchPanel* waiting = overlay().FindPanel(CString(L"DisablePanel"), nullptr);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->IsVisible());
    EXPECT_EQ(waiting->GetTexts().GetTextWnd(CString(L"message"))->GetText(), CString(L"Loading layouts"));
    EXPECT_FALSE(overlay().IsTouchEnabled());
    EXPECT_EQ(overlay().GetCurLayout(), before);
    // The rebuild waits for messages that have not run yet, so its state code cannot have arrived.
    EXPECT_TRUE(states.codes.empty());

    ASSERT_TRUE(runQtUntil([&] { return !states.codes.empty(); }));
    KvzTString::unloadStringTable();
    EXPECT_EQ(states.codes, std::vector<int>{14});
    EXPECT_EQ(current(), CString(L"B Mode"));
    // Same name, other object: the layout was built anew and opened again.
    EXPECT_NE(overlay().GetCurLayout(), before);
    EXPECT_TRUE(overlay().IsTouchEnabled());
    CTouchPanel* disable = overlay().FindPanel(CString(L"DisablePanel"), nullptr);
    ASSERT_NE(disable, nullptr);
    EXPECT_FALSE(disable->IsVisible());
    EXPECT_EQ(disable->GetTexts().GetTextWnd(CString(L"message"))->GetText(), CString());
}

TEST_F(OverlayLayoutsTest, TheSuitesLayoutReplacesTheBasesAndMovesBehindIt)
{
    base(suiteFixture("base-layouts.xml"));
    suite(suiteFixture("suite-layouts.xml"));
    EXPECT_EQ(overlay().LoadLayoutsXML(), 1);
    EXPECT_TRUE(overlay().IsTouchEnabled());
    EXPECT_EQ(overlay().GetLayoutsXML().getRootElement().getAttribute(L"suite", L""), L"yes");
    // In the base file T1 is the first layout of type 5. The suite's T1 replaces it but goes to
    // the end of the document, so T2 is now the first one found.
    ASSERT_EQ(overlay().OpenLayoutByType(5), 1);
    EXPECT_EQ(current(), CString(L"T2"));
    ASSERT_EQ(overlay().OpenLayout(CString(L"T1")), 1);
    EXPECT_NE(overlay().GetCurLayout()->FindPanel(CString(L"fromSuite")), nullptr);
    // An unknown name returns 0 and leaves the open layout as it is.
    EXPECT_EQ(overlay().OpenLayout(CString(L"Nowhere")), 0);
    EXPECT_EQ(current(), CString(L"T1"));
}

TEST_F(OverlayLayoutsTest, ASuiteForAnotherWidthIsIgnoredAndNoBaseLoadsNothing)
{
    base(suiteFixture("base-layouts.xml"));
    // The overlay is 800 wide, so a suite file written for 1024 is passed over, although its T1
    // would otherwise replace the base's.
    scratch.store("Suite/layouts.xml", R"(<Touchscreen width="1024"><Layouts><Layout name="T1" type="5">)"
                                       R"(<Panels><Panel name="fromSuite"/></Panels></Layout></Layouts></Touchscreen>)");
    overlay().LoadLayoutsXML();
    ASSERT_EQ(overlay().OpenLayout(CString(L"T1")), 1);
    EXPECT_EQ(overlay().GetCurLayout()->FindPanel(CString(L"fromSuite")), nullptr);

    // The loaded layouts are dropped before the files are removed, so nothing from the first load
    // can answer below.
    overlay().DestroyLayouts();
    std::filesystem::remove(scratch.path() / "Base/layouts.xml");
    std::filesystem::remove(scratch.path() / "Suite/layouts.xml");
    // Loading with no file at all still returns 1; the lack shows only when a layout is opened.
    EXPECT_EQ(overlay().LoadLayoutsXML(), 1);
    EXPECT_EQ(overlay().OpenLayout(CString(L"A")), 0);
}

TEST_F(OverlayLayoutsTest, GoingBackRestoresTheLayoutAndItsCommonPanelsButNeverTheDisablePanel)
{
    base(suiteFixture("base-layouts.xml"));
    overlay().LoadLayoutsXML();
    ASSERT_EQ(overlay().OpenLayout(CString(L"A")), 1);
    // The pool's panel is linked in, the layout shown with its panels.
    EXPECT_NE(overlay().FindPanel(CString(L"shared"), nullptr), nullptr);
    EXPECT_TRUE(overlay().FindPanel(CString(L"a1"), nullptr)->IsVisible());
    EXPECT_EQ(overlay().OpenLayout(CString(L"A")), 1);
    CTouchPanel* p = overlay().FindPanel(CString(L"P"), nullptr);
    CTouchPanel* disable = overlay().FindPanel(CString(L"DisablePanel"), nullptr);
    ASSERT_TRUE(p && disable);
    overlay().OpenCommonPanel(CString(L"P"), 0);
    // The second argument 0 shows a panel, 1 hides it and 2 flips it: here 2 brings the hidden
    // DisablePanel up, and in a later test it takes the shown "Dialog" away.
    overlay().OpenCommonPanel(CString(L"DisablePanel"), 2);
    ASSERT_TRUE(p->IsVisible() && disable->IsVisible());

    // Opening B puts A on the stack together with the common panels open over it, and hides those
    // panels.
    ASSERT_EQ(overlay().OpenLayout(CString(L"B")), 1);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_FALSE(disable->IsVisible());
    // A panel of a stacked layout is found through that layout's window.
    const HWND aWindow = overlay().GetLayout(CString(L"A"))->GetSafeHwnd();
    EXPECT_EQ(overlay().FindPanel(CString(L"a1"), aWindow), overlay().GetLayout(CString(L"A"))->FindPanel(CString(L"a1")));
    EXPECT_EQ(overlay().FindPanel(CString(L"a1"), nullptr), overlay().FindPanel(CString(L"a1"), aWindow));

    overlay().OpenLastLayout();
    EXPECT_EQ(current(), CString(L"A"));
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(disable->IsVisible());
    // Opening "A" again while it was current stacked nothing: the stack is
    // empty now, and going back opens the layout of the last mode.
    overlay().OpenLastLayout();
    EXPECT_EQ(current(), CString(L"B Mode"));

    // With nothing stacked it opens the layout of the last mode.
    ASSERT_EQ(overlay().OpenLayoutByMode(imagingMode(0), true), 1);
    // The second argument of OpenLayoutByMode() chooses the layout for the frozen image, here "B
    // Mode Freeze".
    EXPECT_EQ(current(), CString(L"B Mode Freeze"));
    overlay().OpenLastLayout();
    EXPECT_EQ(current(), CString(L"B Mode Freeze"));
    EXPECT_EQ(overlay().GetLayoutName(imagingMode(0), false), CString(L"B Mode"));
}

TEST_F(OverlayLayoutsTest, TheOldestLayoutsGoButNeverTheCurrentOrAStackedOne)
{
    std::string layouts;
    // Makes L0 to L22, 23 layouts, more than the overlay keeps loaded at once.
    for (int i = 0; i <= 22; ++i)
        layouts += "<Layout name=\"L" + std::to_string(i) + "\" type=\"" + std::to_string(100 + i) + "\"/>";
    scratch.store("Base/layouts.xml", "<Touchscreen width=\"800\"><Layouts>" + layouts + "</Layouts></Touchscreen>");
    overlay().LoadLayoutsXML();
    kvzXMLFile& document = overlay().GetLayoutsXML();
    // Loads 21 layouts, L0 to L20: one too many, so L0 goes and the count stays at the limit.
    for (int i = 0; i <= 20; ++i)
        overlay().LoadLayout(document, CString(L"L" + std::to_wstring(i)));
    // The 21st distinct layout takes the place of the least recently used.
    EXPECT_EQ(overlay().GetLayout(CString(L"L0")), nullptr);
    EXPECT_EQ(overlay().GetLayoutList().size(), CTouchOverlay::kLoadedLayouts);

    ASSERT_EQ(overlay().OpenLayout(CString(L"L1")), 1);
    ASSERT_EQ(overlay().OpenLayout(CString(L"L3")), 1);
    for (int i = 0; i <= 22; ++i)
        if (i != 1 && i != 3)
            overlay().LoadLayout(document, CString(L"L" + std::to_wstring(i)));
    // L1 (stacked) and L3 (current) have dropped out of the recent names but
    // stay; the oldest of the others went in their place.
    ASSERT_NE(overlay().GetLayout(CString(L"L1")), nullptr);
    ASSERT_NE(overlay().GetLayout(CString(L"L3")), nullptr);
    EXPECT_EQ(overlay().GetCurLayout(), overlay().GetLayout(CString(L"L3")));
    // L0 was the first of the 21 loaded in the loop and so is the oldest by use; L2, loaded
    // second, is still within the limit.
    EXPECT_EQ(overlay().GetLayout(CString(L"L0")), nullptr);
    EXPECT_NE(overlay().GetLayout(CString(L"L2")), nullptr);
    overlay().KnobChangeEvent(1, 1);
    // Going back opens L1 through the stack, so a layout on the stack has to survive the clearing
    // out.
    overlay().OpenLastLayout();
    EXPECT_EQ(current(), CString(L"L1"));
}

TEST_F(OverlayLayoutsTest, NestedRedrawScopesFreezeTheScreenOnceAndRecomposeItOnce)
{
    scratch.store("Base/layouts.xml", R"(<Touchscreen width="800"><Layouts>)"
                                      R"(<Layout name="Red"><BkColor r="255"/></Layout>)"
                                      R"(<Layout name="Blue"><BkColor b="255"/></Layout>)"
                                      R"(</Layouts></Touchscreen>)");
    overlay().LoadLayoutsXML();
    // Reads the middle of the 800 x 600 buffer; with no buffer it gives 0, which matches neither
    // layout colour.
    const auto backPixel = [] {
        const QImage* back = overlay().GetBackBuffer();
        return back ? back->pixel(400, 300) : 0u;
    };
    ASSERT_EQ(overlay().OpenLayout(CString(L"Red")), 1);
    // The layout's colour at its alpha of 200, over black.
    EXPECT_TRUE(near(backPixel(), 200, 0, 0)) << std::hex << backPixel();
    {
        CTouchOverlay::RedrawHelper outer(&overlay());
        {
            CTouchOverlay::RedrawHelper inner(&overlay());
            ASSERT_EQ(overlay().OpenLayout(CString(L"Blue")), 1);
            EXPECT_EQ(CTouchOverlay::RedrawHelper::ActiveCount(), 2);
        }
        // Only the end of the outer scope redraws: after the inner one the old red picture is
        // still there, although Blue is already the open layout.
        EXPECT_TRUE(near(backPixel(), 200, 0, 0)) << std::hex << backPixel();
    }
    EXPECT_EQ(CTouchOverlay::RedrawHelper::ActiveCount(), 0);
    EXPECT_TRUE(near(backPixel(), 0, 0, 200)) << std::hex << backPixel();
    // In the editor the scopes do nothing.
    overlay().SetEditor(true);
    {
        CTouchOverlay::RedrawHelper ignored(&overlay());
        EXPECT_EQ(CTouchOverlay::RedrawHelper::ActiveCount(), 0);
    }
    overlay().SetEditor(false);
}

TEST_F(OverlayLayoutsTest, DisablingTouchCoversTheLayoutWithTheDisablePanel)
{
    base(suiteFixture("base-layouts.xml"));
    overlay().LoadLayoutsXML();
    CTouchPanel* p = overlay().FindPanel(CString(L"P"), nullptr);
    CTouchPanel* disable = overlay().FindPanel(CString(L"DisablePanel"), nullptr);
    ASSERT_TRUE(p && disable);
    for (const EResolution resolution : {eResolution800x600, eResolution640x480}) {
        SCOPED_TRACE(resolution);
        // Only the resolution value changes between the rounds; the panels stay the ones already
        // loaded, so p and disable can be used in both.
        overlay().SetResolution(resolution);
        overlay().OpenCommonPanel(CString(L"P"), 0);
        overlay().DisableTouch();
        EXPECT_FALSE(overlay().IsTouchEnabled());
        EXPECT_TRUE(disable->IsVisible());
        // Only the smallest touch screen hides the common panels first.
        EXPECT_EQ(p->IsVisible(), resolution != eResolution640x480);
        overlay().EnableTouch();
        EXPECT_FALSE(disable->IsVisible());
    }
}

TEST_F(OverlayLayoutsTest, ASecondCommonPanelOfANameReplacesTheFirst)
{
    scratch.store("Base/layouts.xml", R"(<Touchscreen width="800"><Panels>)"
                                      R"(<Panel name="Twin"><Rect width="100" height="50"/></Panel>)"
                                      R"(<Panel name="Twin"><Rect width="200" height="60"/></Panel>)"
                                      R"(</Panels></Touchscreen>)");
    overlay().LoadLayoutsXML();
    ASSERT_EQ(overlay().GetCommonPanelList().size(), 1u);
    // The right edge of 200 is from the second definition; the first would give 100.
    EXPECT_EQ(overlay().FindPanel(CString(L"Twin"), nullptr)->GetInfo().right, 200);
}

TEST_F(OverlayLayoutsTest, TheParamsPanelStaysTheDisableBackPanelBringsItsCoverAndAShownSheetIsTheWorksheet)
{
    const auto plain = [] { return static_cast<CTouchPanel*>(new CTouchPanel); };
    // Panels of types 17 and 18 are made as plain CTouchPanel objects here, so the checks depend
    // on the type number and not on a special class. RegisterPanel() returns the former maker, to
    // be put back.
    const ConsoleFactory::PanelMaker previousParams = ConsoleFactory::RegisterPanel(17, plain);
    const ConsoleFactory::PanelMaker previousWorksheet = ConsoleFactory::RegisterPanel(18, plain);
    scratch.store("Base/layouts.xml", R"(<Touchscreen width="800"><Panels>)"
                                      R"(<Panel name="Params" type="17"><Rect width="100" height="50"/></Panel>)"
                                      R"(<Panel name="Other"><Rect width="100" height="50"/></Panel>)"
                                      R"(<Panel name="Sheet" type="18"><Rect width="100" height="50"/></Panel>)"
                                      R"(<Panel name="Dialog" disableBack="1"><Rect width="100" height="50"/></Panel>)"
                                      R"(<Panel name="DisablePanel"><Rect width="800" height="600"/></Panel>)"
                                      R"(</Panels></Touchscreen>)");
    overlay().LoadLayoutsXML();
    // Makers are needed only while the file is loaded; putting them back at once keeps later tests
    // from getting plain panels, even if an assertion below fails.
    ConsoleFactory::RegisterPanel(17, previousParams);
    ConsoleFactory::RegisterPanel(18, previousWorksheet);
    CTouchPanel* params = overlay().FindPanel(CString(L"Params"), nullptr);
    CTouchPanel* other = overlay().FindPanel(CString(L"Other"), nullptr);
    CTouchPanel* dialog = overlay().FindPanel(CString(L"Dialog"), nullptr);
    CTouchPanel* disable = overlay().FindPanel(CString(L"DisablePanel"), nullptr);
    ASSERT_TRUE(params && other && dialog && disable);
    // DisablePanel is hidden first, so that seeing it after the next call can only be the work of
    // "Dialog" with its disableBack.
    overlay().OpenCommonPanel(CString(L"DisablePanel"), 1);
    ASSERT_FALSE(disable->IsVisible());

    overlay().OpenCommonPanel(CString(L"Dialog"), 0);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(disable->IsVisible());
    overlay().OpenCommonPanel(CString(L"Dialog"), 2);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(disable->IsVisible());

    overlay().OpenCommonPanel(CString(L"Params"), 0);
    overlay().OpenCommonPanel(CString(L"Other"), 0);
    overlay().HideCommonPanels();
    EXPECT_TRUE(params->IsVisible());
    EXPECT_FALSE(other->IsVisible());

    // A shown panel of the worksheet type is the worksheet; hidden, only a
    // worksheet page could tell.
    EXPECT_FALSE(overlay().HasWorksheet());
    overlay().OpenCommonPanel(CString(L"Sheet"), 0);
    EXPECT_TRUE(overlay().HasWorksheet());
    overlay().OpenCommonPanel(CString(L"Sheet"), 1);
    EXPECT_FALSE(overlay().HasWorksheet());
}

TEST_F(OverlayLayoutsTest, TheNextLayoutToLoadComesFromTheDocumentOrElseFromTheBaseFile)
{
    base(suiteFixture("base-layouts.xml"));
    struct Case {
        int type;
        const wchar_t* name;
        bool fromBase;
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Starts with the opposite of the expected answer, so a call that leaves the flag
            // unset fails the check.
            bool fromBase = !c.fromBase;
            EXPECT_EQ(NextLayoutPeek::next(overlay(), fromBase, c.type), CString(c.name)) << c.type;
            EXPECT_EQ(fromBase, c.fromBase) << c.type;
        }
    };
    // No document yet: the base file's layouts that are not loaded.
    check({{5, L"T1", true}, {-1, L"A", true}, {99, L"", false}});
    overlay().LoadLayoutsXML();
    ASSERT_EQ(overlay().OpenLayout(CString(L"T1")), 1);
    // The document's first of the type, loaded or not.
    check({{5, L"T1", false}, {-1, L"A", false}});
    // With the document closed the base file is asked again, and there loaded layouts are skipped:
    // T1 is open, so type 5 gives T2, while A was not loaded and is still offered.
    overlay().GetLayoutsXML().close();
    check({{5, L"T2", true}, {-1, L"A", true}});
}

TEST_F(OverlayLayoutsTest, AVisibleTopMostPanelThatDoesNotYieldKeepsOthersBelow)
{
    scratch.store("Base/layouts.xml", R"(<Touchscreen width="800"><Panels>)"
                                      R"(<Panel name="Hard" topMost="1" yieldNewTop="0"><Rect width="100" height="50"/></Panel>)"
                                      R"(<Panel name="Soft" topMost="1" yieldNewTop="1"><Rect width="100" height="50"/></Panel>)"
                                      R"(</Panels><Layouts><Layout name="L"><Panels>)"
                                      R"(<Panel name="inner" topMost="1" yieldNewTop="0"><Rect width="100" height="50"/></Panel>)"
                                      R"(</Panels></Layout></Layouts></Touchscreen>)");
    overlay().LoadLayoutsXML();
    CTouchPanel* hard = overlay().FindPanel(CString(L"Hard"), nullptr);
    CTouchPanel* soft = overlay().FindPanel(CString(L"Soft"), nullptr);
    ASSERT_TRUE(hard && soft);
    const HWND asking = soft->GetSafeHwnd();
    // 1 means the asking window may go on top, 0 that it has to stay below.
    EXPECT_EQ(overlay().PollTop(asking), 1);
    overlay().OpenCommonPanel(CString(L"Hard"), 0);
    EXPECT_EQ(overlay().PollTop(asking), 0);
    // A panel never keeps itself below.
    EXPECT_EQ(overlay().PollTop(hard->GetSafeHwnd()), 1);
    // Hard is hidden first, leaving Soft as the only visible topmost common panel; it yields, so
    // Hard may go on top.
    overlay().OpenCommonPanel(CString(L"Hard"), 1);
    overlay().OpenCommonPanel(CString(L"Soft"), 0);
    EXPECT_EQ(overlay().PollTop(hard->GetSafeHwnd()), 1);

    // Then the current layout's panels decide.
    ASSERT_EQ(overlay().OpenLayout(CString(L"L")), 1);
    CTouchPanel* inner = overlay().FindPanel(CString(L"inner"), nullptr);
    ASSERT_TRUE(inner && inner->IsPanelVisible());
    // The common panels would allow it now: Hard is hidden and the asking panel is Soft itself.
    // The refusal comes from inner, a panel of the open layout.
    EXPECT_EQ(overlay().PollTop(asking), 0);
    EXPECT_EQ(overlay().PollTop(inner->GetSafeHwnd()), 1);
}
