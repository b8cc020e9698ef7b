/*
 * Checks how the style repository loads, numbers, derives, updates and saves the button styles of
 * one XML file. Each test writes a file into its own scratch tree and lets the first GetInstance
 * call load it; the loaded styles and the captured log lines are then compared with what is
 * expected. The repository is one shared instance that keeps what it read, so a test that rewrites
 * the file has to call DestroyInstance before the new text counts. Round trips store each style
 * whole before a save and after a reload, and compare the two lists.
 */
#include "StyleXml.h"
#include "sysutil/LogLineCapture.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "TestData.h"
#include "sysutil/kvzPath.h"
#include "widgets/StyleRepository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A protocol suite "Touch" in a scratch tree; the style file lies in the
// suite's factory folder unless a test writes the user's copy.
class StyleFile : public ::testing::Test {
protected:
    // The scratch folder is a member and so exists before this body runs. The profile folder and
    // the paths have to be set before a test first asks for the repository, because that call
    // reads the file.
    StyleFile()
    {
        platform::ProfileStore::setFolder(scratch.path());
        set(kvzPath::Settings, "Settings");
        set(kvzPath::ActiveProtocol, "Protocols/Touch");
        set(kvzPath::BaseProtocol, "Protocols/Base");
        set(kvzPath::CommonBaseProtocol, "Protocols/Common");
        set(kvzPath::UserProtocols, "UserProtocols");
        // Drops an instance left from elsewhere in the process, so that the first GetInstance of
        // the test reads this scratch tree.
        StyleRepository::DestroyInstance();
    }
    ~StyleFile() override
    {
        // The instance goes first, while its paths are still set. The scratch folder itself is
        // removed after this body, as members are destroyed last.
        StyleRepository::DestroyInstance();
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }

    // Registers a folder of the scratch tree under a path id. The folder is created as well, and
    // the path ends in a slash so that a file name can be appended directly.
    void set(int id, const std::string& folder)
    {
        std::filesystem::create_directories(scratch.path() / folder);
        kvzPath::setPath(id, scratch.file(folder) + L"/");
    }
    // Replaces the file on disk only. A repository that is already loaded keeps its styles until
    // DestroyInstance.
    void styles(const std::string& body) { scratch.store(kFactoryFile, "<Styles>" + body + "</Styles>"); }
    // The bytes of the same file that styles() writes; with no user's copy present, Save writes
    // there too.
    std::string saved() const { return readFileBytes(scratch.path() / kFactoryFile); }

    static constexpr const char* kFactoryFile = "Protocols/Touch/ButtonStyles.xml";
    ScratchFolder scratch;
};

// The numbers in the order in which GetAllStyles returns the styles. The expected lists are
// ascending, so comparing them checks the order as well as the content.
std::vector<int> numbers(const StyleRepository& repository)
{
    std::vector<int> all;
    for (const tButtonStyle* style : repository.GetAllStyles())
        all.push_back(style->id);
    return all;
}

// Every style of the repository as it stores itself whole, in ascending
// number.
std::vector<std::wstring> storedStyles()
{
    std::vector<std::wstring> all;
    for (const tButtonStyle* style : StyleRepository::GetInstance().GetAllStyles()) {
        // A new document for each style, so that nothing stored by the one before remains in the
        // text.
        EmptyElement element;
        kvzXMLNode node = element.node();
        // Without a base to compare with, the style writes all its values, inherited ones
        // included. Two such texts are therefore equal only if the resolved styles are.
        style->Store(node, nullptr);
        all.push_back(element.text());
    }
    return all;
}

} // namespace

