#include "StyleXml.h"
#include "sysutil/LogLineCapture.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "widgets/StyleRepository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A protocol suite "Touch" in a scratch tree; the style file lies in the
// suite's factory folder unless a test writes the user's copy.
class StyleFile : public ::testing::Test {
protected:
    StyleFile()
    {
        platform::ProfileStore::setFolder(scratch.path());
        set(kvzPath::Settings, "Settings");
        set(kvzPath::ActiveProtocol, "Protocols/Touch");
        set(kvzPath::BaseProtocol, "Protocols/Base");
        set(kvzPath::CommonBaseProtocol, "Protocols/Common");
        set(kvzPath::UserProtocols, "UserProtocols");
        StyleRepository::DestroyInstance();
    }
    ~StyleFile() override
    {
        StyleRepository::DestroyInstance();
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }

    void set(int id, const std::string& folder)
    {
        std::filesystem::create_directories(scratch.path() / folder);
        kvzPath::setPath(id, scratch.file(folder) + L"/");
    }
    void styles(const std::string& body) { scratch.store(kFactoryFile, "<Styles>" + body + "</Styles>"); }
    std::string saved() const { return readFileBytes(scratch.path() / kFactoryFile); }

    static constexpr const char* kFactoryFile = "Protocols/Touch/ButtonStyles.xml";
    ScratchFolder scratch;
};

std::vector<int> numbers(const StyleRepository& repository)
{
    std::vector<int> all;
    for (const tButtonStyle* style : repository.GetAllStyles())
        all.push_back(style->id);
    return all;
}

} // namespace

TEST_F(StyleFile, LaterElementOfANumberWinsAndMissingIdIsMinusOne)
{
    styles(R"(<style id="3" name="First"/><style id="3" name="Second"/><style name="NoNumber"/>)");
    const StyleRepository& repository = StyleRepository::GetInstance();
    EXPECT_EQ(numbers(repository), (std::vector<int>{-1, 3}));
    EXPECT_EQ(repository.GetStyle(3)->name, L"Second");
    EXPECT_EQ(repository.GetStyle(L"NoNumber")->id, -1);
    EXPECT_EQ(repository.GetStyle(L"First"), nullptr);
    EXPECT_EQ(repository.GetStyle(7), nullptr);
}

TEST_F(StyleFile, DerivedStylesApplyTheirBasesFirst)
{
    styles(R"(<style id="1" name="A"><shape shape="5" radius="4" borderRatio="0.1"/><icon location="2"/></style>)"
           R"(<style id="2" name="B" basename="A"><icon location="3"/><font name="Arial" size="20"/></style>)"
           R"(<style id="3" name="C" basename="B"><shape shape="6"/></style>)"
           R"(<style id="4" name="Orphan" basename="Nobody"/>)"
           R"(<style id="5" name="OrphanChild" basename="Orphan"/>)");
    const StyleRepository& repository = StyleRepository::GetInstance();
    EXPECT_EQ(numbers(repository), (std::vector<int>{1, 2, 3}));
    const tButtonStyle* c = repository.GetStyle(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, L"C");
    EXPECT_EQ(c->basename, L"B");
    EXPECT_EQ(c->shape, 6);
    EXPECT_EQ(c->radius, 10.0);
    EXPECT_EQ(c->iconLocation, 3);
    EXPECT_EQ(c->font.name, L"Arial");
    EXPECT_EQ(repository.GetStyle(2)->shape, 5);
}

TEST_F(StyleFile, CyclesOfBaseNamesAreDroppedWithALogLine)
{
    styles(R"(<style id="1" name="A" basename="B"/><style id="2" name="B" basename="A"/>)"
           R"(<style id="3" name="Self" basename="Self"/><style id="4" name="Fine"/>)");
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{4}));
    EXPECT_EQ(linesWith(lines, L"derives from itself").size(), 3u);
}

