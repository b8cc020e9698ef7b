#include "hwdriver/KvzDriver.h"

// Hardware the first two generations lack (the multiplexer and the CW
// receive path, built by the third), and the AFE alignment results no
// generation up to the third reports: each answers false (or 0, or nothing)
// and touches neither the card nor the driver's state, so a caller sees a
// failure rather than a silent success.

bool KvzDriver::setCWTransmit(int, int, int) { return false; }
bool KvzDriver::loadVCA4CW(const double*, double, const int*, int, int, int, int, double, int, int) { return false; }
void KvzDriver::setCWClock(double, uint32_t, uint32_t, uint32_t, int, int, int, bool) {}
bool KvzDriver::loadMuxTable(const uint32_t* const*, int, int) { return false; }
void KvzDriver::startMux() {}
bool KvzDriver::getPhaseAlignResult(int) { return false; }
void KvzDriver::getPhaseAlignStatus(uint64_t* status)
{
    if (status)
        *status = 0;
}
bool KvzDriver::setCWTransmitOn(bool) { return false; }
