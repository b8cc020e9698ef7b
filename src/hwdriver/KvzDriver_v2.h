#pragma once

#include "hwdriver/KvzDriver_v1.h"

// Second-generation boards: the first generation's register bus with their
// own firmware files.
class KvzDriver_v2 : public KvzDriver_v1 {
public:
    int getDriverVersion() override { return 2; }

    bool loadBoardFirmware(bool txVariant, bool continueOnError, bool rxVariant) override;

    int readAdc(int channel) override { return adcConversion(channel, 6, 6, false); }

protected:
    std::wstring pciFirmwareFile() override;
    void resetBoardRegisters() override;
};
