#include "PresetFolders.h"

#include "Presets/CXMLSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kFactoryTables = R"(<settings>
  <author name="OB_EFW_ID">Hadlock</author>
  <author name="OB_GA_ID">Hansmann</author>
  <author name="OB_BPD_ID">Campbell</author>
  <author name="OB_BPD_ID">Jeanty</author>
  <author name="O'BRIEN">Quoted</author>
</settings>)";

TEST(XmlSettings, ReadsTheFactoryCopyByUpperCaseKey)
{
    PresetFolders folders;
    folders.settings("tables.xml", kFactoryTables);
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"ob_efw_id", L"none"), L"Hadlock");
    // Two elements with one key: the first in document order counts.
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"OB_BPD_ID", L"none"), L"Campbell");
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"o'brien", L"none"), L"Quoted");
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"OB_CRL_ID", L"none"), L"none");
    EXPECT_EQ(CXMLSettings::GetValue(L"missing.xml", L"author", L"name", L"OB_EFW_ID", L"dflt"), L"dflt");
}

TEST(XmlSettings, UnreadableFileGivesTheDefaultAndIsNotReplaced)
{
    PresetFolders folders;
    folders.settings("tables.xml", "<settings><author name=\"OB_EFW_ID\">Hadlock");
    const auto user = folders.root.store("UserSettings/tables.xml", "not xml at all");
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"OB_EFW_ID", L"none"), L"none");
    CXMLSettings::SetAuthorTableValue(L"OB_EFW_ID", L"Shepard");
    EXPECT_EQ(readAll(user), "not xml at all");
}

TEST(XmlSettings, FirstWriteCreatesTheUserCopyAndKeepsFactoryChoices)
{
    PresetFolders folders;
    folders.settings("tables.xml", kFactoryTables);
    CXMLSettings::SetAuthorTableValue(L"ob_efw_id", L"Shepard");

    const auto user = folders.root.path() / "UserSettings" / "tables.xml";
    const std::string text = readAll(user);
    EXPECT_NE(text.find("<settings>"), std::string::npos) << text;
    EXPECT_NE(text.find("<author name=\"OB_EFW_ID\">Shepard</author>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<author", text.find("<author") + 1), std::string::npos) << text;

    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"OB_EFW_ID", L"none"), L"Shepard");
    // Keys the user copy lacks still come from the factory copy.
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"OB_GA_ID", L"none"), L"Hansmann");
    EXPECT_EQ(readAll(folders.root.path() / "Settings" / "tables.xml"), kFactoryTables);
}

TEST(XmlSettings, WritesTheFirstElementOfAKey)
{
    PresetFolders folders;
    const auto user = folders.root.store("UserSettings/tables.xml", kFactoryTables);
    CXMLSettings::SetAuthorTableValue(L"OB_BPD_ID", L"Hadlock");
    const std::string text = readAll(user);
    EXPECT_NE(text.find("<author name=\"OB_BPD_ID\">Hadlock</author>"), std::string::npos) << text;
    EXPECT_NE(text.find("<author name=\"OB_BPD_ID\">Jeanty</author>"), std::string::npos) << text;
    EXPECT_EQ(CXMLSettings::GetAuthorTableValue(L"OB_BPD_ID", L"none"), L"Hadlock");
}

} // namespace
