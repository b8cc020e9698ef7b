/*
 * Writes the results on the value stack into XML through CMeasurementCollection and reads them
 * back, covering dependent calculations, gestational ages, saving into a study, study switching
 * and the quick report. A test usually writes its settings into a scratch folder, fills the stack,
 * calls the collection and inspects the resulting nodes. Value stack and OB table belong to the
 * application singleton, so what a test puts there has to be taken out again. Values added through
 * the fixture stay owned by it, whereas restored ones are separate objects.
 */
#include "MeasurementScratch.h"
#include "StackedValues.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/COBTable.h"
#include "Measurements/ReportOpener.h"
#include "foundation/kvzXMLNode.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It hands the test's own environment to the spawned
// process.
extern char** environ;

namespace {

class StoredResultsTest : public ::testing::Test {
protected:
    StoredResultsTest()
    {
        // Folder and path are in place before the module is loaded, so the tables come from the
        // scratch folder.
        std::filesystem::create_directories(scratch.folder.path() / "ObTables");
        kvzPath::setPath(kvzPath::ObTables, (scratch.folder.path() / "ObTables").wstring());
        CMeasurementCollection::LoadMmtModule();
    }
    ~StoredResultsTest() override
    {
        // The values belong to the test's stack, not to the module.
        CMeasurementsApp::instance().m_valueStack.clear();
        // The members are destroyed after this body: the StackedValues object frees its values
        // only once the module is unloaded.
        CMeasurementCollection::UnloadMmtModule();
    }

    void calculations(const std::string& body)
    {
        // Loads at once, so it must be called before the store that should use the calculations.
        scratch.settings("calculations.xml", "<calculations>" + body + "</calculations>");
        collection.m_calculations.Load();
    }
    // Stores into the "measurements" element of a new study document.
    kvzXMLNode store()
    {
        // The document lives in a member, so the returned nodes stay usable after the call. The
        // root is returned, not the measurements element, because ga_legacy is written next to
        // that element.
        EXPECT_TRUE(file.newDocument(L"study", false));
        kvzXMLNode root = file.getRootElement();
        kvzXMLNode measurements = root.createElement(L"measurements", nullptr);
        collection.Store(measurements);
        return root;
    }
    static std::vector<kvzXMLNode> children(const kvzXMLNode& node, const wchar_t* name)
    {
        std::vector<kvzXMLNode> found;
        node.getChildrenByName(found, name, false);
        return found;
    }

    // First member, hence destroyed last: the folder outlasts the collection and the document.
    MeasurementScratch scratch;
    StackedValues stack;
    CMeasurementCollection collection;
    kvzXMLFile file;
};

TEST_F(StoredResultsTest, EmptyStackStoresAnEmptyElement)
{
    const kvzXMLNode root = store();
    EXPECT_EQ(root.getChildByName(L"measurements", false).getChildCount(), 0);
    EXPECT_FALSE(root.getChildByName(L"ga_legacy", false).isValid());
}

TEST_F(StoredResultsTest, DependentCalculationsAreStoredWithTheValueOrAsOutOfBounds)
{
    // With BPD at 3 cm the first gives 3 x 1.4 = 4.2 and the second exceeds its upper limit of 1.
    // The third refers to HC, which is not on the stack, and is left out: two items remain.
    calculations(R"(<calc id="A_SCALED" name="Scaled" unit="cm"><f>[BPD.BPD{cm}]*1.4</f></calc>
        <calc id="B_RANGED" name="Ranged" unit="cm" low="0" high="1"><f>[BPD.BPD{cm}]</f></calc>
        <calc id="C_OTHER" name="Other"><f>[HC.HC]</f></calc>)");
    stack.add(L"BPD", L"BPD", CValue(3.0, CValue::UNIT_CM));
    const kvzXMLNode root = store();
    const auto values = children(root.getChildByName(L"measurements", false), L"mv");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].getAttribute(L"mmtid", L""), L"BPD");
    const auto items = children(values[0].getChildByName(L"calculation", false), L"item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].getAttribute(L"name", L""), L"Scaled");
    EXPECT_EQ(items[0].getAttribute(L"id", L""), L"A_SCALED");
    EXPECT_EQ(items[0].getAttribute(L"column", L""), L"0");
    EXPECT_EQ(items[0].getAttribute(L"value", L""), L"4.200000");
    EXPECT_EQ(items[0].getAttribute(L"unit", L""), CValue::StringFromUnit(CValue::UNIT_CM));
    // A value outside its limits keeps its item, with a marker text in place of the number.
    EXPECT_EQ(items[1].getAttribute(L"value", L""), L"OOB");
    EXPECT_FALSE(root.getChildByName(L"ga_legacy", false).isValid());
}

