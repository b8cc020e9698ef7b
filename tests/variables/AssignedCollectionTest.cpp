#include "AssignedTestSupport.h"

#include "variables/VariableCopyCollection.h"
#include "variables/VariableWriter.h"

#include <algorithm>

using namespace assigned_test;

namespace {

class AssignedCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        imaging.Load();
        client.Initialize(descriptions.Zone(L"main"), imaging.Sources());
    }

    bool Listens(const CVariableBase* variable) const
    {
        const auto listen = client.GetListenVariables();
        return std::find(listen.begin(), listen.end(), variable) != listen.end();
    }

    void SetMode(const wchar_t* mode)
    {
        ASSERT_TRUE(imaging.store.SetVariable("mode", std::wstring(mode), nullptr, CVariableCollection::UPDATE_NONE));
    }

    ImagingStore imaging;
    ClientDescriptions descriptions;
    CAssignedVariableCollection client;
};

} // namespace

TEST_F(AssignedCollectionTest, AnEmptyDescriptionGivesAnEmptyCollection)
{
    CAssignedVariableCollection empty;
    empty.Initialize(descriptions.Zone(L"empty"), imaging.Sources());
    EXPECT_EQ(empty.ReadInt("gain"), nullptr);
    EXPECT_EQ(empty.WriteInt("gain"), nullptr);
    EXPECT_EQ(empty.ReadInt(nullptr), nullptr);
    EXPECT_TRUE(empty.GetListenVariables().empty());
    EXPECT_TRUE(empty.NeedsPermissions());
    EXPECT_FALSE(empty.IsVariableAssigned(imaging.Find("gain")));
}

TEST_F(AssignedCollectionTest, PrivateVariablesAreTheClientsOwn)
{
    const CVariable<int>* privateVariable = client.ReadInt("private");
    ASSERT_NE(privateVariable, nullptr);
    EXPECT_EQ(privateVariable->GetValue(), 5);
    EXPECT_EQ(client.WriteInt("private"), privateVariable);
    EXPECT_EQ(imaging.Find("private"), nullptr);
    EXPECT_TRUE(client.IsVariableAssigned(privateVariable));
}

TEST_F(AssignedCollectionTest, AnAliasEntryBorrowsTheStoresVariable)
{
    CVariableBase* gain = imaging.Find("gain");
    EXPECT_EQ(client.ReadInt("myGain"), gain);
    EXPECT_EQ(client.ReadInt("gain"), gain);
    EXPECT_EQ(client.WriteInt("myGain"), gain);
    EXPECT_TRUE(client.IsVariableAssigned(gain));
    EXPECT_TRUE(Listens(gain));
    // Entries naming their own id borrow under it for every type.
    EXPECT_EQ(client.ReadColor("colour"), imaging.Find("colour"));
    EXPECT_EQ(client.ReadScanConvert("colour"), nullptr);
    EXPECT_EQ(client.ReadFloat("rate"), imaging.Find("rate"));
}

TEST_F(AssignedCollectionTest, AliasEntriesWithoutSourceOrValueAreIgnored)
{
    EXPECT_EQ(client.ReadInt("noSource"), nullptr);
    EXPECT_EQ(client.ReadInt("noValue"), nullptr);
    // Not even known as aliases: declaring them changes nothing.
    client.SetPermissions({{"noSource", VARTYPE_INTEGER, ACCESS_READ}, {"noValue", VARTYPE_INTEGER, ACCESS_READ}});
    EXPECT_TRUE(client.NeedsPermissions());
}

TEST_F(AssignedCollectionTest, OptimizationChildrenFollowTheOptimizationVariable)
{
    CVariableBase* gainB = imaging.Find("gainB");
    CVariableBase* gainC = imaging.Find("gainC");
    EXPECT_EQ(client.ReadInt("A"), gainB);
    ASSERT_NE(client.ReadInt("P"), nullptr);
    EXPECT_EQ(client.ReadInt("P")->GetValue(), 3);
    // Both cases' variables are borrowed, whichever is current.
    EXPECT_TRUE(client.IsVariableAssigned(gainC));

    SetMode(L"C");
    EXPECT_EQ(client.ReadInt("A"), gainC);
    EXPECT_EQ(client.ReadInt("P")->GetValue(), 4);

    SetMode(L"X");
    EXPECT_EQ(client.ReadInt("A"), nullptr);
    EXPECT_EQ(client.ReadInt("P"), nullptr);
    // A case whose optimization variable is not in the store is skipped
    // with its entries.
    EXPECT_EQ(client.ReadInt("ghost"), nullptr);
}

