/*
 * Exercises the static store that gives each button panel its list of buttons, taken from a user
 * file or, failing that, a factory file. A panel is represented by a holder, whose first request
 * ties it to the layout current at that moment; later requests and saves go by that tie. Tests
 * write both files, ask for or save lists, and compare the names in memory or the outline of the
 * file on disk. The store keeps files and ties between calls, so the fixture destroys it around
 * each test.
 */
#include "commonui/ButtonOrder.h"

#include "commonui/IButtonHolder.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "ProtocolSuiteFolders.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kButtonOrderTestFile = "order.xml";

// Layout "B" comes twice, the second time under other element names, so its "Measure" panel
// collects Dist, Area and Angle. "Empty" is a known panel without buttons, and "Common" is the
// layout whose panels can be open in several places.
constexpr const char* kFactoryOrder = R"(<Order>
  <Layout name="B">
    <Panel name="Measure"><Button name="Dist"/><Button name="Area" check="1"><Grid row="0" column="1"/></Button></Panel>
  </Layout>
  <Layout name="Common">
    <Panel name="Shared"><Button name="Freeze"/></Panel>
  </Layout>
  <Mode name="B">
    <Pane name="Measure"><Item name="Angle"/></Pane>
    <Panel name="Empty"/>
  </Mode>
</Order>)";

// Stands in for a panel on screen: it has a name to look up and counts how often the store asks it
// to reload.
class FakeHolder : public IButtonHolder {
public:
    explicit FakeHolder(std::wstring name) : m_name(std::move(name)) {}
    // Holders of the same name can be tied to different layouts, so the store tells them apart by
    // object. Leaving here keeps a later holder at the same address from inheriting the tie.
    // Holders are locals of a test, so this runs before the fixture's destructor.
    ~FakeHolder() { ButtonOrder::Unregister(this); }

    std::wstring GetHolderName() override { return m_name; }
    void ReloadButtons() override
    {
        ++reloads;
        // Runs in the middle of a save, which lets a test look at the store and the disk at that
        // moment.
        if (onReload)
            onReload();
    }

    int reloads = 0;
    std::function<void()> onReload;

private:
    std::wstring m_name;
};

// A null list gives an empty result, the same as a list without buttons; tests that must tell the
// two apart check the pointer as well.
std::vector<std::wstring> names(const ButtonPlacementList* list)
{
    std::vector<std::wstring> result;
    if (list)
        for (const ButtonPlacement& placement : *list)
            result.push_back(placement.name);
    return result;
}

ButtonPlacementList listOf(std::initializer_list<const wchar_t*> buttons)
{
    ButtonPlacementList list;
    for (const wchar_t* name : buttons)
        list.emplace_back(name, false);
    return list;
}

// Every layout and panel of a written file as "layout/panel:button,button".
std::vector<std::wstring> outline(const fs::path& path)
{
    // Reads the file back through the XML class instead of comparing text, so only structure and
    // order count. The name checks don't stop the walk; a wrong element fails the test but is
    // still listed.
    kvzXMLFile file;
    EXPECT_TRUE(file.open(path.wstring(), false));
    std::vector<std::wstring> lines;
    const kvzXMLNode root = file.getRootElement();
    EXPECT_EQ(root.getName(), L"Order");
    for (kvzXMLNode layout = root.getFirstChild(); layout.isValid(); ++layout) {
        EXPECT_EQ(layout.getName(), L"Layout");
        for (kvzXMLNode panel = layout.getFirstChild(); panel.isValid(); ++panel) {
            EXPECT_EQ(panel.getName(), L"Panel");
            std::wstring line = layout.getAttribute(L"name", L"?") + L"/" + panel.getAttribute(L"name", L"?") + L":";
            for (kvzXMLNode button = panel.getFirstChild(); button.isValid(); ++button) {
                EXPECT_EQ(button.getName(), L"Button");
                // A comma follows each button, the last one too: Zoom and Gain in B's Zeta give
                // "B/Zeta:Zoom,Gain,", while an empty panel ends at the colon.
                line += button.getAttribute(L"name", L"?") + L",";
            }
            // Lines come from panels, so a layout without panels would leave no trace here.
            lines.push_back(line);
        }
    }
    return lines;
}

class ButtonOrders : public ::testing::Test {
protected:
    ButtonOrders() { ButtonOrder::DestroyInstance(); }
    ~ButtonOrders() override
    {
        ButtonOrder::DestroyInstance();
        // The switch is global; left on, it would send the saves of later tests into the factory
        // set.
        utilsOrvena::DevMode = false;
    }