TEST_F(StoredResultsTest, GestationalAgesAverageEachGroupAndDropAZeroAge)
{
    scratch.folder.write("ObTables/h.xml", R"(<tables author="Hadlock">
      <table type="age" name="BPD" unit="mm" ageunit="weeks"><data>
        <point><ga>10</ga><mmt>10</mmt></point><point><ga>20</ga><mmt>50</mmt></point>
      </data></table></tables>)");
    COBTable& tables = *CMeasurementsApp::instance().m_obTable;
    // Emptied first, so that the table written above is the one the ages are looked up in.
    tables.Clear();
    tables.Load(true);
    // The x delimiter is needed because the text contains a closing parenthesis followed by a
    // quote, which would end a plain raw string. No table has the author Nobody, so the second
    // calculation yields no age and no item.
    calculations(R"x(<calc id="GA_BPD" name="GA(Hadlock)"><f>[BPD.BPD{cm}]</f></calc>
        <calc id="GA_NONE" name="GA(Nobody)"><f>[BPD.BPD{cm}]</f></calc>)x");
    for (const double millimetres : {20.0, 30.0, 40.0})
        stack.add(L"BPD", L"BPD", millimetres);

    const kvzXMLNode root = store();
    const auto items = children(root.getChildByName(L"ga_legacy", false), L"gaItem");
    // The three values share tool and item, so they form one group with the mean (20 + 30 + 40) /
    // 3 = 30 mm.
    ASSERT_EQ(items.size(), 1u);
    const kvzXMLNode& item = items[0];
    EXPECT_EQ(item.getAttribute(L"name", L""), L"GA(Hadlock)");
    EXPECT_EQ(item.getAttribute(L"mv_id", L""), L"BPD");
    EXPECT_EQ(item.getAttribute(L"mv_name", L""), L"BPD");
    EXPECT_EQ(item.getAttribute(L"method", L""), L"AVG");
    EXPECT_DOUBLE_EQ(item.getAttributeDouble(L"mmt", 0), 30.0);
    // 30 mm lies halfway: 15 weeks.
    EXPECT_DOUBLE_EQ(item.getAttributeDouble(L"ga", 0), 105.0);
    EXPECT_EQ(item.getAttribute(L"gaUnit", L""), CValue::StringFromUnit(CValue::UNIT_DAYS));
    // The table outlives the test body through the singleton, so its entries are removed here.
    tables.Clear();
}

TEST_F(StoredResultsTest, NamesHoldingTheSeparatorKeepTheirFields)
{
    scratch.folder.write("ObTables/h.xml", R"(<tables author="Hadlock">
      <table type="age" name="S/D" unit="mm" ageunit="weeks"><data>
        <point><ga>10</ga><mmt>10</mmt></point><point><ga>20</ga><mmt>50</mmt></point>
      </data></table></tables>)");
    COBTable& tables = *CMeasurementsApp::instance().m_obTable;
    tables.Clear();
    tables.Load(true);
    calculations(R"x(<calc id="GA_SD" name="GA(Hadlock)"><f>[UA.S/D]</f></calc>)x");
    // Tool and item differ here, and the table's name matches the item. The slash is part of that
    // item name, so tool, item and calculation name must come back unsplit.
    stack.add(L"UA", L"S/D", 30.0);
    const auto items = children(store().getChildByName(L"ga_legacy", false), L"gaItem");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].getAttribute(L"mv_id", L""), L"UA");
    EXPECT_EQ(items[0].getAttribute(L"mv_name", L""), L"S/D");
    EXPECT_EQ(items[0].getAttribute(L"name", L""), L"GA(Hadlock)");
    tables.Clear();
}