TEST_F(StyleFile, TheFirstElementOfANumberKeepsItALaterOneTakesTheNextAboveTheHighestAndMissingIdIsMinusOne)
{
    // "First" keeps 3 and "Second" becomes 4, one above the highest. "NoNumber" is read as -1, so
    // the explicit -1 of "Unnumbered" is already taken and becomes 5.
    styles(R"(<style id="3" name="First"/><style id="3" name="Second"/><style name="NoNumber"/>)"
           R"(<style id="1" name="One"/><style id="-1" name="Unnumbered"/>)");
    // The capture surrounds the call that loads; later GetInstance calls return the loaded
    // instance and would log nothing about the file.
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    const StyleRepository& repository = StyleRepository::GetInstance();
    EXPECT_EQ(numbers(repository), (std::vector<int>{-1, 1, 3, 4, 5}));
    EXPECT_EQ(repository.GetStyle(3)->name, L"First");
    EXPECT_EQ(repository.GetStyle(L"Second")->id, 4);
    EXPECT_EQ(repository.GetStyle(L"NoNumber")->id, -1);
    EXPECT_EQ(repository.GetStyle(L"Unnumbered")->id, 5);
    EXPECT_EQ(repository.GetStyle(7), nullptr);
    EXPECT_EQ(linesWith(lines, L"Style \"Second\" is given the number 3 of style \"First\"; it takes the number 4")
                  .size(),
              1u);
    // One line for "Second" and one for "Unnumbered": a clash over -1 is reported like any other.
    EXPECT_EQ(linesWith(lines, L"is given the number").size(), 2u);

    // Above the last number there is none: the first free ones from 0.
    styles(R"(<style id="2147483647" name="Last"/><style id="0" name="Zero"/>)"
           R"(<style id="2147483647" name="Again"/><style id="0" name="More"/>)");
    // The highest number is the largest int, so one above it would overflow. "Again" takes 1, as
    // "Zero" holds 0, and "More" then takes 2.
    StyleRepository::DestroyInstance();
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{0, 1, 2, 2147483647}));
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(2)->name, L"More");
}

// A file of a number given twice, saved and read again, holds the same
// styles: the later style of the number is no longer lost, nor the styles
// that derive from it.
TEST_F(StyleFile, AFileWithANumberGivenTwiceSavesWhatReadsBackWhole)
{
    std::ifstream suite(kvztest::dataFolder() / "console/touch/ButtonStyles.xml", std::ios::binary);
    std::string suiteText((std::istreambuf_iterator<char>(suite)), std::istreambuf_iterator<char>());
    // Kept unchanged as the third case, to show that the suite's file also survives a round trip
    // without a clash.
    const std::string suiteAsItIs = suiteText;
    // "Pages" takes the number of "Five", on which every other style is built.
    const std::string pages = R"(<style id="9" name="Pages")";
    // The replacement below needs a valid position: replace throws when it is given npos.
    ASSERT_NE(suiteText.find(pages), std::string::npos);
    suiteText.replace(suiteText.find(pages), pages.size(), R"(<style id="5" name="Pages")");
    // "C" repeats number 1 and moves to 3, while "B" still finds its base, since bases are looked
    // up by name and not by number.
    const std::string small = R"(<Styles><style id="1" name="A"/><style id="2" name="B" basename="A"/>)"
                              R"(<style id="1" name="C"/></Styles>)";
    // The count guards against a comparison of two lists that both lost the same style: three for
    // the small file, seven for the suite's file with and without the clash.
    for (const auto& [file, count] :
         {std::pair{small, 3u}, std::pair{suiteText, 7u}, std::pair{suiteAsItIs, 7u}}) {
        scratch.store(kFactoryFile, file);
        StyleRepository::DestroyInstance();
        const std::vector<std::wstring> before = storedStyles();
        EXPECT_EQ(before.size(), count);
        ASSERT_TRUE(StyleRepository::GetInstance().Save());
        // Without this the second list would come from the instance in memory, and the saved file
        // would not be tested at all.
        StyleRepository::DestroyInstance();
        const std::vector<std::wstring> after = storedStyles();
        EXPECT_EQ(after, before);
    }
}