    ProtocolSuiteFolders suite;
};

} // namespace

TEST_F(ButtonOrders, UserListsComeBeforeFactoryLists)
{
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    suite.user(kButtonOrderTestFile, R"(<Order><Layout name="B"><Panel name="Measure"><Button name="Trace"/></Panel></Layout></Order>)");
    FakeHolder measure(L"Measure"), nobody(L"Nobody"), empty(L"Empty");
    ButtonOrder::SetCurrentLayout(L"B");

    // The user's entry replaces the factory list as a whole; Dist, Area and Angle are not merged
    // in.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&measure)), std::vector<std::wstring>{L"Trace"});
    // Element names are not read, and a repeated layout or panel merges.
    const ButtonPlacementList* factory = ButtonOrder::GetFactoryList(&measure);
    EXPECT_EQ(names(factory), (std::vector<std::wstring>{L"Dist", L"Area", L"Angle"}));
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE((*factory)[1].check);
    EXPECT_EQ((*factory)[1].grid.column, 1);

    // Null means that neither file knows the panel. "Empty" below is known to the factory file
    // only, so the user request falls back to it and gets a list with nothing in it.
    EXPECT_EQ(ButtonOrder::GetUserList(&nobody), nullptr);
    EXPECT_EQ(ButtonOrder::GetFactoryList(&nobody), nullptr);
    ASSERT_NE(ButtonOrder::GetUserList(&empty), nullptr);
    EXPECT_TRUE(ButtonOrder::GetUserList(&empty)->empty());
}

TEST_F(ButtonOrders, FirstChangedSaveWritesTheUsersCopyInNameOrder)
{
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    FakeHolder measure(L"Measure"), zeta(L"Zeta"), alpha(L"Alpha");
    ButtonOrder::SetCurrentLayout(L"B");
    // Copied, so that the list passed to the save does not depend on the store's own storage.
    const ButtonPlacementList factory = *ButtonOrder::GetFactoryList(&measure);

    // The factory list again: nothing to keep, nothing written.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&measure, factory));
    EXPECT_FALSE(fs::exists(suite.userPath(kButtonOrderTestFile)));

    // Zeta is saved before Alpha, and layout B before A, so the sorted outline below cannot come
    // from the order of saving.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&zeta, listOf({L"Zoom", L"Gain"})));
    // The factory file has no "Alpha" panel, so even an empty list is a difference and gets an
    // entry.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&alpha, {}));
    ButtonOrder::SetCurrentLayout(L"A");
    // This holder makes its first request through the save itself, which ties it to A.
    FakeHolder late(L"Late");
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&late, listOf({L"Depth"})));
    // "Measure" is absent because its list equals the factory's; the user's file holds differences
    // only.
    EXPECT_EQ(outline(suite.userPath(kButtonOrderTestFile)),
              (std::vector<std::wstring>{L"A/Late:Depth,", L"B/Alpha:", L"B/Zeta:Zoom,Gain,"}));
    EXPECT_EQ(ProtocolSuiteFolders::read(suite.factoryPath(kButtonOrderTestFile)), kFactoryOrder);
}

TEST_F(ButtonOrders, SavingTheFactoryListDropsTheUsersEntry)
{
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    suite.user(kButtonOrderTestFile, R"(<Order>
  <Layout name="B"><Panel name="Measure"><Button name="Trace"/></Panel></Layout>
  <Layout name="C"><Panel name="Measure"><Button name="Trace"/></Panel><Panel name="Other"/></Layout>
</Order>)");
    FakeHolder inB(L"Measure"), inC(L"Measure");
    ButtonOrder::SetCurrentLayout(L"B");
    const ButtonPlacementList factory = *ButtonOrder::GetFactoryList(&inB);
    ButtonOrder::SetCurrentLayout(L"C");
    // Called only to tie inC to layout C; the result is not needed. inB was tied to B by its own
    // request above.
    ButtonOrder::GetUserList(&inC);

    // The last entry of its layout takes the layout with it.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&inB, factory));
    EXPECT_EQ(names(ButtonOrder::GetUserList(&inB)), names(&factory));
    EXPECT_EQ(outline(suite.userPath(kButtonOrderTestFile)), (std::vector<std::wstring>{L"C/Measure:Trace,", L"C/Other:"}));

    // C has no factory list for the panel, so an empty list is a change.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&inC, {}));
    EXPECT_EQ(outline(suite.userPath(kButtonOrderTestFile)), (std::vector<std::wstring>{L"C/Measure:", L"C/Other:"}));
}

