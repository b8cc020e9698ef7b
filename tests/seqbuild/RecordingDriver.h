/*
 * Stands between the sequencer and the real driver class, so that tests can read back what was
 * sent and make single operations fail. Each recorded override hands its name, its arguments and a
 * lambda calling the base class to pass(), or to forward() where the answer is a bool. pass() asks
 * record() to log the call and then either gives the failure answer or runs the lambda. The depth
 * counter is shared by these steps and separates calls from outside from those the base class
 * makes into its own virtual methods.
 */
#pragma once

#include "hwdriver/KvzDriver_v3.h"

#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The third-generation driver with every operation the sequencer sends
// recorded (name and arguments) and forwarded. A name in failing makes that
// operation answer false without reaching the card. Calls the driver makes
// into itself are forwarded unrecorded.
class RecordingDriver : public KvzDriver_v3 {
public:
    // One entry per outermost call, the name and then each argument after a space, with bools as 0
    // or 1: setPower(40, 35, false, false, false) gives "setPower 40 35 0 0 0". Table contents are
    // not kept, just their sizes.
    std::vector<std::string> calls;
    // A failing operation is still recorded. Those that don't answer a bool give the value their
    // override passes as failed, such as 0.
    std::set<std::string> failing;
    // Can force the answer of isRunning() to true, but leaving it false does not hide a base
    // driver that runs.
    bool running = false;
    // The phase-alignment bytes to report instead of the card's.
    std::optional<uint64_t> phaseStatus;
    // Accepts the CW transmit switch, as a driver in hardware debug mode does.
    bool debugMode = false;
    // The generation to answer instead of the third.
    std::optional<int> driverVersion;