TEST_F(StyleFile, DerivedStylesApplyTheirBasesFirst)
{
    styles(R"(<style id="1" name="A"><shape shape="5" radius="4" borderRatio="0.1"/><icon location="2"/></style>)"
           R"(<style id="2" name="B" basename="A"><icon location="3"/><font name="Arial" size="20"/></style>)"
           R"(<style id="3" name="C" basename="B"><shape shape="6"/></style>)"
           R"(<style id="4" name="Orphan" basename="Nobody"/>)"
           R"(<style id="5" name="OrphanChild" basename="Orphan"/>)");
    // "Orphan" has an unknown base and "OrphanChild" builds on "Orphan", so both are dropped and
    // 1, 2 and 3 remain.
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    const StyleRepository& repository = StyleRepository::GetInstance();
    EXPECT_EQ(numbers(repository), (std::vector<int>{1, 2, 3}));
    // Both left out name the base that no style holds.
    EXPECT_EQ(linesWith(lines, L"which is no style of the file").size(), 2u);
    // The line names the base at the end of the chain that could not be found, so "OrphanChild" is
    // reported with "Nobody" and not with its direct base "Orphan".
    EXPECT_EQ(linesWith(lines, L"\"Orphan\" derives from \"Nobody\"").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"OrphanChild\" derives from \"Nobody\"").size(), 1u);
    const tButtonStyle* c = repository.GetStyle(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, L"C");
    EXPECT_EQ(c->basename, L"B");
    EXPECT_EQ(c->shape, 6);
    // C's own shape element gives no radius, and the result is 10, not the 4 that A set. An
    // element that is present does not take its missing radius from the base.
    EXPECT_EQ(c->radius, 10.0);
    // The nearest base wins: B's 3 replaces A's 2 before C is built on B.
    EXPECT_EQ(c->iconLocation, 3);
    EXPECT_EQ(c->font.name, L"Arial");
    // B has no shape element at all, so A's shape 5 comes through, unlike the radius of C above.
    EXPECT_EQ(repository.GetStyle(2)->shape, 5);
}