TEST_F(ButtonOrders, SavingTheStoredListWritesNothing)
{
    const std::string userText =
        R"(<Order><Layout name="B"><Panel name="Measure"><Button name="Trace"/></Panel></Layout></Order>)";
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    suite.user(kButtonOrderTestFile, userText);
    FakeHolder measure(L"Measure");
    ButtonOrder::SetCurrentLayout(L"B");
    // A button with just a name reads the same from the file as listOf builds it, so the lists are
    // equal and no save is due.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&measure, listOf({L"Trace"})));
    EXPECT_EQ(ProtocolSuiteFolders::read(suite.userPath(kButtonOrderTestFile)), userText);
}

TEST_F(ButtonOrders, DeveloperModeEditsTheFactorySetAndWritesItWhole)
{
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    utilsOrvena::DevMode = true;
    FakeHolder measure(L"Measure");
    ButtonOrder::SetCurrentLayout(L"B");
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&measure, listOf({L"Trace"})));
    // In this mode the factory set in memory takes the new list, replacing all three merged
    // buttons.
    EXPECT_EQ(names(ButtonOrder::GetFactoryList(&measure)), std::vector<std::wstring>{L"Trace"});
    // Every factory panel is written, changed or not, and the entries that came from Mode and Pane
    // leave as Layout and Panel. The file goes to the user's folder; the factory file stays as it
    // was.
    EXPECT_EQ(outline(suite.userPath(kButtonOrderTestFile)),
              (std::vector<std::wstring>{L"B/Empty:", L"B/Measure:Trace,", L"Common/Shared:Freeze,"}));
    EXPECT_EQ(ProtocolSuiteFolders::read(suite.factoryPath(kButtonOrderTestFile)), kFactoryOrder);
}

TEST_F(ButtonOrders, HoldersKeepTheLayoutTheyFirstAskedIn)
{
    suite.factory(kButtonOrderTestFile, R"(<Order>
  <Layout name="X"><Panel name="P"><Button name="InX"/></Panel></Layout>
  <Layout name="Y"><Panel name="P"><Button name="InY"/></Panel></Layout>
</Order>)");
    FakeHolder a(L"P"), b(L"P"), c(L"P");
    ButtonOrder::SetCurrentLayout(L"X");
    // There is no user file here, so user requests answer with the factory lists.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&a)), std::vector<std::wstring>{L"InX"});
    ButtonOrder::SetCurrentLayout(L"Y");
    EXPECT_EQ(names(ButtonOrder::GetUserList(&a)), std::vector<std::wstring>{L"InX"});
    // A's request made X current again, so a new holder binds to X.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&b)), std::vector<std::wstring>{L"InX"});

    // Needed again, since the requests of a and b left X current.
    ButtonOrder::SetCurrentLayout(L"Y");
    EXPECT_EQ(names(ButtonOrder::GetFactoryList(&c)), std::vector<std::wstring>{L"InY"});
    ButtonOrder::Unregister(&a);
    ButtonOrder::SetCurrentLayout(L"Y");
    // Once unregistered, the holder counts as new and takes the current layout.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&a)), std::vector<std::wstring>{L"InY"});
}

