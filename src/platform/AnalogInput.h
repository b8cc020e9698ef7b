#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// One analog-input board as the ECG reader of the small-animal monitor
// uses it: a continuous background scan of one channel range into a ring
// of doubles in volts. Results are error codes, 0 for success.
class AnalogInputBoard {
public:
    virtual ~AnalogInputBoard() = default;

    // status 1 while a scan runs; count: samples written since the scan
    // started (each is in the ring before it is counted); index: ring position
    // of the last sample written, -1 before the first.
    virtual int ioStatus(int16_t& status, long& count, long& index) = 0;
    // rate is in samples per second; the board may adjust it. The ring holds
    // count doubles and belongs to the caller until the scan is stopped.
    virtual int startScan(int lowChannel, int highChannel, long count, long& rate, int range, double* ring,
                          int options) = 0;
    virtual int stopScan() = 0;
};

// The analog-input library: boards by number, library-wide settings. Without
// an installed board every board call fails with kBadBoard; on this machine
// no vendor library is present, so boards come only from installBoard.
class AnalogInput {
public:
    enum Error : int {
        kNoError = 0,
        kBadBoard = 1,
        kBadArgument = 2,
        kAlreadyActive = 3,
    };
    enum Function : int {
        kAnalogInput = 1,
    };
    // Scan options: 0x7B is a continuous background scan writing scaled
    // doubles; the two low flags are the ones a board must honour.
    enum Option : int {
        kBackground = 0x01,
        kContinuous = 0x02,
        kContinuousDoubleScan = 0x7B,
    };
    enum Range : int {
        kBipolar10Volts = 1,
    };

    AnalogInput() = delete;

    static int declareRevision(float revision);
    static float declaredRevision();
    // reporting and handling 0: errors come back only as codes.
    static int setErrorHandling(int reporting, int handling);
    static int getIOStatus(int board, int16_t* status, long* count, long* index, int function);
    static int scan(int board, int lowChannel, int highChannel, long count, long* rate, int range, double* ring,
                    int options);
    static int stopBackground(int board, int function);

    // Makes a board answer under its number; null removes it.
    static void installBoard(int board, std::shared_ptr<AnalogInputBoard> device);
};

} // namespace platform