// A style element inside another, one or two deep, is no style: it is left
// out with a line naming it, bases find only the root's children, and a
// save and a reload keep every style and base that loaded.
TEST_F(StyleFile, AStyleWrittenInsideAnotherIsLeftOutNamedAndNeverABase)
{
    // One file body and what its load must give: the numbers in ascending order, the names of the
    // nested styles, and the piece of log text expected for each style whose base is missing.
    struct Case {
        const char* what;
        std::string body;
        std::vector<int> loaded;
        std::vector<std::wstring> nested;
        std::vector<std::wstring> missingBase;
    };
    // In the first case the nested "C" uses up no number: A gets -1, the outer "C" 0 and D 1. In
    // the last, D builds on a "C" that follows it in the file, so a base may come later, and F
    // loads because it is a child of the root, whatever its element is called.
    const Case cases[] = {
        {"unnumbered, each later one taking the next number",
         R"(<style name="A"><style name="C"/></style><style name="C"/><style name="D" basename="C"/>)",
         {-1, 0, 1},
         {L"C"},
         {}},
        {"a nested C before the top-level one D is built on",
         R"(<style id="1" name="A"><style id="2" name="C"><shape shape="3"/></style></style>)"
         R"(<style id="3" name="C"><shape shape="6"/></style><style id="4" name="D" basename="C"/>)",
         {1, 3, 4},
         {L"C"},
         {}},
        {"only a nested C",
         R"(<style id="1" name="A"><style id="2" name="C"/></style><style id="4" name="D" basename="C"/>)"
         R"(<style id="5" name="E" basename="D"/>)",
         {1},
         {L"C"},
         {L"\"D\" derives from \"C\"", L"\"E\" derives from \"C\""}},
        {"two deep, inside a style and inside another element",
         R"(<style id="1" name="A"><style id="2" name="B"><style id="3" name="C"/></style></style>)"
         R"(<other id="6" name="F"><color><style id="7" name="G"/></color></other>)"
         R"(<style id="4" name="D" basename="C"/><style id="5" name="C"><shape shape="6"/></style>)"
         R"(<style id="8" name="H" basename="B"/>)",
         {1, 4, 5, 6},
         {L"B", L"C", L"G"},
         {L"\"H\" derives from \"B\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        styles(c.body);
        // The previous case left its instance loaded, and this case's file would otherwise not be
        // read.
        StyleRepository::DestroyInstance();
        std::vector<std::wstring> before;
        // storedStyles makes the first GetInstance call after the destroy, so the load happens
        // inside the capture.
        const auto lines = LogLineCapture::during([&] { before = storedStyles(); });
        EXPECT_EQ(numbers(StyleRepository::GetInstance()), c.loaded);
        // The total is checked as well as each name, so an extra line about some other element
        // fails the case too.
        EXPECT_EQ(linesWith(lines, L"is written inside another element").size(), c.nested.size());
        for (const std::wstring& name : c.nested)
            EXPECT_EQ(linesWith(lines, L"Style \"" + name + L"\" is written inside").size(), 1u) << name;
        EXPECT_EQ(linesWith(lines, L"which is no style of the file").size(), c.missingBase.size());
        for (const std::wstring& text : c.missingBase)
            EXPECT_EQ(linesWith(lines, text).size(), 1u);
        // A nested "C" and a top-level "C" do not clash: the nested one is set aside before names
        // are compared.
        EXPECT_EQ(linesWith(lines, L"given more than once").size(), 0u);
        // Only the second and fourth cases load a number 4. In the second, the nested "C" had
        // shape 3 and the top-level one 6, so 6 tells which of them D was built on.
        if (const tButtonStyle* d = StyleRepository::GetInstance().GetStyle(4)) {
            EXPECT_EQ(d->basename, L"C");
            EXPECT_EQ(d->shape, 6) << "built on the top-level C";
        }
        ASSERT_TRUE(StyleRepository::GetInstance().Save());
        StyleRepository::DestroyInstance();
        std::vector<std::wstring> after;
        const auto again = LogLineCapture::during([&] { after = storedStyles(); });
        EXPECT_EQ(after, before);
        // The saved file holds none of the elements that were left out, so reading it gives no
        // line with a log level.
        EXPECT_TRUE(linesWith(again, L"LOG_").empty());
    }
}

TEST_F(StyleFile, CyclesOfBaseNamesAreDroppedWithALogLine)
{
    styles(R"(<style id="1" name="A" basename="B"/><style id="2" name="B" basename="A"/>)"
           R"(<style id="3" name="Self" basename="Self"/><style id="4" name="Fine"/>)");
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{4}));
    // One line for each dropped style: A and B, which form the loop, and "Self", which is its own
    // base.
    EXPECT_EQ(linesWith(lines, L"derives from itself").size(), 3u);
}

