#pragma once

#include "widgets/CUPSConnection.h"
#include "widgets/IPowerMonitor.h"

// The power monitor of a UPS on a COM port: finds it among the ports, asks
// for the power source and the charge, and tells it to shut down.
class CUPSMonitor : public IPowerMonitor {
public:
    CUPSMonitor();
    ~CUPSMonitor() override;

    // Looks for the UPS: the remembered port first, then the others.
    bool Create();
    bool IsValid() const { return connection.IsOpen(); }

    bool IsBatteryModule() const override { return false; }
    bool GetCurrentStatus(EPowerSource& source, int& level, const wchar_t*& text, WarningLevel& warning) override;

    bool SendUPSShutdown();
    bool SendUPSInverterShutdown();
    // Through the live monitor; refused while an update runs.
    static bool ShutdownUPS();
    static bool ShutdownUPSInverter();

protected:
    bool ConnectUPS();
    bool TestUPSPort(int port);
    bool Detect();
    EPowerSource GetPowerSource();
    int GetBatteryLevel(EPowerSource source);
    bool Terminate();

private:
    bool SendShutdown(unsigned char command);
    static bool ShutdownThrough(bool (CUPSMonitor::*send)());

    int thresholdOne;
    int thresholdTwo;
    int thresholdThree;
    CUPSConnection connection;
};
