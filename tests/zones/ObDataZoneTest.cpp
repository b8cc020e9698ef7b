/*
 * Checks that CZoneOBData shows the gestational age for an obstetric exam, the last period for a
 * gynecological one and nothing otherwise. The exam type is a name that is looked up in the
 * application table, so an environment loads a small table before any test runs.
 */
#include "ZoneFixture.h"

#include "Presets/CApplication.h"
#include "Zones/CZoneOBData.h"
#include "commonui/LocalizedText.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// The application table is read once per process: before the first test.
class ZoneApplicationTable : public ::testing::Environment {
public:
    // The scratch folder is local to this function: getName() forces the table to be read while
    // the file and the settings path still exist.
    void SetUp() override
    {
        ScratchFolder folder;
        folder.write("applications.xml", R"(<applications>
  <app id="5" name="Obstetrics" available="1"><type>OB</type></app>
  <app id="8" name="Gynecology" available="1"><type>GYN</type></app>
  <app id="7" name="Cardiac" available="1"><type>Cardiac</type></app>
  <app id="6" name="General" available="1"><type>General</type></app>
</applications>)");
        kvzPath::setPath(kvzPath::Settings, folder.path().wstring());
        CApplication(static_cast<clinicalApps>(5)).getName();
        kvzPath::clear();
    }
};

// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership, so
// nothing here deletes it.
const auto* const zoneApplications = ::testing::AddGlobalTestEnvironment(new ZoneApplicationTable);

class ObDataZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        load(zoneEntry(R"(id="o" name="OB" type="OB Data" container="0")",
                       standardVariables() + R"(<variable id="Exam GA" type="string" value="12w3d"/>
<variable id="Exam LMP" type="string" value="10/01/2026"/>
<variable id="Exam Type" type="string" value="Cardiac"/>
)"));
        setRect(0, CRect(0, 0, 160, 20));
    }
};

} // namespace

TEST_F(ObDataZoneTest, TheExamTypeChoosesGestationalAgeOrLastPeriod)
{
    auto* zone = make<CZoneOBData>(0);
    struct Case {
        const wchar_t* exam;
        CString text;
    };
    // Cardiac is in the table but has neither type, and Unknown is not in the table at all; both
    // end in an empty text.
    const Case cases[] = {
        {L"Obstetrics", GetStr("zones.text.ga") + L"12w3d"},
        {L"Gynecology", GetStr("zones.text.lmp") + L"10/01/2026"},
        {L"Cardiac", CString()},
        {L"Unknown", CString()},
    };
    for (const Case& c : cases) {
        setString(0, "Exam Type", c.exam);
        zone->Update(true);
        // The expected text goes through the same translation as the zone's own.
        EXPECT_EQ(zone->GetText(), TranslateStr(c.text)) << std::wstring(c.exam).size();
    }
}
