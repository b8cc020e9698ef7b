#include "hwdriver/KvzDriver.h"

// Hardware functions whose register sequences are not built yet: firmware
// loading, transmit power, connectors and motor, self tests, AFE alignment,
// the multiplexer and the CW path. Until they are, each answers false (or 0,
// or nothing) and touches neither the card nor the driver's state, so a
// caller sees a failure rather than a silent success.

bool KvzDriver::setCWTransmit(int, int, int) { return false; }
bool KvzDriver::LoadPCI(bool, bool, bool, bool) { return false; }
bool KvzDriver::loadMotorTable(const int*, int) { return false; }
bool KvzDriver::loadVCA4CW(const double*, double, const int*, int, int, int, int, double, int, int) { return false; }
void KvzDriver::setCWClock(double, uint32_t, uint32_t, uint32_t, int, int, int, bool) {}
bool KvzDriver::setTeeTemperatureLimit(bool, double) { return false; }
bool KvzDriver::clearTeeTemperatureLimit() { return false; }
bool KvzDriver::loadMuxTable(const uint32_t* const*, int, int) { return false; }
void KvzDriver::startMux() {}
bool KvzDriver::enableMotor(bool) { return false; }
bool KvzDriver::setMotorHomed(bool) { return false; }
int KvzDriver::setMotorParams(int, int, int, int) { return 0; }
bool KvzDriver::readStatusBits(bool[14]) { return false; }
bool KvzDriver::stepMotor(bool, bool, int) { return false; }
bool KvzDriver::homeMotor(int) { return false; }
int KvzDriver::readMotorFlags(bool*, bool*, bool*) { return 0; }
bool KvzDriver::readMotorCounter(int*) { return false; }
int KvzDriver::setMotorSweep(int, int, int) { return 0; }
int KvzDriver::setMotorOffset(int) { return 0; }
bool KvzDriver::setMotorActive(bool) { return false; }
void KvzDriver::setOutputLine(bool) {}
bool KvzDriver::activateConnector(int) { return false; }
int KvzDriver::getProbeCode(int) { return 31; }
int* KvzDriver::readProbeCodes(int codes[3])
{
    // No connector is read yet: every code is the out-of-range one.
    if (codes)
        codes[0] = codes[1] = codes[2] = getProbeCode(-1);
    return codes;
}
int KvzDriver::setConnectorMode(int) { return 0; }
void KvzDriver::selectConnector(int) {}
bool KvzDriver::testComponent(int) { return false; }
int KvzDriver::writeAfeBlock(int, const uint8_t[16]) { return 0; }
int KvzDriver::afeAccess(int, int, bool) { return 0; }
bool KvzDriver::phaseAlign(int) { return false; }
bool KvzDriver::getPhaseAlignResult(int) { return false; }
void KvzDriver::getPhaseAlignStatus(uint64_t* status)
{
    if (status)
        *status = 0;
}
bool KvzDriver::setCWTransmitOn(bool) { return false; }
bool KvzDriver::loadTimerValue(int) { return false; }
void KvzDriver::resetBoards() {}
bool KvzDriver::loadFirmwareProgram(int, const std::wstring&, const std::wstring&) { return false; }
bool KvzDriver::resetMotorCounter() { return false; }
bool KvzDriver::setMotorConfig(const MotorConfig&) { return false; }
void KvzDriver::readMotorStatus(int* status1, int* status2)
{
    if (status1)
        *status1 = 0;
    if (status2)
        *status2 = 0;
}
void KvzDriver::setRelay(int, bool) {}
int KvzDriver::readMotorRegister(int, int) { return 0; }
void KvzDriver::writeMotorRegister(int, int) {}
bool KvzDriver::ddrPhaseAlign(int) { return false; }
