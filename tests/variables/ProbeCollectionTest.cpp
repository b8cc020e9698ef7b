/*
 * Loads a probe list from a scratch settings folder and checks which probes a load level admits,
 * how lookups treat repeated and unknown ids, and what a failed load leaves behind. The collection
 * is a single instance shared by the tests, so the fixture sets the paths before a load and
 * empties the collection afterwards. VariableReader::m_probe is shared in the same way, and a
 * reload has to keep it pointing at a live probe or clear it.
 */
#include "platform/ScratchFolder.h"

#include "variables/CProbeCollection.h"
#include "variables/VariableReader.h"

#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include "TestData.h"

namespace {

const std::filesystem::path kProbes = kvztest::dataFolder() / "variables" / "assigned" / "probes.xml";
constexpr int kModuleVersion = 3;

// A Settings folder of the test's own; the collection is emptied again at
// the end, as it is at start-up.
class ProbeCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvzPath::setPath(kvzPath::Settings, m_folder.path().wstring() + L"/");
        kvzPath::setPath(kvzPath::Icons, L"/icons/");
        // A copy is used because some tests delete or overwrite the file.
        std::filesystem::copy_file(kProbes, m_folder.path() / "probes.xml");
    }
    void TearDown() override
    {
        // A test may leave this pointing at a probe of its own that has since been destroyed. It
        // has to be null before Load below looks at it.
        VariableReader::m_probe = nullptr;
        RemoveProbesFile();
        // With the file gone this load fails, which empties the shared collection. The settings
        // path must still name the scratch folder here, so it is reset afterwards.
        probes.Load(LOAD_ALL, kModuleVersion);
        kvzPath::setPath(kvzPath::Settings, L"");
        kvzPath::setPath(kvzPath::Icons, L"");
    }
    void RemoveProbesFile() { std::filesystem::remove(m_folder.path() / "probes.xml"); }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < probes.GetSize(); ++i)
            ids.push_back(probes.GetAt(i)->getId());
        return ids;
    }

    CProbeCollection& probes = CProbeCollection::getInstance();
    ScratchFolder m_folder;
};

} // namespace

TEST_F(ProbeCollectionTest, LevelsTakeProbesByReleaseStatusInFileOrder)
{
    struct Case {
        ProbeLoadLevel level;
        std::vector<int> ids;
    };
    // The file holds the ids 1, 2, 3, 1. Both probes with id 1 are released, the demo level adds 2
    // and the full level adds 3. A load replaces the earlier content, so the order of the cases
    // does not matter.
    for (const Case& c : {Case{LOAD_RELEASED, {1, 1}}, Case{LOAD_DEMO, {1, 2, 1}}, Case{LOAD_ALL, {1, 2, 3, 1}}}) {
        EXPECT_TRUE(probes.Load(c.level, kModuleVersion));
        EXPECT_EQ(Ids(), c.ids) << c.level;
    }
    EXPECT_EQ(&CProbeCollection::getInstance(), &probes);
}

TEST_F(ProbeCollectionTest, LookupsTakeTheFirstProbeOfAnId)
{
    ASSERT_TRUE(probes.Load(LOAD_ALL, kModuleVersion));
    EXPECT_EQ(probes.GetSize(), 4);
    // Id 1 stands at index 0 and again at index 3. Searches by id stop at the first, and the
    // second is reached through its index.
    EXPECT_EQ(probes.FindProbe(1)->getName(), L"First");
    EXPECT_EQ(probes.GetProbeIndex(1), 0);
    EXPECT_EQ(probes.GetProbeIndex(3), 2);
    EXPECT_EQ(probes.GetProbeIndex(99), -1);
    EXPECT_EQ(probes.FindProbe(99), nullptr);
    EXPECT_EQ(probes.GetFirstProbeID(), 1);
    EXPECT_EQ(probes.GetAt(3)->getName(), L"Second with id 1");
    EXPECT_EQ(probes.GetAt(-1), nullptr);
    EXPECT_EQ(probes.GetAt(4), nullptr);
    EXPECT_EQ(probes.GetProbeIconPath(1), L"/icons/probes/c60.png");
    // A known probe can have an empty icon path too, so an empty result does not prove that the id
    // is unknown.
    EXPECT_EQ(probes.GetProbeIconPath(2), L"");
    EXPECT_EQ(probes.GetProbeIconPath(99), L"");
}

TEST_F(ProbeCollectionTest, AMissingFileLeavesAnEmptyCollection)
{
    // Filled first, so that the failed load is seen to drop old probes and not merely to add none.
    ASSERT_TRUE(probes.Load(LOAD_ALL, kModuleVersion));
    RemoveProbesFile();
    EXPECT_FALSE(probes.Load(LOAD_ALL, kModuleVersion));
    EXPECT_EQ(probes.GetSize(), 0);
    EXPECT_EQ(probes.GetFirstProbeID(), -1);
    EXPECT_EQ(probes.GetAt(0), nullptr);
    EXPECT_EQ(probes.FindProbe(1), nullptr);
    EXPECT_EQ(probes.GetProbeIndex(1), -1);
    EXPECT_EQ(probes.GetProbeIconPath(1), L"");
}

TEST_F(ProbeCollectionTest, AFileWithoutProbesElementIsRefused)
{
    ASSERT_TRUE(probes.Load(LOAD_ALL, kModuleVersion));
    // Well-formed XML is not enough: without the element the load fails, and the probes loaded
    // before are gone.
    m_folder.write("probes.xml", "<settings><other/></settings>");
    EXPECT_FALSE(probes.Load(LOAD_ALL, kModuleVersion));
    EXPECT_EQ(probes.GetSize(), 0);
    // A "probes" element without probes loads, empty.
    m_folder.write("probes.xml", "<settings><probes/></settings>");
    EXPECT_TRUE(probes.Load(LOAD_ALL, kModuleVersion));
    EXPECT_EQ(probes.GetSize(), 0);
}

TEST_F(ProbeCollectionTest, TheProbeInUseFollowsAReload)
{
    ASSERT_TRUE(probes.Load(LOAD_ALL, kModuleVersion));
    // This points into the collection, whose probes are replaced by the next load. The load has to
    // find the probe with the same id again.
    VariableReader::m_probe = probes.FindProbe(2);
    ASSERT_TRUE(probes.Load(LOAD_ALL, kModuleVersion));
    EXPECT_EQ(VariableReader::m_probe, probes.FindProbe(2));
    ASSERT_NE(VariableReader::m_probe, nullptr);
    EXPECT_EQ(VariableReader::m_probe->getName(), L"Demo");

    // Not loaded any more: nothing is in use.
    ASSERT_TRUE(probes.Load(LOAD_RELEASED, kModuleVersion));
    EXPECT_EQ(VariableReader::m_probe, nullptr);

    // A probe that is not the collection's is left alone.
    const KvzProbe own;
    VariableReader::m_probe = &own;
    probes.Load(LOAD_ALL, kModuleVersion);
    EXPECT_EQ(VariableReader::m_probe, &own);
}