TEST_F(AssignedCollectionTest, ReadOnlyRefusesEveryWriteLookupAlsoThroughAliases)
{
    EXPECT_TRUE(client.NeedsPermissions());
    client.SetPermissions({{"A", VARTYPE_INTEGER, ACCESS_READ}});
    EXPECT_FALSE(client.NeedsPermissions());
    EXPECT_EQ(client.WriteInt("A"), nullptr);
    EXPECT_EQ(client.WriteInt("gainB"), nullptr);
    EXPECT_EQ(client.WriteInt("gainC"), nullptr);
    EXPECT_EQ(client.ReadInt("A"), imaging.Find("gainB"));
    // Variables the declaration does not reach stay writable.
    EXPECT_EQ(client.WriteInt("gain"), imaging.Find("gain"));
}

TEST_F(AssignedCollectionTest, WriteOnlyVariablesAreNotListenedTo)
{
    CVariableBase* depth = imaging.Find("depth");
    ASSERT_TRUE(Listens(depth));
    client.SetPermissions({{"depth", VARTYPE_INTEGER, ACCESS_WRITE}});
    EXPECT_FALSE(Listens(depth));
    EXPECT_FALSE(client.IsVariableAssigned(depth));
    EXPECT_EQ(client.ReadInt("depth"), nullptr);
    EXPECT_EQ(client.WriteInt("depth"), depth);
    const auto listen = client.GetListenVariables();
    EXPECT_EQ(std::set<const CVariableBase*>(listen.begin(), listen.end()).size(), listen.size());
}

TEST_F(AssignedCollectionTest, ConflictingDeclarationsAllowBothUses)
{
    CVariableBase* gain = imaging.Find("gain");
    client.SetPermissions({{"gain", VARTYPE_INTEGER, ACCESS_READ}, {"gain", VARTYPE_INTEGER, ACCESS_WRITE}});
    EXPECT_FALSE(client.NeedsPermissions());
    EXPECT_EQ(client.ReadInt("gain"), gain);
    EXPECT_EQ(client.WriteInt("gain"), gain);
    EXPECT_TRUE(client.IsVariableAssigned(gain));
    // A later call replaces every declaration.
    client.SetPermissions({{"gain", VARTYPE_INTEGER, ACCESS_WRITE}});
    EXPECT_EQ(client.ReadInt("gain"), nullptr);
}

TEST_F(AssignedCollectionTest, TypedLookupsCheckTheType)
{
    EXPECT_EQ(client.ReadFloat("gain"), nullptr);
    EXPECT_EQ(client.WriteString("gain"), nullptr);
    EXPECT_EQ(client.ReadInt("rate"), nullptr);
    EXPECT_EQ(client.ReadString("mode"), imaging.Find("mode"));
}

TEST_F(AssignedCollectionTest, ARingOfAliasesEndsTheWalks)
{
    // ringA and ringB of the store stand for each other.
    ASSERT_TRUE(imaging.store.SetAliasValue("ringA", L"ringB"));
    ASSERT_TRUE(imaging.store.SetAliasValue("ringB", L"ringA"));
    client.Initialize(descriptions.Zone(L"main"), imaging.Sources());
    EXPECT_TRUE(client.IsVariableAssigned(imaging.Find("ringA")));
    EXPECT_TRUE(client.IsVariableAssigned(imaging.Find("ringB")));
    EXPECT_EQ(client.ReadInt("ring"), nullptr);
    client.SetPermissions({{"ring", VARTYPE_INTEGER, ACCESS_WRITE}});
    EXPECT_FALSE(client.IsVariableAssigned(imaging.Find("ringB")));
}

TEST_F(AssignedCollectionTest, InitializeAgainStartsOver)
{
    CVariable<int>* privateVariable = client.WriteInt("private");
    VariableChangeSet changed;
    ASSERT_TRUE(privateVariable->SetValue(9, changed));
    client.SetPermissions({{"gain", VARTYPE_INTEGER, ACCESS_READ}});

    client.Initialize(descriptions.Zone(L"main"), imaging.Sources());
    EXPECT_TRUE(client.NeedsPermissions());
    EXPECT_EQ(client.ReadInt("private")->GetValue(), 5);
    EXPECT_NE(client.WriteInt("gain"), nullptr);
}

namespace {

// A zone as the upper subsystems build it: it reads and writes through its
// assigned collection, keeps a snapshot and listens to what concerns it.
class Zone : public VariableWriter, public CVariableListener {
public:
    Zone(const kvzXMLNode& description, const CAssignedVariableCollection::SourceMap& sources)
    {
        m_assigned.Initialize(description, sources);
        m_assignedVariables = &m_assigned;
        m_copies = std::make_unique<VariableCopyCollection>(m_assigned);
        Listen();
    }
    void Listen()
    {
        EndListening();
        for (const CVariableBase* variable : GetListenVariables())
            ListenTo(const_cast<CVariableBase*>(variable));
    }
    void OnVariableChanged(VariableChangeSet&) override { ++changes; }