TEST_F(ButtonOrders, SavingASharedPanelReloadsItsInstancesFirst)
{
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    FakeHolder first(L"Shared"), second(L"Shared"), inLayout(L"Shared"), other(L"Measure");
    ButtonOrder::SetLayoutCommon();
    // The next calls only tie each holder to its layout. "Common" has no "Measure" panel, but the
    // request still ties the holder, which makes it a check that panels of another name are left
    // alone.
    ButtonOrder::GetUserList(&first);
    ButtonOrder::GetUserList(&second);
    ButtonOrder::GetUserList(&other);
    ButtonOrder::SetCurrentLayout(L"B");
    // Same panel name but tied to B, so a change in "Common" must not reach it.
    ButtonOrder::GetUserList(&inLayout);

    std::vector<std::wstring> seenOnReload;
    // Starts as true so that the later check for false passes only if the callback ran.
    bool fileExistedOnReload = true;
    second.onReload = [&] {
        // Asks the store for a list while its save is still running. The answer is already the new
        // list, but the file follows only after the reloads.
        seenOnReload = names(ButtonOrder::GetUserList(&second));
        fileExistedOnReload = fs::exists(suite.userPath(kButtonOrderTestFile));
    };
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&first, listOf({L"Live"})));
    EXPECT_EQ(first.reloads, 1);
    EXPECT_EQ(second.reloads, 1);
    EXPECT_EQ(inLayout.reloads, 0);
    EXPECT_EQ(other.reloads, 0);
    EXPECT_EQ(seenOnReload, std::vector<std::wstring>{L"Live"});
    EXPECT_FALSE(fileExistedOnReload);
    EXPECT_TRUE(fs::exists(suite.userPath(kButtonOrderTestFile)));

    // Outside "Common" nobody reloads, not even the saving panel.
    EXPECT_TRUE(ButtonOrder::SaveButtonList(&inLayout, listOf({L"Live"})));
    EXPECT_EQ(inLayout.reloads, 0);
    // Still the two reloads of the first save.
    EXPECT_EQ(first.reloads + second.reloads, 2);
}

TEST_F(ButtonOrders, MissingFactoryFileIsLoggedOnce)
{
    suite.user(kButtonOrderTestFile, R"(<Order><Layout name="B"><Panel name="Measure"><Button name="Trace"/></Panel></Layout></Order>)");
    FakeHolder measure(L"Measure"), nobody(L"Nobody");
    ButtonOrder::SetCurrentLayout(L"B");
    // Three requests need the factory file, and the failure is logged on the first attempt only.
    // The user's list is served without it.
    const auto lines = LogLineCapture::during([&] {
        EXPECT_EQ(names(ButtonOrder::GetUserList(&measure)), std::vector<std::wstring>{L"Trace"});
        EXPECT_EQ(ButtonOrder::GetFactoryList(&measure), nullptr);
        EXPECT_EQ(ButtonOrder::GetUserList(&nobody), nullptr);
    });
    EXPECT_EQ(linesWith(lines, L"Could not load factory button orders from file").size(), 1u);
}

TEST_F(ButtonOrders, DestroyInstanceRereadsBothFilesAndForgetsLayouts)
{
    suite.factory(kButtonOrderTestFile, R"(<Order><Layout name="X"><Panel name="P"><Button name="Old"/></Panel></Layout></Order>)");
    FakeHolder holder(L"P");
    ButtonOrder::SetCurrentLayout(L"X");
    EXPECT_EQ(names(ButtonOrder::GetUserList(&holder)), std::vector<std::wstring>{L"Old"});

    suite.factory(kButtonOrderTestFile, R"(<Order><Layout name="Y"><Panel name="P"><Button name="New"/></Panel></Layout></Order>)");
    suite.user(kButtonOrderTestFile, R"(<Order><Layout name="Y"><Panel name="P"><Button name="Mine"/></Panel></Layout></Order>)");
    // Both files have changed on disk, but the store answers from what it read first.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&holder)), std::vector<std::wstring>{L"Old"});

    ButtonOrder::DestroyInstance();
    ButtonOrder::SetCurrentLayout(L"Y");
    // The same holder object, tied to X before, now binds to Y.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&holder)), std::vector<std::wstring>{L"Mine"});
    EXPECT_EQ(names(ButtonOrder::GetFactoryList(&holder)), std::vector<std::wstring>{L"New"});
}

TEST_F(ButtonOrders, FailedWriteKeepsTheChangeInMemory)
{
    suite.factory(kButtonOrderTestFile, kFactoryOrder);
    // A folder where the user's file belongs: it reads as no copy and
    // cannot be replaced.
    fs::create_directories(suite.userPath(kButtonOrderTestFile) / "blocker");
    FakeHolder measure(L"Measure");
    ButtonOrder::SetCurrentLayout(L"B");
    // Takes in whatever the failing save prints; the text is dropped when the capture ends, which
    // must follow each start.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ButtonOrder::SaveButtonList(&measure, listOf({L"Trace"})));
    testing::internal::GetCapturedStdout();
    // The save reports failure but does not roll back, so panels go on showing the new order.
    EXPECT_EQ(names(ButtonOrder::GetUserList(&measure)), std::vector<std::wstring>{L"Trace"});
    EXPECT_TRUE(fs::is_directory(suite.userPath(kButtonOrderTestFile)));
}
