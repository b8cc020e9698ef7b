#pragma once

#include "../gps/SimulatedTrackerSession.h"
#include "ImageZoneFixture.h"

#include "Zones/CZoneGPS.h"
#include "foundation/KvzTString.h"
#include "gps/LocatorFactory.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace zones_test {

// The host's main window, keeping the commands of WM_APP + 2.
class TrackingHostWindow : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 2)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The tracking zone over the linear setup's 160 x 130 image, on a simulated
// tracker that is ready but paused, so that the records the tests give the
// zone stay what it draws.
class TrackingZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        kvzPath::setPath(kvzPath::TovixGps, folder.wide(L"/TovixGps/"));
        kvzPath::setPath(kvzPath::UserSettings, folder.wide(L"/UserSettings/"));
        // The simulated sensors (serial 0) need no offsets entered by hand.
        folder.write("TovixGps/probeLists.xml", R"(<list><probe sn_sensor="0"/></list>)");
        KvzTString::loadStringTable(folder.write("strings.txt", "tovixgps.sensorunplugged=UNPLUGGED\n"
                                                                "organreg.msg.notdone=Not done\n"));
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"main", 0, CRect(0, 0, 10, 10), nullptr, 0));
        AfxSetMainWnd(&host);
        setting(L"OrganReg_Scheme", L"Scheme3P");
        setting(L"Force3Fiducials", 0);
    }
    void TearDown() override
    {
        zones.clear();
        LocatorFactory::DestroyLocator();
        AfxSetMainWnd(nullptr);
        host.DestroyWindow();
        KvzTString::unloadStringTable();
        ImageZoneTest::TearDown();
    }
    static void setting(const wchar_t* name, int value)
    {
        sysutil::WriteProfileInt(L"Settings\\GPSTracking", name, value);
    }
    static void setting(const wchar_t* name, const wchar_t* value)
    {
        sysutil::WriteProfileStringW(L"Settings\\GPSTracking", name, value);
    }

    // "probes.xml" with one calibration of the linear setup's probe: an
    // identity matrix, the attributes as given.
    void writeProbeCalibrations(const std::string& attributes)
    {
        const std::string id = std::to_string(linearSetup().probe.getId());
        folder.write("TovixGps/probes.xml", "<probes>" + probeCalibration(" id=\"" + id + "\"" + attributes) +
                                                "</probes>");
    }
    static std::string probeCalibration(const std::string& attributes)
    {
        std::string xml = "<probe" + attributes + "><probeCaliMatrix>";
        for (int i = 0; i < 9; ++i)
            xml += "<value" + std::to_string(i) + ">" + (i % 4 == 0 ? "1" : "0") + "</value" + std::to_string(i) + ">";
        xml += "</probeCaliMatrix>";
        for (const char* child : {"planeOffset", "planeOffset2", "planeRotationAngle", "planeRotationAngle2",
                                  "rightRotationAngle", "rightRotationAngle2"})
            xml += std::string("<") + child + "/>";
        return xml + "</probe>";
    }

    // variables: further zone variables of the entry.
    CZoneGPS* tracking(int flip = 0, const std::string& variables = "")
    {
        load(zoneEntry(R"(id="t" name="Tracking" type="GPS" container="0")",
                       imageVariables(R"(<variable id="Image Flip" type="integer" value="0"/>
)" + variables)));
        useGeometry(0, linearSetup());
        geometry.probe.m_gps = true;
        setInt(0, "Image Flip", flip);
        tracker = sim.tracking();
        auto* zone = make<CZoneGPS>(0);
        zone->Update(true);
        pause();
        return zone;
    }
    // The tracker paused and its last updates handled.
    void pause()
    {
        tracker->StopGPS();
        ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return !tracker->IsTracking(); }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    void freeze(CZoneGPS* zone, bool on)
    {
        setInt(0, "Freeze state", on ? 1 : 0);
        zone->Update(true);
    }

    // The sensor reads an unturned pose at the position.
    void sensorAt(uint16_t sensor, double x, double y, double z)
    {
        simulators::TrackerSimulated::Record r{};
        r.s[0][0] = r.s[1][1] = r.s[2][2] = 1;
        r.q[0] = 1;
        r.x = x;
        r.y = y;
        r.z = z;
        sim.tracker->setRecord(sensor, r);
    }

    // A needle record of the given qualities (9999 for none).
    static GpsSampleWindow::Result record(uint16_t probe, uint16_t needle)
    {
        GpsSampleWindow::Result result;
        result.params.probeQuality = probe;
        result.params.needleQuality = needle;
        result.params.fiducialQuality = kvz::gps::Params::kNoQuality;
        return result;
    }

    SimulatedTrackerSession sim;
    kvz::gps::Dll* tracker = nullptr;
    TrackingHostWindow host;
};

} // namespace zones_test
