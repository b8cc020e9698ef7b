#pragma once

#include "ZoneFixture.h"

#include "Zones/CECGTrace.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneECG.h"
#include "ecg/ECGConnection.h"
#include "foundation/KvzTString.h"
#include "platform/ProfileStore.h"
#include "sysutil/sysutil.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zones_test {

// An ECG source of the test's: it delivers what the test gives it on a
// thread of its own and notes what the trace asks of it.
class TestEcgConnection : public CECGConnection {
public:
    bool Start() override
    {
        ++starts;
        return startResult;
    }
    std::wstring GetPartNumber() override { return {}; }
    bool Connect(int) override { return true; }
    bool IsConnected() override { return true; }
    int GetVersion() override { return version; }
    bool StartStreaming() override
    {
        note("start " + std::to_string(GetECGSamplingInfo().GetECGFinalSamplingPeriod()));
        streaming = true;
        return true;
    }
    bool StopStreaming() override
    {
        note("stop");
        streaming = false;
        return true;
    }
    bool StartContactMeasurement() override { return true; }
    bool StopContactMeasurement() override { return true; }
    bool IsStreaming() override { return streaming; }
    bool SetSampleRateCode(int) override { return true; }
    int GetSampleRateCode() override { return 0; }
    int GetSampleRate() override { return 1000; }
    int ReadData(unsigned char*, int) override { return 0; }
    bool ApplyGainLead(ecgGainLevel gain, ecgLead lead) override
    {
        note("gain " + std::to_string(gain) + " lead " + std::to_string(lead));
        return acceptGainLead;
    }

    // The bytes as one packet, on the connection's own thread.
    void deliver(std::vector<unsigned char> bytes)
    {
        onThread([&] { DeliverWaveform(bytes.data(), static_cast<std::uint32_t>(bytes.size())); });
    }
    void message(ecgInformation kind, std::int32_t value)
    {
        onThread([&] { DeliverMessage(kind, value); });
    }
    // Calls made from the test's own delivery thread.
    void deliverHere(unsigned char* bytes, std::uint32_t count) { DeliverWaveform(bytes, count); }
    bool callbacksInstalled() const { return HasCallbacks(); }

    std::vector<std::string> takeCalls()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_calls, {});
    }

    std::atomic<int> version{ECG_VERSION_SERIAL};
    std::atomic<bool> acceptGainLead{true};
    std::atomic<bool> startResult{true};
    std::atomic<int> starts{0};
    std::atomic<bool> streaming{false};

private:
    static void onThread(const std::function<void()>& work) { std::thread(work).join(); }
    void note(const std::string& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The ECG variables of the zone as zones.xml declares them.
inline std::string ecgVariables()
{
    return standardVariables() + R"ecg(<variable id="LRP" type="integer" value="1000"/>
<variable id="ECG Show" type="integer" value="1"/>
<variable id="ECG Lead" type="integer" value="1"/>
<variable id="ECG Amplification" type="integer" value="2"/>
<variable id="ECG Baseline" type="integer" value="-1"/>
<variable id="ECG Filter" type="integer" value="1"/>
<variable id="ECG R Wave On Off" type="integer" value="1"/>
<variable id="ECG R Wave Threshold" type="integer.alias" source="imaging" value="ECG R Wave Threshold"/>
)ecg";
}

// The ECG zone's world: a connection of the test installed as the
// process's, a profile and string table in the scratch folder, the mode
// variables, and the zone entry 0 of the ECG zone.
class EcgZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // The threshold is a mode variable with its range.
        ASSERT_TRUE(modeList.open(folder.write("imaging.lst.xml", R"(<list><variables>
<variable id="mode id" type="string"/>
<variable id="ECG R Wave Threshold" type="integer"/>
</variables></list>)"),
                                  true));
        ASSERT_TRUE(modes.LoadVariables(modeList.getRootElement(), SOURCE_IMAGING, nullptr));
        ASSERT_TRUE(modeValues.open(folder.write("imaging.xml", R"(<preset><variables>
<variable id="ECG R Wave Threshold" value="0"><range start="-1" stop="3" step="1"/></variable>
</variables></preset>)"),
                                    true));
        ASSERT_TRUE(modes.LoadPresetValues(modeValues.getRootElement(), PresetType(0)));
        platform::ProfileStore::setFolder(folder.path() / "profile");
        CECGConnection::m_instance = &connection;
        CZone::m_bFrameRate = 30.0;
        KvzTString::loadStringTable(folder.write("strings.txt", "zones.text.noecg=No ECG\n"
                                                                "zones.ecg.cableerrormsg=Cable off\n"
                                                                "zones.ecg.leaderrormsg=Lead off\n"
                                                                "zones.ecg.signalerrormsg=No signal\n"
                                                                "zones.ecg.arskmsg=Skipped beat\n"
                                                                "zones.ecg.ariregmsg=Irregular\n"
                                                                "zones.ecg.arasysmsg=Asystole\n"));
        load(zoneEntry(R"(id="ecg" name="ECG" type="ECG" container="0")", ecgVariables()),
             {{SOURCE_IMAGING, &modes}});
        setRect(0, CRect(0, 0, 800, 200));
    }
    void TearDown() override
    {
        zones.clear();
        KvzTString::unloadStringTable();
        CECGConnection::m_instance = nullptr;
        CZone::m_bFrameRate = 0.0;
        platform::ProfileStore::setFolder({});
        ZoneTest::TearDown();
    }

    // The ECG zone, created and brought up as the collection does.
    CZoneECG* makeEcg()
    {
        CZoneECG* zone = make<CZoneECG>(0);
        if (zone)
            zone->Update(true);
        return zone;
    }
    // Runs the GUI loop until everything posted so far has been handled.
    static void settle()
    {
        runQtUntil([] { return false; }, 30);
    }

    TestEcgConnection connection;
    kvzXMLFile modeValues;
};

// The same with the ECG zone made and its live trace attached and running.
class EcgLiveZoneTest : public EcgZoneTest {
protected:
    void SetUp() override
    {
        EcgZoneTest::SetUp();
        zone = makeEcg();
        ASSERT_NE(zone, nullptr);
        trace = zone->GetTrace();
        ASSERT_TRUE(trace && trace->IsValid());
        // What the zone posts itself as it starts is handled before a test
        // feeds it: a sample reaching a trace not yet running is dropped.
        settle();
        ASSERT_TRUE(trace->IsRunning());
    }

    CZoneECG* zone = nullptr;
    CECGTrace* trace = nullptr;
};

// A flat ECG of the length with R waves, sharp dips to 20, at the positions.
inline std::vector<unsigned char> rWaves(int length, const std::vector<int>& at)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length), 128);
    const unsigned char shape[] = {100, 60, 20, 60, 100};
    for (int r : at)
        for (int k = -2; k <= 2; ++k)
            if (r + k >= 0 && r + k < length)
                bytes[static_cast<std::size_t>(r + k)] = shape[k + 2];
    return bytes;
}

} // namespace zones_test
