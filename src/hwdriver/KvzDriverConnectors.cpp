/*
 * Reads the probe codes of three connectors and switches the relays that route one of them.
 * Activation runs in a fixed order: read the code, load the probe data for it, set the motor
 * state, then move the relays. The shadow in m_relays decides which relays are touched, and the
 * connector mode can hold further relays on. The relay helpers open no access bracket of their own
 * and rely on the one in selectConnector.
 */
#include "hwdriver/KvzDriver.h"

namespace {
constexpr int kNoProbe = 31;
constexpr int kCodeBits = 15;
} // namespace

int* KvzDriver::readProbeCodes(int codes[3])
{
    if (!codes)
        return codes;
    // A closed card reads as all zeros, which are real probe codes: report
    // empty connectors instead.
    if (!isHWOpened()) {
        codes[0] = codes[1] = codes[2] = kNoProbe;
        return codes;
    }
    beginAccess();
    const int port = connectorPort();
    for (int value : {2, 6, 2, 1})
        writeRegister(port, value);
    int word = 0;
    for (int i = 0; i < kCodeBits; ++i) {
        writeRegister(port, 5);
        writeRegister(port, 1);
        word = (word << 1) | (readRegister(port) & 1);
    }
    endAccess();
    // The first bit read ends up as bit 14. The middle five bits belong to connector 2 and the low
    // five to connector 1, so word 3305 gives the codes 3, 9 and 7 for connectors 0, 1 and 2.
    codes[0] = (word >> 10) & 31;
    codes[1] = word & 31;
    codes[2] = (word >> 5) & 31;
    return codes;
}

int KvzDriver::getProbeCode(int connector)
{
    int codes[3];
    readProbeCodes(codes);
    return connector >= 0 && connector <= 2 ? codes[connector] : kNoProbe;
}

bool KvzDriver::activateConnector(int connector)
{
    if (!isHWOpened())
        return false;
    m_probe.load(getProbeCode(connector), getDriverVersion());
    // Only connector 0 drives a motor.
    if (!m_probe.hasMotor() || connector != 0) {
        m_motorProbe = false;
        setOutputLine(false);
    } else {
        m_motorProbe = true;
        // Clearing this makes the next homeMotor call search for home again instead of returning
        // early.
        m_motorHomed = false;
    }
    selectConnector(connector);
    return true;
}

void KvzDriver::selectConnector(int connector)
{
    if (!isHWOpened())
        return;
    // Relay k serves connector k - 1; the modes keep some relays on.
    const bool modeKeeps[5][3] = {
        {false, false, false}, {true, false, false}, {false, false, true}, {false, true, false}, {true, true, true}};
    // A mode outside 0 to 4 acts as mode 0. In mode 1 with connector 2, relays 1 and 3 are on and
    // relay 2 is off.
    const bool* keeps = m_connectorMode >= 0 && m_connectorMode <= 4 ? modeKeeps[m_connectorMode] : modeKeeps[0];
    beginAccess();
    for (int k = 1; k <= 3; ++k) {
        const int wish = (connector == k - 1 || keeps[k - 1]) ? 1 : 0;
        int& shadow = m_relays[static_cast<size_t>(k - 1)];
        // Leaving unchanged relays alone saves the half-second pulse that setRelay needs.
        if (shadow != wish) {
            setRelay(k, wish != 0);
            shadow = wish;
        }
    }
    m_activeConnector = connector;
    endAccess();
}

void KvzDriver::setRelay(int relay, bool on)
{
    int code = 0;
    switch (relay) {
    case 1: code = on ? 5 : 6; break;
    case 2: code = on ? 3 : 4; break;
    case 3: code = on ? 1 : 2; break;
    default: break;
    }
    // The code sits in bits 3 to 5 and bit 6 is held for 500 ms between the two outer strobes:
    // relay 2 on sends 24, 88, 24.
    strobeConnectorPort(code * 8);
    strobeConnectorPort((code | 8) * 8);
    pause(std::chrono::milliseconds(500));
    strobeConnectorPort(code * 8);
}

void KvzDriver::strobeConnectorPort(int value)
{
    const int port = connectorPort();
    for (int v : {value, value | 0x80, value})
        writeRegister(port, v);
}

int KvzDriver::setConnectorMode(int mode)
{
    // Moves no relay; the mode takes effect at the next selectConnector call.
    m_connectorMode = mode;
    return mode;
}

void KvzDriver::setOutputLine(bool on)
{
    // The output line sits on bus 2, device 8; boards without a device bus
    // would take the select as a control register write and the line as
    // their register 10.
    if (!hasDeviceBus())
        return;
    beginAccess();
    selectDevice(2, 8);
    writeRegister(10, 2);
    writeRegister(10, on ? 1 : 0);
    endAccess();
}

bool KvzDriver::clearTeeTemperatureLimit()
{
    beginAccess();
    selectDevice(2, 8);
    writeRegister(1, 0);
    writeRegister(1, 1);
    selectDevice(2, 4);
    writeRegister(1, 0);
    endAccess();
    return true;
}
