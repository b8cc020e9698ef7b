#include "ZoneCollectionFixture.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneStatus.h"
#include "Zones/CZoneText.h"
#include "commonui/IStatusItem.h"
#include "commonui/utilsOrvena.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

using zones_test::containerEntry;
using zones_test::placedVariables;
using zones_test::textEntry;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;

namespace {

// A list of one variable for a collection of the given source.
void loadOneVariable(CVariableCollection& target, ESource source, const char* id, const wchar_t* value,
                     ScratchFolder& folder)
{
    const std::wstring path = folder.write(std::string("source") + std::to_string(source) + ".lst.xml",
                                           std::string("<list><variables><variable id=\"") + id +
                                               "\" type=\"string\"/></variables></list>");
    kvzXMLFile file;
    ASSERT_TRUE(file.open(path, true));
    ASSERT_TRUE(target.LoadVariables(file.getRootElement(), source, nullptr));
    VariableChangeSet changed;
    target.FindStringVariable(id)->SetValue(value, changed);
}

} // namespace

TEST_F(ZoneCollectionTest, WithoutZonesXmlTheCollectionStaysEmpty)
{
    collection->Initialize();
    EXPECT_TRUE(collection->Create());
    EXPECT_TRUE(collection->GetZoneEntries().empty());
    EXPECT_TRUE(collection->GetContainerEntries().empty());
    EXPECT_EQ(collection->FindType(ZONE_TEXT), nullptr);
    EXPECT_EQ(CZone::m_pZones, collection.get());
}

TEST_F(ZoneCollectionTest, ContainersAreListedApartAndEntriesWithoutIdAreKept)
{
    layout(textEntry("a", "A", 0, CRect(0, 0, 10, 10)) + containerEntry("box", 7, CRect(0, 0, 50, 50)) +
           textEntry("", "Nameless", 0, CRect(0, 0, 10, 10)));
    ASSERT_EQ(collection->GetZoneEntries().size(), 2u);
    ASSERT_EQ(collection->GetContainerEntries().size(), 1u);
    EXPECT_EQ(collection->GetContainerEntries()[0]->info.id, "box");
    EXPECT_EQ(collection->GetZoneEntries()[1]->info.id, "");
    EXPECT_EQ(collection->GetZoneEntries()[1]->info.name, L"Nameless");
}

TEST_F(ZoneCollectionTest, VariablesResolveInTheirSources)
{
    CSystemVariableCollection system;
    CZone::m_systemvariables = &system;
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    loadOneVariable(system, SOURCE_SYSTEM, "sys text", L"S", folder);
    loadOneVariable(modes, SOURCE_IMAGING, "mode text", L"M", folder);
    loadOneVariable(*Patient::GetCollection(), SOURCE_PATIENT, "patient name", L"Doe", folder);
    auto aliased = [](const char* source, const char* id) {
        return std::string("<variable id=\"Text\" type=\"string.alias\" source=\"") + source + "\" value=\"" + id +
               "\"/>\n";
    };
    layout(textEntry("s", "S", 0, CRect(0, 0, 10, 10), true, aliased("system", "sys text")) +
           textEntry("i", "I", 0, CRect(0, 0, 10, 10), true, aliased("imaging", "mode text")) +
           textEntry("g", "G", 0, CRect(0, 0, 10, 10), true, aliased("gui", "mode text")) +
           textEntry("p", "P", 0, CRect(0, 0, 10, 10), true, aliased("patient", "patient name")));
    const std::pair<const char*, const wchar_t*> expected[] = {{"s", L"S"}, {"i", L"M"}, {"g", L"M"}, {"p", L"Doe"}};
    for (const auto& [id, text] : expected) {
        auto* zone = dynamic_cast<CZoneText*>(collection->FindID(id));
        ASSERT_NE(zone, nullptr) << id;
        EXPECT_EQ(zone->GetText(), CString(text)) << id;
    }
    collection.reset();
    Patient::SetCollection(nullptr);
    CZone::m_systemvariables = nullptr;
}