TEST_F(StyleFile, LongChainsOfBasesResolveEachBaseOnceAndLoopsStayRefused)
{
    // 300 styles, each based on the one before; the first sets the shape,
    // every one its icon place, every tenth its radius.
    std::string body = R"(<style id="0" name="S0"><shape shape="5" radius="4"/></style>)";
    constexpr int kChain = 300;
    // For i = 20 this writes S20 on base S19 with radius 20 and icon 20, while S21 has only its
    // icon and takes the radius from S20.
    for (int i = 1; i < kChain; ++i) {
        const std::string n = std::to_string(i);
        body += "<style id=\"" + n + "\" name=\"S" + n + "\" basename=\"S" + std::to_string(i - 1) + "\">" +
                (i % 10 == 0 ? "<shape shape=\"5\" radius=\"" + n + "\"/>" : "") + "<icon location=\"" + n +
                "\"/></style>";
    }
    // A chain that runs into a loop, and a second element of a name in the
    // chain whose base leads back through the first of that name.
    body += R"(<style id="1000" name="L0" basename="L1"/><style id="1001" name="L1" basename="L2"/>)"
            R"(<style id="1002" name="L2" basename="L1"/><style id="1003" name="Into" basename="L0"/>)"
            R"(<style id="1004" name="S10" basename="S20"/><style id="1005" name="Off" basename="S299"/>)";
    styles(body);
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    const StyleRepository& repository = StyleRepository::GetInstance();
    for (int i = 0; i < kChain; ++i) {
        SCOPED_TRACE(i);
        const tButtonStyle* style = repository.GetStyle(i);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->shape, 5);
        EXPECT_EQ(style->iconLocation, i);
        // The radius comes from the last tenth style at or below i: S57 takes it from S50 and gets
        // 50, and S0 to S9 keep the 4 of S0. The integer division does the rounding down.
        EXPECT_EQ(style->radius, i < 10 ? 4.0 : (i / 10) * 10.0);
    }
    // 1003 lies outside the loop but leads into it, and so cannot be resolved either. 1004 repeats
    // the name "S10"; had it replaced the first one, S10 and S20 would have formed a loop and
    // broken the chain above.
    for (int looped : {1000, 1001, 1002, 1003, 1004})
        EXPECT_EQ(repository.GetStyle(looped), nullptr) << looped;
    ASSERT_NE(repository.GetStyle(1005), nullptr);
    // "Off" sets nothing itself and so shows the far end of the chain: icon 299 from S299 and
    // radius 290 from S290.
    EXPECT_EQ(repository.GetStyle(1005)->iconLocation, kChain - 1);
    EXPECT_EQ(repository.GetStyle(1005)->radius, 290.0);
    // One line for each style left out, naming where its chain comes back;
    // the second "S10" is left out for its name before its chain is walked.
    const auto looping = linesWith(lines, L"derives from itself");
    // The four are L0, L1, L2 and Into. The base named is the one met twice: L0 goes to L1, L2 and
    // L1 again, so L1 is reported, whereas L2 goes to L1 and back to itself.
    ASSERT_EQ(looping.size(), 4u);
    EXPECT_EQ(linesWith(lines, L"\"L0\" derives from itself through its base \"L1\"").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"L2\" derives from itself through its base \"L2\"").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"Into\" derives from itself through its base \"L1\"").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"S10\" is given more than once").size(), 1u);
}

TEST_F(StyleFile, TheFirstStyleOfANameWinsAndLaterOnesOrNamelessOnesAreLeftOutWithALogLine)
{
    // "Base" twice, "Child" twice (the second on a chain of its own), a
    // style without a name and one with an empty name; "Other" is no
    // "style" element but loads on its base, once.
    styles(R"(<style id="1" name="Base"><shape shape="5" radius="4"/></style>)"
           R"(<style id="2" name="Child" basename="Base"><icon location="3"/></style>)"
           R"(<style id="3" name="Base"><shape shape="2"/></style>)"
           R"(<style id="4" name="Child" basename="Far"/><style id="5" name="Far"/>)"
           R"(<style id="6" basename="Child"/><style id="7" name="" basename="Base"/>)"
           R"(<other id="8" name="Other" basename="Child"><shape shape="6"/></other>)"
           R"(<other id="9" name="Other"/><style id="1" name="Renumbered" basename="Child"/>)");
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    const StyleRepository& repository = StyleRepository::GetInstance();
    // Left out are 3, 4, 6, 7 and the second "Other", which was written as 9. That one does not
    // count towards the highest number, so "Renumbered" moves from 1 to 9, one above 8.
    EXPECT_EQ(numbers(repository), (std::vector<int>{1, 2, 5, 8, 9}));
    EXPECT_EQ(repository.GetStyle(9)->name, L"Renumbered") << "a later element of a number takes a free one";
    EXPECT_EQ(repository.GetStyle(9)->shape, 5);
    EXPECT_EQ(repository.GetStyle(9)->iconLocation, 3);
    EXPECT_EQ(repository.GetStyle(L"Base")->id, 1);
    const tButtonStyle* child = repository.GetStyle(L"Child");
    ASSERT_NE(child, nullptr);
    // The second "Child" is ignored together with its base "Far", so the first keeps the shape of
    // "Base"; "Far" itself still loads as style 5.
    EXPECT_EQ(child->id, 2);
    EXPECT_EQ(child->shape, 5);
    EXPECT_EQ(child->radius, 4.0);
    const tButtonStyle* other = repository.GetStyle(8);
    ASSERT_NE(other, nullptr);
    // The shape is its own and the icon place comes from "Child", so an element of another name
    // derives just as a style element does.
    EXPECT_EQ(other->shape, 6);
    EXPECT_EQ(other->iconLocation, 3);
    EXPECT_EQ(linesWith(lines, L"\"Base\" is given more than once").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"Child\" is given more than once").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"Other\" is given more than once").size(), 1u);
    // A missing name attribute and an empty one are treated alike.
    EXPECT_EQ(linesWith(lines, L"A style without a name is left out").size(), 2u);
    EXPECT_EQ(linesWith(lines, L"derives from itself").size(), 0u);
}