    CAssignedVariableCollection m_assigned;
    std::unique_ptr<VariableCopyCollection> m_copies;
    int changes = 0;
    int departed = 0;
    // Whether the zone reads gain while a variable it listens to dies.
    bool readsOnDeparture = false;
    int readOnDeparture = -1;

protected:
    void OnUnregisterVariable(const CVariableBase*) override
    {
        ++departed;
        if (readsOnDeparture)
            readOnDeparture = GetIntVariable("gain", -1, 0, nullptr, nullptr);
    }
};

class StoreReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        imaging.Load();
        for (int i = 0; i < 3; ++i)
            zones.push_back(std::make_unique<Zone>(descriptions.Zone(L"main"), imaging.Sources()));
        zones[1]->m_assigned.SetPermissions({{"A", VARTYPE_INTEGER, ACCESS_READ}});
    }

    // Every variable a zone is told about is alive (the address checker
    // sees to that) and, unless it is one of the zone's own aliases, the one
    // the store holds now under its id.
    void ExpectOnlyLiveVariables(const Zone& zone)
    {
        for (const CVariableBase* variable : zone.GetListenVariables()) {
            EXPECT_FALSE(variable->GetID().empty());
            const CVariableBase* inStore = imaging.Find(variable->GetID().c_str());
            if (inStore && !variable->IsAlias()) {
                EXPECT_EQ(inStore, variable) << variable->GetID();
            }
        }
    }

    ImagingStore imaging;
    ClientDescriptions descriptions;
    std::vector<std::unique_ptr<Zone>> zones;
};

} // namespace

