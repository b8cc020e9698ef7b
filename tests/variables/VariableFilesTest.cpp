#include "VariableTestSupport.h"

#include "platform/ScratchFolder.h"

#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestData.h"

namespace {

const std::filesystem::path kVariableFilesTestData = kvztest::dataFolder() / "variables";

// A PresetRoot folder in a scratch folder, filled with copies of fixtures.
class VariableFilesTest : public ::testing::Test {
protected:
    void SetUp() override { kvzPath::setPath(kvzPath::PresetRoot, m_folder.path().wstring() + L"/"); }
    void TearDown() override { kvzPath::setPath(kvzPath::PresetRoot, L""); }

    void Copy(const std::string& fixture, const std::string& as)
    {
        std::filesystem::copy_file(kVariableFilesTestData / fixture, m_folder.path() / as,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_folder.path() / name); }

    // The system store of the fixtures, defaults loaded.
    void LoadSystem(TestCollection& store, bool lock = false)
    {
        Copy("system.lst.xml", "system.lst.xml");
        Copy("system.set.xml", "system.set.xml");
        ASSERT_TRUE(store.LoadVariablesList(SOURCE_SYSTEM, false, nullptr));
        if (lock)
            store.LockOptimizations();
        ASSERT_TRUE(store.LoadDefaultValues(SOURCE_SYSTEM));
    }

    static int Count(const CVariableCollection& store)
    {
        int count = 0;
        while (store.GetVariable(count))
            ++count;
        return count;
    }

    static kvzXMLNode FindById(const kvzXMLNode& parent, const char* id)
    {
        for (kvzXMLNode child = parent.getFirstChild(); child.isValid(); ++child)
            if (child.getAttributeANSI(L"id", "") == id)
                return child;
        return kvzXMLNode();
    }

    ScratchFolder m_folder;
};

} // namespace

TEST_F(VariableFilesTest, TheListCreatesTheDescribedVariables)
{
    Copy("system.lst.xml", "system.lst.xml");
    TestCollection store;
    std::vector<CVariableBase*> created;
    ASSERT_TRUE(store.LoadVariablesList(SOURCE_SYSTEM, false, &created));
    EXPECT_EQ(created.size(), 11u);
    EXPECT_EQ(store.FindVariable("bad", false), nullptr);
    CVariableBase* gain = store.FindVariable("gain", false);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetName(), L"Gain");
    EXPECT_EQ(gain->GetCategory(), "image");
    EXPECT_EQ(gain->GetSubCategory(), "b-mode");
    EXPECT_EQ(gain->GetDescription(), L"Overall gain");
    EXPECT_EQ(gain->GetSource(), SOURCE_SYSTEM);
    EXPECT_TRUE(store.FindVariable("link", false)->IsAlias());
    EXPECT_EQ(store.FindVariable("user", false)->GetRead(), PERMISSION_ONLY_ON_USER);
    EXPECT_NE(store.FindColorVariable("colour"), nullptr);
}

TEST_F(VariableFilesTest, AMissingOrBrokenListLeavesTheStoreAsItWas)
{
    TestCollection store;
    LoadSystem(store);
    const int before = Count(store);
    ASSERT_EQ(before, 13); // the list's 11 and two optimization children
    for (const char* fixture : {"", "broken.lst.xml", "empty.lst.xml"}) {
        if (*fixture)
            Copy(fixture, "system.lst.xml");
        else
            std::filesystem::remove(m_folder.path() / "system.lst.xml");
        EXPECT_FALSE(store.LoadVariablesList(SOURCE_SYSTEM, false, nullptr)) << fixture;
        EXPECT_EQ(store.GetIntVariable("gain", -1), 5) << fixture;
        EXPECT_EQ(Count(store), before) << fixture;
    }
}

TEST_F(VariableFilesTest, DefaultValuesSetValuesRangesAndEquations)
{
    TestCollection store;
    LoadSystem(store);
    EXPECT_EQ(store.GetIntVariable("gain", -1), 5);
    int min = 0, max = 0;
    ASSERT_TRUE(store.FindIntVariable("gain")->GetRangeMinMax(min, max));
    EXPECT_EQ(max, 10);
    // The ranges come first; the value outside them is refused.
    EXPECT_EQ(store.GetIntVariable("depth", -1), 0);
    EXPECT_TRUE(store.FindIntVariable("depth")->GetRangeMinMax(min, max));
    EXPECT_EQ(store.GetFloatVariable("rate", 0), 1.5f);
    EXPECT_EQ(store.GetIntVariable("twice", -1), 10);
    EXPECT_TRUE(store.FindIntVariable("twice")->IsEquation());
    // Read permissions for the default values (a factory document).
    EXPECT_EQ(store.GetIntVariable("user", -1), 0);
    EXPECT_EQ(store.GetIntVariable("factory", -1), 4);
    EXPECT_EQ(store.GetIntVariable("never", -1), 6);
}