TEST_F(ZoneCollectionTest, CreatePutsZonesInTheirContainerAndSkipsWhatDoesNotExist)
{
    sysutil::WriteProfileInt(L"Settings\\Display", L"ImageParams", 0);
    layout(containerEntry("box", 7, CRect(100, 100, 300, 300)) + textEntry("in", "Inside", 7, CRect(5, 5, 50, 25)) +
           textEntry("gone", "Gone", 0, CRect(0, 0, 10, 10), false) +
           zoneEntry(R"(id="str" name="Param" type="String" container="0")", placedVariables(CRect(0, 0, 10, 10))));
    EXPECT_FALSE(collection->ShowsImageParams());
    CZone* box = collection->FindID("box");
    CZone* inside = collection->FindID("in");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetParent(), box);
    EXPECT_EQ(containers.at(7), box);
    EXPECT_EQ(collection->FindID("gone"), nullptr);
    EXPECT_EQ(collection->FindType(ZONE_STRING), nullptr);
}

TEST_F(ZoneCollectionTest, ASecondCreateKeepsZonesByIdMovesThemAndDropsTheRest)
{
    layout(textEntry("a", "A", 0, CRect(10, 10, 60, 30)) + textEntry("b", "B", 0, CRect(10, 40, 60, 60)) +
           textEntry("d", "D1", 0, CRect(0, 0, 10, 10)) + textEntry("d", "D2", 0, CRect(0, 0, 10, 10)));
    CZone* a = collection->FindID("a");
    ASSERT_NE(a, nullptr);
    const HWND b = collection->FindID("b")->GetSafeHwnd();
    int index = 0;
    ASSERT_EQ(collection->FindType(ZONE_TEXT, &index), a);
    collection->FindType(ZONE_TEXT, &index);
    const HWND earlierD = collection->FindType(ZONE_TEXT, &index)->GetSafeHwnd();
    CZone* laterD = collection->FindType(ZONE_TEXT, &index);
    const CPoint before = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    const CRect placed = a->GetWindowPlacementRect();

    host.MoveWindow(0, 0, 1224, 968);
    const CPoint after = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    ASSERT_NE(after, before);
    setDescribed("b", "Exists", false);
    collection->Create();

    EXPECT_EQ(collection->FindID("a"), a);
    CRect moved = placed;
    moved.OffsetRect(after.x - before.x, after.y - before.y);
    EXPECT_EQ(a->GetWindowPlacementRect(), moved);
    EXPECT_FALSE(platform::isWindow(b));
    // Of two zones of one id the later one lives on.
    EXPECT_FALSE(platform::isWindow(earlierD));
    EXPECT_EQ(collection->FindID("d"), laterD);
}