TEST_F(StyleFile, LongChainsOfBasesResolveEachBaseOnceAndLoopsStayRefused)
{
    // 300 styles, each based on the one before; the first sets the shape,
    // every one its icon place, every tenth its radius.
    std::string body = R"(<style id="0" name="S0"><shape shape="5" radius="4"/></style>)";
    constexpr int kChain = 300;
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
        EXPECT_EQ(style->radius, i < 10 ? 4.0 : (i / 10) * 10.0);
    }
    for (int looped : {1000, 1001, 1002, 1003, 1004})
        EXPECT_EQ(repository.GetStyle(looped), nullptr) << looped;
    ASSERT_NE(repository.GetStyle(1005), nullptr);
    EXPECT_EQ(repository.GetStyle(1005)->iconLocation, kChain - 1);
    EXPECT_EQ(repository.GetStyle(1005)->radius, 290.0);
    // One line for each style left out, naming where its chain comes back;
    // the second "S10" is left out for its name before its chain is walked.
    const auto looping = linesWith(lines, L"derives from itself");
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
    EXPECT_EQ(numbers(repository), (std::vector<int>{1, 2, 5, 8}));
    EXPECT_EQ(repository.GetStyle(1)->name, L"Renumbered") << "a later element of a number still wins";
    EXPECT_EQ(repository.GetStyle(1)->shape, 5);
    EXPECT_EQ(repository.GetStyle(1)->iconLocation, 3);
    EXPECT_EQ(repository.GetStyle(L"Base"), nullptr);
    const tButtonStyle* child = repository.GetStyle(L"Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->id, 2);
    EXPECT_EQ(child->shape, 5);
    EXPECT_EQ(child->radius, 4.0);
    const tButtonStyle* other = repository.GetStyle(8);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->shape, 6);
    EXPECT_EQ(other->iconLocation, 3);
    EXPECT_EQ(linesWith(lines, L"\"Base\" is given more than once").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"Child\" is given more than once").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\"Other\" is given more than once").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"A style without a name is left out").size(), 2u);
    EXPECT_EQ(linesWith(lines, L"derives from itself").size(), 0u);
}

TEST_F(StyleFile, NewStylesTakeTheFirstFreeNumberAndStyleZeroAsBase)
{
    styles(R"(<style id="0" name="Standard"/><style id="1" name="One"/><style id="3" name="Three"/>)");
    StyleRepository& repository = StyleRepository::GetInstance();
    const tButtonStyle* one = repository.GetStyle(1);
    tButtonStyle fresh;
    fresh.name = L"Fresh";
    repository.UpdateStyle(fresh, true);
    EXPECT_EQ(fresh.id, 2);
    EXPECT_EQ(fresh.basename, L"Standard");
    EXPECT_EQ(repository.GetStyle(2)->name, L"Fresh");

    tButtonStyle changed = *one;
    changed.shape = 4;
    repository.UpdateStyle(changed, false);
    EXPECT_EQ(repository.GetStyle(1), one);
    EXPECT_EQ(one->shape, 4);
}

TEST_F(StyleFile, SaveWritesDifferencesAndReadsBackAfterDestroy)
{
    styles(R"(<style id="0" name="Standard"><shape shape="2"/></style>)");
    StyleRepository& repository = StyleRepository::GetInstance();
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

    styles(R"(<style id="9" name="Other"/>)");
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{0, 1}));
    StyleRepository::DestroyInstance();
    EXPECT_EQ(numbers(StyleRepository::GetInstance()), (std::vector<int>{9}));
}

TEST_F(StyleFile, RoundTripThroughTheFileKeepsEveryStyle)
{
    styles(R"(<style id="0" name="Standard"><color><brush id="3" centerx="0.25"/></color></style>)"
           R"(<style id="1" name="Child" basename="Standard"><color><disabled><border r="9"/></disabled></color></style>)");
    std::vector<std::wstring> before;
    for (const tButtonStyle* style : StyleRepository::GetInstance().GetAllStyles()) {
        EmptyElement element;
        kvzXMLNode node = element.node();
        style->Store(node, nullptr);
        before.push_back(element.text());
    }
    ASSERT_TRUE(StyleRepository::GetInstance().Save());
    StyleRepository::DestroyInstance();
    std::vector<std::wstring> after;
    for (const tButtonStyle* style : StyleRepository::GetInstance().GetAllStyles()) {
        EmptyElement element;
        kvzXMLNode node = element.node();
        style->Store(node, nullptr);
        after.push_back(element.text());
    }
    EXPECT_EQ(before, after);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(1)->path.centerx, 0.25f);
}

TEST_F(StyleFile, EmptyRepositorySavesABareRoot)
{
    styles("");
    EXPECT_TRUE(StyleRepository::GetInstance().GetAllStyles().empty());
    ASSERT_TRUE(StyleRepository::GetInstance().Save());
    const std::string text = saved();
    EXPECT_TRUE(text.find("<Styles/>") != std::string::npos) << text;
}

TEST_F(StyleFile, MissingFileLogsAndLeavesTheRepositoryEmpty)
{
    const auto lines = LogLineCapture::during([] { StyleRepository::GetInstance(); });
    EXPECT_EQ(linesWith(lines, L"Could not load styles from file").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"LOG_ERROR|widgets/stylerepository.cpp.GetInstance").size(), 1u);
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(0), nullptr);
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(L""), nullptr);
}