TEST_F(StoreReloadTest, ClientsFollowAReloadedStore)
{
    VariableChangeSet changed;
    ASSERT_TRUE(zones[0]->m_assigned.WriteInt("private")->SetValue(9, changed));
    const CVariableBase* oldGain = imaging.Find("gain");

    imaging.Load();
    ASSERT_NE(imaging.Find("gain"), oldGain);
    for (auto& zone : zones) {
        EXPECT_GT(zone->departed, 0);
        ExpectOnlyLiveVariables(*zone);
        zone->Listen();
        EXPECT_EQ(zone->m_assigned.ReadInt("gain"), imaging.Find("gain"));
        EXPECT_EQ(zone->GetIntVariable("myGain", -1, 0, nullptr, nullptr), imaging.store.GetIntVariable("gain", -2));
        EXPECT_TRUE(zone->UpdateVariable("gain", 6, nullptr));
        EXPECT_EQ(imaging.store.GetIntVariable("twice", 0), 12);
        EXPECT_EQ(zone->m_assigned.ReadInt("A"), imaging.Find("gainB"));
        zone->m_copies->UpdateValues();
        EXPECT_EQ(zone->m_copies->ReadInt("gain")->GetValue(), 6);
        EXPECT_EQ(zone->m_copies->ReadInt("A")->GetValue(), 20);
    }
    // The clients' own values and declarations survive.
    EXPECT_EQ(zones[0]->GetIntVariable("private", -1, 0, nullptr, nullptr), 9);
    EXPECT_EQ(zones[1]->GetIntVariable("private", -1, 0, nullptr, nullptr), 5);
    EXPECT_EQ(zones[1]->m_assigned.WriteInt("A"), nullptr);
    EXPECT_EQ(zones[1]->m_assigned.WriteInt("gainC"), nullptr);
    EXPECT_FALSE(zones[1]->m_assigned.NeedsPermissions());
    EXPECT_NE(zones[0]->m_assigned.WriteInt("A"), nullptr);

    // The optimization variable was replaced too: the aliases follow the new
    // one, and the zones hear of changes of the new variables.
    const int before = zones[2]->changes;
    ASSERT_TRUE(imaging.store.SetVariable("mode", std::wstring(L"C"), nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_GT(zones[2]->changes, before);
    for (auto& zone : zones) {
        EXPECT_EQ(zone->m_assigned.ReadInt("A"), imaging.Find("gainC"));
        EXPECT_EQ(zone->GetIntVariable("P", -1, 0, nullptr, nullptr), 4);
    }
}

TEST_F(StoreReloadTest, VariablesThatAreGoneReadAsDefaults)
{
    Zone& zone = *zones[0];
    const VariableCopy<UCurve>* heldCopy = zone.m_copies->ReadCurve("curve");
    ASSERT_NE(heldCopy, nullptr);

    imaging.Load("imaging-reduced.lst.xml");
    // Until the snapshot is refreshed it keeps its frozen values.
    EXPECT_EQ(zone.m_copies->ReadCurve("curve"), heldCopy);
    EXPECT_EQ(heldCopy->GetInfo().m_ID, "curve");

    EXPECT_EQ(zone.GetColorVariable("colour", 0x42u), 0x42u);
    EXPECT_FALSE(zone.UpdateVariable("roi", URect(), nullptr));
    EXPECT_EQ(zone.m_assigned.ReadInt("gain"), imaging.Find("gain"));
    ExpectOnlyLiveVariables(zone);

    zone.m_copies->UpdateValues();
    EXPECT_EQ(zone.m_copies->ReadCurve("curve"), nullptr);
    // A copy handed out before stays readable.
    EXPECT_EQ(heldCopy->GetValue(), UCurve(1, 2, 3, 4));
    EXPECT_NE(zone.m_copies->ReadInt("gain"), nullptr);

    // Back to the full list: the snapshot copies the returning variables.
    imaging.Load();
    zone.m_copies->UpdateValues();
    ASSERT_NE(zone.m_copies->ReadCurve("curve"), nullptr);
    EXPECT_EQ(zone.m_copies->ReadCurve("curve")->GetValue(), UCurve(1, 2, 3, 4));
}

TEST_F(StoreReloadTest, AVariableTurnedIntoAnAliasByTheStoreIsFollowed)
{
    Zone& zone = *zones[0];
    const CVariableBase* plainGain = imaging.Find("gain");
    // A value file's optimization case makes gain an alias with a child per
    // mode; the plain variable is deleted.
    ASSERT_TRUE(imaging.store.LoadVariableValue("gain", L"11", "mode", L"B"));
    ASSERT_NE(imaging.Find("gain"), plainGain);
    ASSERT_TRUE(imaging.Find("gain")->IsAlias());

    const CVariable<int>* child = zone.m_assigned.ReadInt("gain");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child, imaging.Find("gain?mode?B"));
    EXPECT_EQ(child->GetValue(), 11);
    EXPECT_EQ(zone.m_assigned.ReadInt("myGain"), child);
    EXPECT_TRUE(zone.UpdateVariable("myGain", 12, nullptr));
    EXPECT_EQ(imaging.store.GetIntVariable("gain", 0), 12);
    zone.m_copies->UpdateValues();
    EXPECT_EQ(zone.m_copies->ReadInt("gain")->GetValue(), 12);
}

TEST_F(StoreReloadTest, ALookupWhileTheStoreDeletesIsResolvedAgainLater)
{
    Zone& zone = *zones[0];
    VariableChangeSet changed;
    ASSERT_TRUE(zone.m_assigned.WriteInt("private")->SetValue(9, changed));
    zone.readsOnDeparture = true;

    // The zone looks up while the old variables die, before the new ones
    // exist: it finds nothing then, and everything afterwards.
    imaging.Load();
    ASSERT_GT(zone.departed, 0);
    EXPECT_EQ(zone.readOnDeparture, -1);
    EXPECT_EQ(zone.m_assigned.ReadInt("gain"), imaging.Find("gain"));
    EXPECT_EQ(zone.m_assigned.ReadInt("myGain"), imaging.Find("gain"));
    EXPECT_EQ(zone.m_assigned.ReadInt("A"), imaging.Find("gainB"));
    EXPECT_EQ(zone.GetIntVariable("private", -1, 0, nullptr, nullptr), 9);
    ExpectOnlyLiveVariables(zone);

    // The same while the store turns gain into an alias.
    zone.Listen();
    ASSERT_TRUE(imaging.store.LoadVariableValue("gain", L"11", "mode", L"B"));
    EXPECT_EQ(zone.m_assigned.ReadInt("gain"), imaging.Find("gain?mode?B"));
    ExpectOnlyLiveVariables(zone);
}

TEST_F(StoreReloadTest, AChildAddedUnderABorrowedAliasIsFollowed)
{
    Zone& zone = *zones[0];
    ASSERT_TRUE(imaging.store.LoadVariableValue("gain", L"11", "mode", L"B"));
    ASSERT_EQ(zone.m_assigned.ReadInt("gain"), imaging.Find("gain?mode?B"));

    // A second case adds a child and deletes nothing.
    ASSERT_TRUE(imaging.store.LoadVariableValue("gain", L"13", "mode", L"C"));
    ASSERT_TRUE(imaging.store.SetVariable("mode", std::wstring(L"C"), nullptr, CVariableCollection::UPDATE_NONE));
    const CVariable<int>* child = zone.m_assigned.ReadInt("myGain");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child, imaging.Find("gain?mode?C"));
    EXPECT_EQ(child->GetValue(), 13);
    EXPECT_TRUE(zone.m_assigned.IsVariableAssigned(child));
    zone.m_copies->UpdateValues();
    EXPECT_EQ(zone.m_copies->ReadInt("gain")->GetValue(), 13);

    ASSERT_TRUE(imaging.store.SetVariable("mode", std::wstring(L"B"), nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(zone.GetIntVariable("gain", -1, 0, nullptr, nullptr), 11);
}