TEST_F(StyleFile, NewStylesTakeTheFirstFreeNumberAndStyleZeroAsBase)
{
    styles(R"(<style id="0" name="Standard"/><style id="1" name="One"/><style id="3" name="Three"/>)");
    StyleRepository& repository = StyleRepository::GetInstance();
    // Held across the insertion and the change below: styles already in the repository must stay
    // at their address, since callers keep such pointers.
    const tButtonStyle* one = repository.GetStyle(1);
    tButtonStyle fresh;
    fresh.name = L"Fresh";
    repository.UpdateStyle(fresh, true);
    // The gap between 1 and 3 is filled. UpdateStyle also writes the number and the base it chose
    // back into the caller's object.
    EXPECT_EQ(fresh.id, 2);
    EXPECT_EQ(fresh.basename, L"Standard");
    EXPECT_EQ(repository.GetStyle(2)->name, L"Fresh");

    // The copy keeps number 1, and with false as second argument that number selects the style to
    // be overwritten.
    tButtonStyle changed = *one;
    changed.shape = 4;
    changed.name = L"Renamed";
    EXPECT_TRUE(repository.UpdateStyle(changed, false));
    // The stored object is changed in place and not replaced, so the old pointer shows the new
    // values and the lookup by name follows the new name.
    EXPECT_EQ(repository.GetStyle(1), one);
    EXPECT_EQ(one->shape, 4);
    EXPECT_EQ(repository.GetStyle(L"Renamed"), one);
    EXPECT_EQ(repository.GetStyle(L"One"), nullptr);
}

// Either would be left out by the next load.
TEST_F(StyleFile, AStyleWithoutANameOrOfAnothersNameIsNotStored)
{
    styles(R"(<style id="0" name="Standard"/><style id="1" name="One"/>)");
    StyleRepository& repository = StyleRepository::GetInstance();
    tButtonStyle nameless;
    tButtonStyle taken;
    taken.name = L"One";
    // A copy of style 0 that takes the name of style 1: changing an existing style is refused for
    // the same reason as adding one.
    tButtonStyle renamed = *repository.GetStyle(0);
    renamed.name = L"One";
    const auto lines = LogLineCapture::during([&] {
        EXPECT_FALSE(repository.UpdateStyle(nameless, true));
        EXPECT_FALSE(repository.UpdateStyle(taken, true));
        EXPECT_FALSE(repository.UpdateStyle(renamed, false));
    });
    // The refused calls leave no trace: no number was used up and style 0 kept its name.
    EXPECT_EQ(numbers(repository), (std::vector<int>{0, 1}));
    EXPECT_EQ(repository.GetStyle(0)->name, L"Standard");
    EXPECT_EQ(linesWith(lines, L"A style without a name is not stored").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Style \"One\" is not stored: style 1 has that name").size(), 2u);
}

TEST_F(StyleFile, SaveWritesDifferencesAndReadsBackAfterDestroy)
{
    styles(R"(<style id="0" name="Standard"><shape shape="2"/></style>)");
    StyleRepository& repository = StyleRepository::GetInstance();
    // The copy still carries number 0, but adding it as new gives it the next free number, 1, and
    // "Standard" as its base.
    tButtonStyle derived = *repository.GetStyle(0);
    derived.name = L"Derived";
    derived.iconLocation = 5;
    repository.UpdateStyle(derived, true);
    ASSERT_TRUE(repository.Save());
    const std::string text = saved();
    EXPECT_NE(text.find("<Styles>"), std::string::npos);
    EXPECT_NE(text.find("basename=\"Standard\""), std::string::npos);
    // The derived style keeps only its icon.
    const std::string derivedElement = text.substr(text.find("name=\"Derived\""));
    EXPECT_EQ(derivedElement.find("<shape"), std::string::npos);
    EXPECT_NE(derivedElement.find("<icon"), std::string::npos);

    // The file changes behind the loaded instance, which goes on showing 0 and 1; only after the
    // destroy is style 9 read.
    styles(R"(<style id="9" name="Other"/>)");
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{0, 1}));
    StyleRepository::DestroyInstance();
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{9}));
}