TEST_F(StoredResultsTest, RestoreReadsBackOnlyElementsWithAnId)
{
    stack.add(L"BPD", L"BPD", 20.0);
    stack.add(L"HC", L"HC", 150.0);
    const std::wstring path = (scratch.folder.path() / "mmts.xml").wstring();
    collection.Store(path);

    kvzXMLFile stored;
    ASSERT_TRUE(stored.open(path, false));
    kvzXMLNode root = stored.getRootElement();
    EXPECT_EQ(root.getName(), L"mmts");
    // An element without attributes, which Restore has to skip: two values come back, not three.
    root.createElement(L"mv", nullptr);
    ASSERT_TRUE(stored.save(path.c_str()));

    auto& values = CMeasurementsApp::instance().m_valueStack;
    // Drops pointers only; the values themselves still belong to the fixture.
    values.clear();
    collection.Restore(path);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, L"BPD");
    EXPECT_DOUBLE_EQ(values[1].second->getValue().getValue(), 150.0);
    // Restore allocates these and the fixture does not own them, so the test deletes them and then
    // clears the stack to leave no dangling pointers.
    for (auto& entry : values)
        delete entry.second;
    values.clear();

    collection.Restore((scratch.folder.path() / "missing.xml").wstring());
    EXPECT_TRUE(values.empty());
}

