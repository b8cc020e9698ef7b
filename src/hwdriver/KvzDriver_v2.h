#pragma once

#include "hwdriver/KvzDriver_v1.h"

// Second-generation boards: the first generation's register bus with their
// own firmware files.
class KvzDriver_v2 : public KvzDriver_v1 {
public:
    int getDriverVersion() override { return 2; }

    // Firmware loading is not built yet: both answer false.
    bool loadPciFirmware() override { return false; }
    bool loadBoardFirmware(bool, bool, bool) override { return false; }

    int readAdc(int channel) override { return adcConversion(channel, 6, 6, false); }
};