    // The names of the recorded calls, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        // A call without arguments has no space, so find() gives npos and substr() takes the whole
        // entry.
        for (const auto& call : calls)
            result.push_back(call.substr(0, call.find(' ')));
        return result;
    }
    // Compares whole names, so "setCWTransmit" is not found in a list that holds just
    // "setCWTransmitOn".
    bool called(const std::string& name) const
    {
        for (const auto& n : names())
            if (n == name)
                return true;
        return false;
    }

    int getDriverVersion() override { return driverVersion.value_or(KvzDriver_v3::getDriverVersion()); }
    bool isRunning() override { return running || KvzDriver_v3::isRunning(); }

    int setConnectorMode(int mode) override
    {
        return pass("setConnectorMode", {mode}, 0, [&] { return KvzDriver_v3::setConnectorMode(mode); });
    }
    bool activateConnector(int connector) override
    {
        return forward("activateConnector", {connector}, [&] { return KvzDriver_v3::activateConnector(connector); });
    }
    bool setCWTransmit(int group, int mask, int value) override
    {
        return forward("setCWTransmit", {group, mask, value},
                       [&] { return KvzDriver_v3::setCWTransmit(group, mask, value); });
    }
    bool setCWTransmitOn(bool on) override
    {
        // The base call comes first and takes place in either mode; debugMode then turns its
        // refusal into acceptance. A name in failing still wins, because the lambda is not run at
        // all.
        return forward("setCWTransmitOn", {on}, [&] { return KvzDriver_v3::setCWTransmitOn(on) || debugMode; });
    }
    bool phaseAlign(int afeMask) override
    {
        return forward("phaseAlign", {afeMask}, [&] { return KvzDriver_v3::phaseAlign(afeMask); });
    }
    void getPhaseAlignStatus(uint64_t* status) override
    {
        // The method returns nothing, so the 0 in the lambda just gives pass() a result type. If
        // this name is in failing, *status stays as the caller left it.
        pass("getPhaseAlignStatus", {}, 0, [&] {
            if (phaseStatus)
                *status = *phaseStatus;
            else
                KvzDriver_v3::getPhaseAlignStatus(status);
            return 0;
        });
    }
    bool setPower(int plus, int minus, bool test, bool strict, bool fastRelay) override
    {
        return forward("setPower", {plus, minus, test, strict, fastRelay},
                       [&] { return KvzDriver_v3::setPower(plus, minus, test, strict, fastRelay); });
    }
    bool loadVCA(int gain, int v1, int v2, int v3, int v4, int v5, int v6, int v7) override
    {
        return forward("loadVCA", {gain, v1, v2, v3, v4, v5, v6, v7},
                       [&] { return KvzDriver_v3::loadVCA(gain, v1, v2, v3, v4, v5, v6, v7); });
    }
    bool loadShootTable(const uint32_t* table, int words) override
    {
        return forward("loadShootTable", {words}, [&] { return KvzDriver_v3::loadShootTable(table, words); });
    }
    bool loadFocusTables(const uint32_t* t0, const uint32_t* t1, const uint32_t* t2, const uint32_t* t3, int w0,
                         int w1, int w2, int w3) override
    {
        return forward("loadFocusTables", {w0, w1, w2, w3},
                       [&] { return KvzDriver_v3::loadFocusTables(t0, t1, t2, t3, w0, w1, w2, w3); });
    }
    bool loadGainTable(const uint32_t* table, int words) override
    {
        return forward("loadGainTable", {words}, [&] { return KvzDriver_v3::loadGainTable(table, words); });
    }
    int setSyncSignals(int input, int output1, int output2) override
    {
        return pass("setSyncSignals", {input, output1, output2}, 0,
                    [&] { return KvzDriver_v3::setSyncSignals(input, output1, output2); });
    }
    bool loadRaylineInfoTable(const uint32_t* table, int parameterCount, int words) override
    {
        return forward("loadRaylineInfoTable", {parameterCount, words},
                       [&] { return KvzDriver_v3::loadRaylineInfoTable(table, parameterCount, words); });
    }
    bool setMotorActive(bool active) override
    {
        return forward("setMotorActive", {active}, [&] { return KvzDriver_v3::setMotorActive(active); });
    }
    int setMotorSweep(int direction, int frames, int offset) override
    {
        return pass("setMotorSweep", {direction, frames, offset}, 0,
                    [&] { return KvzDriver_v3::setMotorSweep(direction, frames, offset); });
    }
    // Recorded as whether a table came, then its word count.
    bool loadMotorTable(const int* values, int count) override
    {
        return forward("loadMotorTable", {values != nullptr, count},
                       [&] { return KvzDriver_v3::loadMotorTable(values, count); });
    }
    int setMotorParams(int speed, int period, int value3, int value4) override
    {
        return pass("setMotorParams", {speed, period, value3, value4}, 0,
                    [&] { return KvzDriver_v3::setMotorParams(speed, period, value3, value4); });
    }
    bool loadMuxTable(const uint32_t* const* tables, int count, int repeat) override
    {
        return forward("loadMuxTable", {count, repeat},
                       [&] { return KvzDriver_v3::loadMuxTable(tables, count, repeat); });
    }
    int* readProbeCodes(int codes[3]) override
    {
        // When made to fail, it hands the caller's array back without filling it.
        return pass("readProbeCodes", {}, codes, [&] { return KvzDriver_v3::readProbeCodes(codes); });
    }
    bool setAcquisitionDisabled(bool disabled) override
    {
        return forward("setAcquisitionDisabled", {disabled},
                       [&] { return KvzDriver_v3::setAcquisitionDisabled(disabled); });
    }

private:
    // Records an outermost call; false when the test makes it fail.
    bool record(const char* name, std::initializer_list<int64_t> arguments)
    {
        // A call made while another is being forwarded comes from the driver itself. It is let
        // through even when its name is in failing, so a test fails just the operation the
        // sequencer asked for.
        if (m_depth > 0)
            return true;
        std::ostringstream text;
        text << name;
        for (int64_t a : arguments)
            text << ' ' << a;
        // Logged before failing is looked up, so a step that is made to fail is still the last
        // entry in calls.
        calls.push_back(text.str());
        return failing.count(name) == 0;
    }

    template <typename R, typename F>
    R pass(const char* name, std::initializer_list<int64_t> arguments, R failed, F call)
    {
        if (!record(name, arguments))
            return failed;
        // Must be raised before the lambda runs and lowered after it; otherwise nested virtual
        // calls would be logged, or later outer calls would go missing.
        ++m_depth;
        const R result = call();
        --m_depth;
        return result;
    }

    template <typename F>
    bool forward(const char* name, std::initializer_list<int64_t> arguments, F call)
    {
        return pass(name, arguments, false, call);
    }

    // Number of forwarded calls in progress; 0 means that the next call comes from outside.
    int m_depth = 0;
};