TEST_F(ZoneCollectionTest, FindTypeWalksTheZonesInOrderAndStopsAtOneThatDoesNotExist)
{
    layout(textEntry("t1", "T1", 0, CRect(0, 0, 10, 10)) + textEntry("t2", "T2", 0, CRect(0, 0, 10, 10)) +
           textEntry("t3", "T3", 0, CRect(0, 0, 10, 10)));
    int index = 0;
    for (const char* id : {"t1", "t2", "t3"}) {
        EXPECT_EQ(collection->FindType(ZONE_TEXT, &index), collection->FindID(id));
    }
    EXPECT_EQ(index, 3);
    EXPECT_EQ(collection->FindType(ZONE_TEXT, &index), nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(collection->FindType(ZONE_TEXT), collection->FindID("t1"));
    EXPECT_EQ(collection->FindName(nullptr), nullptr);
    EXPECT_EQ(collection->FindName(L"T2"), collection->FindID("t2"));

    CZone* second = collection->FindID("t2");
    setDescribed("t2", "Exists", false);
    second->Update(false);
    index = 0;
    EXPECT_NE(collection->FindType(ZONE_TEXT, &index), nullptr);
    EXPECT_EQ(collection->FindType(ZONE_TEXT, &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(collection->FindName(L"T2"), nullptr);
}

TEST_F(ZoneCollectionTest, AZoneListeningToAllVariablesOfAChangeSetUpdatesOnce)
{
    const std::wstring list = folder.write("imaging.lst.xml", R"(<list><variables>
<variable id="label" type="string"/><variable id="back" type="color"/><variable id="other" type="string"/>
</variables></list>)");
    kvzXMLFile listFile;
    ASSERT_TRUE(listFile.open(list, true));
    ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
    layout(textEntry("t", "T", 0, CRect(0, 0, 80, 20), true,
                     R"(<variable id="Text" type="string.alias" source="imaging" value="label"/>
<variable id="Bkg Color" type="color.alias" source="imaging" value="back"/>
<variable id="Bkg Color 2" type="color.alias" source="imaging" value="back"/>
)") + textEntry("u", "U", 0, CRect(0, 30, 80, 50), true,
                R"(<variable id="Text" type="string.alias" source="imaging" value="other"/>
)"));
    VariableChangeSet changed;
    modes.FindStringVariable("label")->SetValue(L"new", changed);
    std::set<const CZone*> updated;
    for (const char* id : {"label", "back", "label"})
        collection->UpdateAssigned(modes.FindVariable(id, false), updated);
    EXPECT_EQ(updated, (std::set<const CZone*>{collection->FindID("t")}));
    EXPECT_EQ(dynamic_cast<CZoneText*>(collection->FindID("t"))->GetText(), CString(L"new"));
}

TEST_F(ZoneCollectionTest, AConsoleThreadFindsZonesWhileTheLayoutChanges)
{
    const std::string entriesText = textEntry("a", "A", 0, CRect(0, 0, 10, 10)) +
                                    textEntry("b", "B", 0, CRect(0, 20, 10, 30)) +
                                    zoneEntry(R"(id="st" name="Status" type="Status" container="0")",
                                              placedVariables(CRect(0, 40, 50, 60)));
    folder.write("zones.xml", "<zones>\n" + entriesText + "</zones>");
    // The host wires the collection before other threads run.
    collection->Initialize();
    std::atomic<bool> finished{false};
    std::thread console([&] {
        for (int round = 0; round < 2000; ++round) {
            collection->FindID("a");
            collection->FindName(L"B");
            int index = 0;
            while (collection->FindType(ZONE_TEXT, &index)) {
            }
            // Now and then a status item's redraw request from its own thread.
            if (round % 20 == 0)
                IStatusItem::IssueStatusUpdate();
        }
        finished = true;
    });
    IStatusItem::SetStatusCallback(&CZoneStatus::IssueStatusUpdate);
    for (int round = 0; round < 10 || !finished; ++round) {
        collection->Initialize();
        collection->Create();
        collection->Create();
        runQtUntil([] { return false; }, 5);
        collection->RemoveAll();
    }
    console.join();
    IStatusItem::SetStatusCallback(nullptr);
}

TEST_F(ZoneCollectionTest, AContainerThatStopsExistingLeavesTheWindowTableAndItsZonesLive)
{
    layout(containerEntry("box", 7, CRect(100, 100, 300, 300)) + textEntry("in", "Inside", 7, CRect(5, 5, 50, 25)));
    CZone* inside = collection->FindID("in");
    ASSERT_NE(inside, nullptr);
    setDescribed("box", "Exists", false);
    collection->Create();
    EXPECT_EQ(containers.count(7), 0u);
    EXPECT_EQ(collection->FindID("in"), inside);
    EXPECT_EQ(inside->GetParent(), &host);
    // Made afresh, a zone of the missing container is not made at all.
    collection->RemoveAll();
    layout(containerEntry("box", 7, CRect(100, 100, 300, 300)) + textEntry("in", "Inside", 7, CRect(5, 5, 50, 25)));
    setDescribed("box", "Exists", false);
    collection->RemoveAll();
    EXPECT_EQ(containers.count(7), 0u);
}