// What xsltproc makes of a file with a style sheet, written to out.
bool xsltproc(const std::string& sheet, const std::string& input, const std::string& out)
{
    // Started without a shell, so a path with spaces stays one argument. The list must end with a
    // null pointer.
    const char* argv[] = {"xsltproc", "-o", out.c_str(), sheet.c_str(), input.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xsltproc", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // True only if the child ended normally with status 0; death by a signal counts as failure.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StoredResultsTest, SavingTwiceKeepsOneOfEachPartAndTheRenderedResults)
{
    // Reads only the measurements part, so results rendered into the study by an earlier save do
    // not change the outcome.
    scratch.settings("measurements.xsl", R"x(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/">
        <mmts><count><xsl:value-of select="count(/study/measurements/mv)"/></count>
        <first><xsl:value-of select="/study/measurements/mv[1]/@mmtid"/></first></mmts>
        </xsl:template></xsl:stylesheet>)x");
    const std::filesystem::path study = scratch.folder.path() / "study.xml";
    scratch.folder.write("study.xml", "<study><patient name=\"P\"/></study>");
    stack.add(L"BPD", L"BPD", 20.0);
    stack.add(L"HC", L"HC", 150.0);
    EXPECT_EQ(collection.SaveMMTs(CString(study.wstring())), 1);
    // The second save has to replace the parts written by the first, not add to them, and must
    // leave the patient element alone.
    EXPECT_EQ(collection.SaveMMTs(CString(study.wstring())), 1);

    kvzXMLFile saved;
    ASSERT_TRUE(saved.open(study.wstring(), false));
    const kvzXMLNode root = saved.getRootElement();
    for (const wchar_t* name : {L"ExportPrecision", L"measurements", L"mmts", L"patient"})
        EXPECT_EQ(children(root, name).size(), 1u) << std::string(name, name + std::wcslen(name));
    EXPECT_EQ(root.getChildByName(L"ExportPrecision", false).getValue(), L"2");
    EXPECT_EQ(children(root.getChildByName(L"measurements", false), L"mv").size(), 2u);

    const std::filesystem::path expected = scratch.folder.path() / "expected.xml";
    // Renders the saved study a second time with the external program, as an independent reference
    // for the mmts element. The test fails where that program is not installed.
    ASSERT_TRUE(xsltproc((scratch.folder.path() / "Settings" / "measurements.xsl").string(), study.string(),
                         expected.string()));
    kvzXMLFile reference;
    ASSERT_TRUE(reference.open(expected.wstring(), false));
    const kvzXMLNode mmts = root.getChildByName(L"mmts", false);
    EXPECT_EQ(mmts.getChildByName(L"count", false).getValue(), L"2");
    EXPECT_EQ(mmts.getChildByName(L"first", false).getValue(), L"BPD");
    // Compares the text of single elements, so differences in whitespace or serialisation do not
    // matter.
    for (const wchar_t* part : {L"count", L"first"})
        EXPECT_EQ(mmts.getChildByName(part, false).getValue(),
                  reference.getRootElement().getChildByName(part, false).getValue());
}

TEST_F(StoredResultsTest, SavingToAFileThatDoesNotOpenFails)
{
    stack.add(L"BPD", L"BPD", 20.0);
    // The return value is 0 on failure and 1 on success, and a missing study is not created.
    EXPECT_EQ(collection.SaveMMTs(CString((scratch.folder.path() / "missing.xml").wstring())), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.folder.path() / "missing.xml"));
}

TEST_F(StoredResultsTest, AnEarlierStudysValuesStandUntilItIsPopped)
{
    stack.add(L"BPD", L"BPD", 20.0);
    const kvzXMLNode root = store();
    auto& values = CMeasurementsApp::instance().m_valueStack;
    // Replaces the stack's content instead of adding to it: there is still one entry, read from
    // the document.
    collection.pushStudy(root);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, L"BPD");
    // Kept to tell the two objects apart, since both hold 20 mm. After popStudy only the address
    // is compared; the pointer must not be followed any more.
    const CMeasurementValue* restored = values[0].second;
    EXPECT_DOUBLE_EQ(restored->getValue().getValue(), 20.0);
    collection.popStudy();
    EXPECT_NE(values.at(0).second, restored);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0].second->getValue().getValue(), 20.0);
}

TEST_F(StoredResultsTest, QuickReportIsWrittenIntoAPrivateFolderAndOpened)
{
    std::vector<std::filesystem::path> opened;
    const std::filesystem::path install = scratch.folder.path() / "Program";
    // The callback holds a reference to a local vector and records pages instead of showing them.
    ReportOpener::Set([&](const std::filesystem::path& page) { opened.push_back(page); return true; }, install);
    stack.add(L"BPD", L"BPD", 20.0);

    // Without the installation files there is no page to open.
    EXPECT_TRUE(collection.Report());
    EXPECT_TRUE(opened.empty());

    scratch.folder.write("Program/measurements.htm", "<html/>");
    scratch.folder.write("Program/template.css", "body {}");
    EXPECT_TRUE(collection.Report());
    // Taken out before the first ASSERT, which could leave the test early with the callback still
    // pointing to the local vector.
    ReportOpener::Set(nullptr, {});
    ASSERT_EQ(opened.size(), 1u);
    const std::filesystem::path folder = opened[0].parent_path();
    EXPECT_EQ(opened[0].filename(), "measurements.htm");
    // Masked to the permission bits, the mode must be exactly 0700: full access for the owner,
    // none for group and others.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    for (const char* name : {"mmts.xml", "template.css", "measurements.htm"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
    kvzXMLFile report;
    ASSERT_TRUE(report.open((folder / "mmts.xml").wstring(), false));
    EXPECT_EQ(children(report.getRootElement(), L"mv").size(), 1u);
    // The report leaves its folder behind for the page to use, so the test removes it.
    std::filesystem::remove_all(folder);
}

} // namespace
