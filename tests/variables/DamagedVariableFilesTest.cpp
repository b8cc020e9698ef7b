/*
 * Feeds damaged copies of a variable list and of a value file to the loaders, and checks that a
 * load either succeeds with consistent results or fails without leaving a trace. The fixture
 * points the preset path at a scratch folder, the tests store XML there, and a new store per
 * mutant reads it back. The list has to load before the values, because the values are set on
 * variables the list declares.
 */
#include "VariableTestSupport.h"

#include "platform/MutationRun.h"
#include "platform/ScratchFolder.h"

#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One variable of every type the list may declare, and a value of each in
// its text form, ranges, an equation and an optimization case.
const std::string kList = R"(<?xml version="1.0" encoding="UTF-8"?>
<list><variables>
<variable id="gain" name="Gain" type="integer"><unit disp="dB">dB</unit><category root="image" sub="b"/><desc>Gain</desc></variable>
<variable id="rate" type="float"/>
<variable id="probe" type="string"/>
<variable id="curve" type="gaincurve"/>
<variable id="box" type="rectangle"/>
<variable id="bend" type="curve"/>
<variable id="tint" type="color"/>
<variable id="on" type="boolean"/>
<variable id="list" type="array"/>
<variable id="spot" type="point"/>
<variable id="user" type="integer"><permissions><write>only on user</write><read>not on user</read></permissions></variable>
<variable id="link" type="integer.alias"/>
</variables></list>
)";

// The optimization case names the same probe value as the file itself, so loading ends with gain
// at 7 instead of 5, and user at 7 * 2 + 1 = 15.
const std::string kValues = R"(<?xml version="1.0" encoding="UTF-8"?>
<values><variables>
<variable id="gain" value="5"><range start="0" stop="10" step="1"/><range start="20" stop="30" step="5"/></variable>
<variable id="rate" value="1.5"><range start="0.5" stop="2.5" step="0.25"/></variable>
<variable id="probe" value="L12-5"/>
<variable id="curve" value="[GC] 1, 2, 3, 4, 5, 6, 7, 8"/>
<variable id="box" value="[R] 20, 40, 10, 30"/>
<variable id="bend" value="[C] 10, 80, 40, 25"/>
<variable id="tint" value="[RGB] 1, 2, 255"/>
<variable id="on" value="true"/>
<variable id="list" value="1, 2, 3"/>
<variable id="spot" value="[P] 3, -4"/>
<variable id="user" value="eq:{gain} * 2 + 1"/>
<variable id="link" value="gain"/>
</variables><optimizations>
<optimization id="probe" value="L12-5"><variable id="gain" value="7"/></optimization>
</optimizations></values>
)";

// Every variable's value text by id.
std::map<std::string, std::wstring> valueTexts(const CVariableCollection& store)
{
    std::map<std::string, std::wstring> texts;
    // GetVariable gives null past the last index, which ends the loop without a separate count.
    for (int index = 0; const CVariableBase* variable = store.GetVariable(index); ++index)
        texts[variable->GetID()] = variable->GetValueString();
    return texts;
}

// Opens the store's own factory of variables.
struct VariableFactory : TestCollection {
    using CVariableCollection::NewVariable;
};

// The XML parser's own buffers stay well below this; nothing in the files may
// size a block of its own.
constexpr std::size_t kHeapBound = 1 << 20;

class DamagedVariableFilesTest : public ::testing::Test {
protected:
    // The loaders find their files through this process-wide path, so it must be set before a
    // store loads anything.
    void SetUp() override { kvzPath::setPath(kvzPath::PresetRoot, m_folder.path().wstring() + L"/"); }
    void TearDown() override { kvzPath::setPath(kvzPath::PresetRoot, L""); }

    ScratchFolder m_folder;
};

} // namespace

TEST_F(DamagedVariableFilesTest, ADamagedListIsReadOrLeavesTheStoreEmpty)
{
    readEachMutant(kList, 300, 31, kHeapBound, [&](const std::string& list) {
        m_folder.store("system.lst.xml", list);
        TestCollection store;
        std::vector<CVariableBase*> created;
        if (!store.LoadVariablesList(SOURCE_SYSTEM, false, &created)) {
            // A refused list must not hand out pointers to variables the store no longer holds.
            EXPECT_TRUE(created.empty());
            EXPECT_EQ(store.GetVariable(0), nullptr);
            // Leaves the lambda for this mutant; the next one still runs.
            return;
        }
        // Every variable reported is the store's own under its id.
        for (CVariableBase* variable : created)
            EXPECT_EQ(store.FindVariable(variable->GetID().c_str(), false), variable);
    });
}

TEST_F(DamagedVariableFilesTest, DamagedValuesAreReadOrLeaveTheValuesAsTheyWere)
{
    m_folder.store("system.lst.xml", kList);
    TestCollection store;
    ASSERT_TRUE(store.LoadVariablesList(SOURCE_SYSTEM, false, nullptr));
    m_folder.store("system.set.xml", kValues);
    // The undamaged pair must load first. Otherwise a loader that refused everything would pass
    // the mutant checks below.
    ASSERT_TRUE(store.LoadDefaultValues(SOURCE_SYSTEM));
    ASSERT_EQ(store.GetIntVariable("gain", -1), 7);
    ASSERT_EQ(store.GetIntVariable("user", -1), 15);

    readEachMutant(kValues, 300, 32, kHeapBound, [&](const std::string& values) {
        TestCollection fresh;
        ASSERT_TRUE(fresh.LoadVariablesList(SOURCE_SYSTEM, false, nullptr));
        // Taken after the list and before the values, so it holds what a failed load has to leave
        // in place.
        const auto before = valueTexts(fresh);
        m_folder.store("system.set.xml", values);
        if (!fresh.LoadDefaultValues(SOURCE_SYSTEM)) {
            EXPECT_EQ(valueTexts(fresh), before);
            return;
        }
        // What was read is a value that a fresh variable of its type reads
        // back from its own text.
        for (int index = 0; const CVariableBase* variable = fresh.GetVariable(index); ++index) {
            // Equations and aliases take their value from other variables, and the reader below
            // holds one variable alone.
            if (variable->IsEquation() || variable->IsAlias())
                continue;
            const std::string& id = variable->GetID();
            const std::wstring text = variable->GetValueString();
            VariableFactory reader;
            // Built from the same description, so the reader's variable has the id and type of the
            // one whose text it is given.
            reader.Add(VariableFactory::NewVariable(variable->GetInfo(), SOURCE_SYSTEM));
            EXPECT_TRUE(reader.LoadVariableValue(id, text, "", L"")) << id;
            EXPECT_EQ(reader.FindVariable(id.c_str(), false)->GetValueString(), text) << id;
        }
    });
}