TEST_F(VariableFilesTest, UserPresetsReadOnlyWhatTheyMay)
{
    TestCollection store;
    LoadSystem(store);
    kvzXMLFile preset;
    ASSERT_TRUE(preset.open((kVariableFilesTestData / "user-preset.xml").wstring(), true));
    ASSERT_TRUE(store.LoadPresetValues(preset.getRootElement(), PRESET_USER));
    EXPECT_EQ(store.GetIntVariable("user", -1), 30);
    EXPECT_EQ(store.GetIntVariable("factory", -1), 4);
    EXPECT_EQ(store.GetIntVariable("never", -1), 60);
}

TEST_F(VariableFilesTest, AnOptimizationTurnsAVariableIntoAnAliasWithChildren)
{
    TestCollection store;
    LoadSystem(store);
    CVariableBase* focus = store.FindVariable("focus", false);
    ASSERT_TRUE(focus->IsAlias());
    EXPECT_EQ(static_cast<CAlias*>(focus)->GetValue(), "focus?probe?A");
    EXPECT_EQ(store.GetIntVariable("focus", -1), 7);
    EXPECT_EQ(store.GetIntVariable("focus?probe?B", -1), 9);
    EXPECT_EQ(store.GetIntVariable("gain", -1), 5); // the unknown optimization was skipped

    EXPECT_TRUE(store.SetVariable("probe", std::wstring(L"B"), nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(store.GetIntVariable("focus", -1), 9);
    EXPECT_TRUE(store.SetVariable("focus", 11, nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(store.GetIntVariable("focus?probe?B", -1), 11);
    EXPECT_EQ(store.GetIntVariable("focus?probe?A", -1), 7);
}

TEST_F(VariableFilesTest, LockedOptimizationsSetThePlainVariable)
{
    TestCollection store;
    LoadSystem(store, true);
    EXPECT_FALSE(store.FindVariable("focus", false)->IsAlias());
    EXPECT_EQ(store.GetIntVariable("focus", -1), 9);
    EXPECT_EQ(store.FindVariable("focus?probe?A", false), nullptr);
}

TEST_F(VariableFilesTest, AnOptimizedDeclaredAliasGetsAliasChildren)
{
    TestCollection store;
    LoadSystem(store);
    kvzXMLFile document;
    ASSERT_TRUE(document.open((kVariableFilesTestData / "declared-alias.set.xml").wstring(), true));
    ASSERT_TRUE(store.LoadPresetValues(document.getRootElement(), PRESET_FACTORY));
    CVariableBase* child = store.FindVariable("link?probe?A", false);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsAlias());
    EXPECT_EQ(store.FindVariable("link", true), store.FindVariable("depth", false));
}

TEST_F(VariableFilesTest, MissingDefaultValuesClearTheRanges)
{
    TestCollection store;
    LoadSystem(store);
    std::filesystem::remove(m_folder.path() / "system.set.xml");
    EXPECT_FALSE(store.LoadDefaultValues(SOURCE_SYSTEM));
    int min = 0, max = 0;
    EXPECT_FALSE(store.FindIntVariable("gain")->GetRangeMinMax(min, max));
}

TEST_F(VariableFilesTest, SavingWritesChangedValuesOnlyAndNeverEquations)
{
    TestCollection store;
    LoadSystem(store);
    ASSERT_TRUE(store.SetVariable("gain", 8, nullptr, CVariableCollection::UPDATE_NONE));
    ASSERT_TRUE(store.SaveDefaultValues(SOURCE_SYSTEM));

    kvzXMLFile saved;
    ASSERT_TRUE(saved.open(m_folder.wide(L"/system.set.xml"), true));
    const kvzXMLNode variables = saved.getRootElement().getChildByName(L"variables", false);
    const kvzXMLNode gain = FindById(variables, "gain");
    EXPECT_EQ(gain.getAttribute(L"value", L""), L"8");
    EXPECT_EQ(gain.getChildCount(), 1); // its range stays
    EXPECT_EQ(FindById(variables, "twice").getAttribute(L"value", L""), L"eq:{gain} * 2");
    EXPECT_EQ(FindById(variables, "never").getAttribute(L"value", L""), L"6"); // untouched, never written
    EXPECT_FALSE(FindById(variables, "probe").isValid() &&
                 FindById(variables, "probe").getAttribute(L"value", L"") != L"A");
    const kvzXMLNode optimizations = saved.getRootElement().getChildByName(L"optimizations", false);
    EXPECT_EQ(FindById(optimizations.getFirstChild(), "focus").getAttribute(L"value", L""), L"7");
}

TEST_F(VariableFilesTest, SavingAgainstAReferenceWritesDifferencesAndResetsDefaults)
{
    TestCollection store;
    LoadSystem(store);
    TestCollection reference;
    LoadSystem(reference);

    kvzXMLFile preset;
    ASSERT_TRUE(preset.newDocument(L"preset", false));
    const kvzXMLNode root = preset.getRootElement();
    ASSERT_TRUE(store.SavePresetValues(root, SOURCE_SYSTEM, &reference, true));
    const kvzXMLNode variables = root.getChildByName(L"variables", false);
    const kvzXMLNode optimizations = root.getChildByName(L"optimizations", false);
    ASSERT_TRUE(variables.isValid());
    ASSERT_TRUE(optimizations.isValid());
    EXPECT_EQ(variables.getChildCount(), 0);
    EXPECT_EQ(optimizations.getChildCount(), 0);

    store.SetVariable("gain", 9, nullptr, CVariableCollection::UPDATE_NONE);
    store.SetVariable("focus", 3, nullptr, CVariableCollection::UPDATE_NONE);
    ASSERT_TRUE(store.SavePresetValues(root, SOURCE_SYSTEM, &reference, true));
    EXPECT_EQ(FindById(variables, "gain").getAttribute(L"value", L""), L"9");
    const kvzXMLNode optimization = optimizations.getFirstChild();
    EXPECT_EQ(optimization.getAttributeANSI(L"id", ""), "probe");
    EXPECT_EQ(optimization.getAttribute(L"value", L""), L"A");
    EXPECT_EQ(FindById(optimization, "focus").getAttribute(L"value", L""), L"3");

    // Back to the default: the saved element follows, so a later load gives
    // the default again.
    store.SetVariable("gain", 5, nullptr, CVariableCollection::UPDATE_NONE);
    store.SetVariable("focus", 7, nullptr, CVariableCollection::UPDATE_NONE);
    ASSERT_TRUE(store.SavePresetValues(root, SOURCE_SYSTEM, &reference, true));
    EXPECT_EQ(FindById(variables, "gain").getAttribute(L"value", L""), L"5");
    EXPECT_EQ(FindById(optimization, "focus").getAttribute(L"value", L""), L"7");
    store.SetVariable("gain", 2, nullptr, CVariableCollection::UPDATE_NONE);
    ASSERT_TRUE(store.LoadPresetValues(root, PRESET_USER));
    EXPECT_EQ(store.GetIntVariable("gain", -1), 5);
}

TEST_F(VariableFilesTest, SavingWithoutAValueFileCreatesNone)
{
    TestCollection store;
    LoadSystem(store);
    std::filesystem::remove(m_folder.path() / "system.set.xml");
    EXPECT_FALSE(store.SaveDefaultValues(SOURCE_SYSTEM));
    EXPECT_FALSE(Exists("system.set.xml"));
}

TEST_F(VariableFilesTest, SettingOneValueFromText)
{
    TestCollection store;
    LoadSystem(store);
    EXPECT_TRUE(store.LoadVariableValue("gain", L"3", "", L""));
    EXPECT_EQ(store.GetIntVariable("gain", -1), 3);
    EXPECT_TRUE(store.LoadVariableValue("depth", L"4", "probe", L"B"));
    EXPECT_EQ(store.GetIntVariable("depth?probe?B", -1), 4);
    EXPECT_FALSE(store.LoadVariableValue("nothing", L"4", "", L""));
}

TEST_F(VariableFilesTest, ARepeatedIdReplacesTheEarlierEntry)
{
    kvzXMLFile list;
    ASSERT_TRUE(list.newDocument(L"list", false));
    kvzXMLNode root = list.getRootElement();
    kvzXMLNode variables = root.createElement(L"variables", nullptr);
    for (const wchar_t* type : {L"integer", L"float"}) {
        kvzXMLNode element = variables.createElement(L"variable", nullptr);
        element.setAttribute(L"id", L"x");
        element.setAttribute(L"type", type);
    }
    TestCollection store;
    std::vector<CVariableBase*> created;
    ASSERT_TRUE(store.LoadVariables(root, SOURCE_GUI, &created));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], store.FindVariable("x", false));
    EXPECT_NE(store.FindFloatVariable("x"), nullptr);
    EXPECT_EQ(created[0]->GetSource(), SOURCE_GUI);
}

TEST_F(VariableFilesTest, AValueFileWithAHugeEquationLoadsAndRefusesTheDeepOne)
{
    // 12,000 characters each: one nested past the cap, one as long but
    // within it, padded with spaces.
    const std::string deep = std::string(6000, '(') + "{gain}" + std::string(5994, ')');
    std::string padded = "{gain} * 2";
    const std::string pad(40, ' ');
    for (int level = 0; level < 145; ++level)
        padded = "(" + pad + padded + pad + ")";
    ASSERT_GE(padded.size(), 11900u);
    Copy("system.lst.xml", "system.lst.xml");
    const std::string values = "<values><variables><variable id='gain' value='5'/>"
                               "<variable id='twice' value='eq:" + deep + "'/>"
                               "<variable id='rate' value='eq:" + padded + "'/></variables></values>";
    m_folder.store("system.set.xml", values);
    TestCollection store;
    ASSERT_TRUE(store.LoadVariablesList(SOURCE_SYSTEM, false, nullptr));
    ASSERT_TRUE(store.LoadDefaultValues(SOURCE_SYSTEM));
    EXPECT_TRUE(store.FindVariable("twice", false)->IsEquation());
    EXPECT_EQ(store.GetIntVariable("twice", -1), 0);
    EXPECT_EQ(store.GetFloatVariable("rate", -1), 10.0f);
    VariableChangeSet changed;
    store.FindIntVariable("gain")->SetValue(7, changed);
    EXPECT_EQ(store.GetFloatVariable("rate", -1), 14.0f);
}
