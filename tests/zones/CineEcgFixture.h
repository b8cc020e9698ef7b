#pragma once

#include "CineZoneFixture.h"
#include "EcgZoneFixture.h"

#include "platform/ProfileStore.h"
#include "sysutil/kvzPath.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zones_test {

// The frozen ECG: 850 samples with R waves every 180 samples at 50, 230,
// 410, 590 and 770; the heart rate makes a beat 180 samples, so the peak
// pair lies on the last two beats, 410 and 770.
inline constexpr int kCineEcgSamples = 850;
inline constexpr int kCineEcgFrames = 85;

inline std::vector<unsigned char> cineEcgWaves()
{
    return rWaves(kCineEcgSamples, {50, 230, 410, 590, 770});
}

// The cine zone and the ECG zone laid out by the zone collection from
// zones.xml, so that each finds the other.
class CineEcgTest : public CineZoneTest {
protected:
    void SetUp() override
    {
        CineZoneTest::SetUp();
        platform::ProfileStore::setFolder(folder.path() / "profile");
        kvzPath::setPath(kvzPath::Settings, folder.path().wstring() + L"/");
        CECGConnection::m_instance = &connection;
    }
    void TearDown() override
    {
        zones.clear();
        zoneCollection->RemoveAll();
        CECGConnection::m_instance = nullptr;
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        CineZoneTest::TearDown();
    }

    // The zones in the mode; the cine zone is left to the test when ecg is
    // false.
    void layout(int mode, bool withEcg = true)
    {
        setMode(mode);
        std::string ecgPlaced = zones_test::ecgVariables();
        const std::string plainRect = R"z(<variable id="zd Rectangle (req)" type="rectangle"/>)z";
        ecgPlaced.replace(ecgPlaced.find(plainRect), plainRect.size(),
                          R"z(<variable id="zd Rectangle (req)" type="rectangle" value="[R] 500, 700, 0, 800"/>)z");
        std::string entries = zones_test::zoneEntry(R"(id="cine" name="Cine" type="Cine" container="0")",
                                                    zones_test::cineVariables(CRect(10, 700, 610, 740)));
        if (withEcg)
            entries += zones_test::zoneEntry(R"(id="ecg" name="ECG" type="ECG" container="0")", ecgPlaced);
        folder.write("zones.xml", "<zones>\n" + entries + "</zones>");
        zoneCollection->Initialize();
        zoneCollection->Create();
        cine = dynamic_cast<CZoneCineAdvanced*>(zoneCollection->FindType(ZONE_CINE));
        ecg = dynamic_cast<CZoneECG*>(zoneCollection->FindType(ZONE_ECG));
    }
    ZoneVariables& described(const char* id)
    {
        for (const auto& item : zoneCollection->GetZoneEntries())
            if (item->info.id == id)
                return *item;
        throw std::runtime_error(std::string("no entry ") + id);
    }
    // The ECG of rWaves taken live, then frozen in the ECG zone.
    void freezeEcg()
    {
        ecg->Update(true);
        connection.message(ECG_INFO_HEART_RATE, 333);
        connection.deliver(cineEcgWaves());
        VariableChangeSet changed;
        // From outside the zone, past its read-only access.
        const_cast<CVariable<int>*>(described("ecg").variables.ReadInt("Freeze state"))->SetValue(1, changed);
        ecg->Update(false);
    }
    // The review begun while frozen, as "Cine Show" begins it.
    void review()
    {
        freeze(true);
        cine->Update(true);
        cine->DoAction(0, 0);
    }
    // Both zones in the mode, the ECG frozen and the review begun.
    bool start(int mode)
    {
        layout(mode);
        if (!cine || !ecg)
            return false;
        freezeEcg();
        review();
        return true;
    }

    TestEcgConnection connection;
    CZoneCineAdvanced* cine = nullptr;
    CZoneECG* ecg = nullptr;
};

} // namespace zones_test
