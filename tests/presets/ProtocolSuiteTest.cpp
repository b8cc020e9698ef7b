#include "PresetFolders.h"

#include "Presets/CProtocol.h"
#include "Presets/PresetFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace PresetUtility;

class ProtocolSuiteTest : public ::testing::Test {
protected:
    void suite(const std::string& folder, const std::string& attributes, const char* root = "Protocols")
    {
        folders.root.write(std::string(root) + "/" + folder + "/protocols.xml",
                           "<protocols><protocol " + attributes + "/><protocol name=\"ignored\"/></protocols>");
    }
    static std::vector<std::wstring> folderNames(const std::multiset<CProtocol>& protocols)
    {
        std::vector<std::wstring> names;
        for (const CProtocol& protocol : protocols)
            names.push_back(protocol.getFolderName().str());
        return names;
    }

    PresetFolders folders;
};

TEST_F(ProtocolSuiteTest, ListsEverySuiteByName)
{
    suite("Zeta", R"(name="Breast" icon="z.png")");
    suite("Alpha", R"(name="Abdominal")");
    suite("Beta", R"(name="Breast")");
    suite("Gamma", R"(name="Cardiac")");
    suite("Empty", "");
    folders.root.write("Protocols/NoDescription/protocols.xml", "<protocols/>");
    folders.root.write("Protocols/plain.xml", "<protocols><protocol name=\"file\"/></protocols>");

    std::multiset<CProtocol> protocols;
    GetProtocols(protocols, false, false);
    ASSERT_EQ(protocols.size(), 5u);
    // Equal names stay in the order the folder was listed.
    std::vector<std::wstring> breasts;
    for (const auto& entry : presetfiles::listFolder(folders.path("Protocols")))
        if (entry.name == L"Zeta" || entry.name == L"Beta")
            breasts.push_back(entry.name);
    std::vector<std::wstring> expected{L"Empty", L"Alpha"};
    expected.insert(expected.end(), breasts.begin(), breasts.end());
    expected.push_back(L"Gamma");
    EXPECT_EQ(folderNames(protocols), expected);

    const CProtocol zeta(std::wstring(L"Zeta"));
    EXPECT_EQ(zeta.getName().str(), L"Breast");
    EXPECT_EQ(zeta.getIconPath().str(), folders.path("Protocols/Zeta/z.png"));
    EXPECT_TRUE(zeta == CProtocol(std::wstring(L"Zeta")));
    EXPECT_FALSE(zeta == CProtocol(std::wstring(L"Beta")));
    EXPECT_TRUE(CProtocol(std::wstring(L"Alpha")) < zeta);
    EXPECT_EQ(CProtocol(std::wstring(L"Missing")).getName().str(), L"");

    protocols.clear();
    GetProtocols(protocols, false, true);
    EXPECT_TRUE(protocols.empty());
}

TEST_F(ProtocolSuiteTest, UserSuitesTakeTheirIconFromTheUserCopyWhenItExists)
{
    suite("Mine", R"(name="Mine" icon="mine.png")", "UserProtocols");
    suite("Theirs", R"(name="Theirs" icon="theirs.png")", "UserProtocols");
    folders.root.write("UserProtocols/Mine/mine.png", "");
    folders.root.write("Protocols/Theirs/theirs.png", "");

    std::multiset<CProtocol> protocols;
    GetProtocols(protocols, false, true);
    ASSERT_EQ(protocols.size(), 2u);
    EXPECT_EQ(protocols.begin()->getIconPath().str(), folders.path("UserProtocols/Mine/mine.png"));
    EXPECT_EQ(std::next(protocols.begin())->getIconPath().str(), folders.path("Protocols/Theirs/theirs.png"));
}

TEST_F(ProtocolSuiteTest, ConsoleVersions)
{
    suite("Missing", R"(name="a")");
    suite("Empty", R"(name="b" consoleVersion="")");
    suite("Several", R"(name="c" consoleVersion="Quarro,Velmora")");
    const CProtocol missing(std::wstring(L"Missing")), empty(std::wstring(L"Empty")), several(std::wstring(L"Several"));

    EXPECT_TRUE(missing.supportsConsoleVersion(eConsoleUnknown));
    EXPECT_FALSE(missing.supportsConsoleVersion(eConsoleQuarro));
    for (const EConsoleType type : {eConsoleUnknown, eConsoleQuarro, eConsoleVelmora})
        EXPECT_FALSE(empty.supportsConsoleVersion(type)) << type;
    EXPECT_TRUE(several.supportsConsoleVersion(eConsoleQuarro));
    EXPECT_TRUE(several.supportsConsoleVersion(eConsoleVelmora));
    EXPECT_FALSE(several.supportsConsoleVersion(eConsoleStelvo));
    EXPECT_FALSE(several.supportsConsoleVersion(static_cast<EConsoleType>(17))) << "a type without a name";
    EXPECT_TRUE(CProtocol().supportsConsoleVersion(eConsoleUnknown));
}

TEST_F(ProtocolSuiteTest, LayoutFiles)
{
    folders.root.write("Protocols/Alpha/layouts.xml", "<layouts/>");
    folders.root.write("Protocols/Beta/protocols.xml", "<protocols/>");
    folders.root.write("Protocols/layouts.xml", "<layouts/>");
    folders.root.write("UserProtocols/Gamma/layouts.xml", "<layouts/>");

    std::multiset<CString, CStringLess> layouts;
    GetLayouts(layouts, false);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts.begin()->str(), folders.path("Protocols/Alpha/layouts.xml"));
}

} // namespace