TEST_F(StyleFile, RoundTripThroughTheFileKeepsEveryStyle)
{
    styles(R"(<style id="0" name="Standard"><color><brush id="3" centerx="0.25"/></color></style>)"
           R"(<style id="1" name="Child" basename="Standard"><color><disabled><border r="9"/></disabled></color></style>)");
    const std::vector<std::wstring> before = storedStyles();
    ASSERT_TRUE(StyleRepository::GetInstance().Save());
    StyleRepository::DestroyInstance();
    const std::vector<std::wstring> after = storedStyles();
    EXPECT_EQ(before, after);
    ASSERT_EQ(after.size(), 2u);
    // The child has a colour element of its own that says nothing about the brush, so 0.25 must
    // still come from its base after the reload.
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(1)->path.centerx, 0.25f);
}

// A name's length decides nothing: the base of style 0, long-named, is the
// base of the editor's new style, and both come back from the file.
TEST_F(StyleFile, StylesOfAnyNameLengthAreBasesAndReadBackWhole)
{
    // Lengths just below and at 200, and far beyond it, take the same path with the same result.
    for (std::size_t length : {199u, 200u, 1000u, 65536u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'M');
        styles("<style id=\"0\" name=\"" + name + "\"><shape shape=\"2\"/></style>"
               "<style id=\"1\" name=\"Child\" basename=\"" + name + "\"><icon location=\"5\"/></style>");
        StyleRepository::DestroyInstance();
        StyleRepository& repository = StyleRepository::GetInstance();
        ASSERT_EQ(numbers(repository), (std::vector<int>{0, 1}));
        EXPECT_EQ(repository.GetStyle(1)->shape, 2);
        // Compares addresses: the lookup by the full name must find the very style 0, not one
        // whose name merely starts alike.
        EXPECT_EQ(repository.GetStyle(std::wstring(length, L'M')), repository.GetStyle(0));
        tButtonStyle fresh;
        fresh.name = L"Fresh";
        ASSERT_TRUE(repository.UpdateStyle(fresh, true));
        EXPECT_EQ(fresh.basename, std::wstring(length, L'M'));
        const std::vector<std::wstring> before = storedStyles();
        // The save now includes "Fresh", which refers to the long name as its base, so the reload
        // has to match that name in full for two styles.
        ASSERT_TRUE(repository.Save());
        StyleRepository::DestroyInstance();
        EXPECT_EQ(storedStyles(), before);
        EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{0, 1, 2}));
    }
}

TEST_F(StyleFile, EmptyRepositorySavesABareRoot)
{
    styles("");
    EXPECT_TRUE(StyleRepository::GetInstance().GetAllStyles().empty());
    ASSERT_TRUE(StyleRepository::GetInstance().Save());
    const std::string text = saved();
    // The test wrote separate opening and closing tags, so the short form also shows that Save
    // really rewrote the file.
    EXPECT_TRUE(text.find("<Styles/>") != std::string::npos) << text;
}

TEST_F(StyleFile, MissingFileLogsAndLeavesTheRepositoryEmpty)
{
    // No styles() call comes before this, so the factory folder exists but holds no file.
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    EXPECT_EQ(linesWith(lines, L"Could not load styles from file").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"LOG_ERROR|widgets/stylerepository.cpp.GetInstance").size(), 1u);
    // A failed load still gives a usable instance, whose lookups return null.
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(0), nullptr);
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(L""), nullptr);
}
