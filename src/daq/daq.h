#pragma once

// The acquisition boxes' plain interface. Every function but four takes the
// device index (0 to 3) last; failures append fixed texts to the one
// process-wide last-error text that daqGetLastError reads.

#include <cstdint>

extern "C" {

// Who reports through the callback, and what its integer argument means.
enum ECallbackSources {
    eCallbackUpload = 0,    // bitstream upload progress 0..99, caller's thread
    eCallbackDownload = 1,  // 510-byte data units received so far, caller's thread
    eCallbackMonitor = 2,   // acquisition ended (0) or boards full in free run (1), monitor thread
};

// The user value is pointer-sized: callers pass their own context record.
typedef void (*DaqCallback)(void* user, int32_t value, ECallbackSources source);

// Shared with the sequencer; plain 32-bit fields in this order.
struct DaqSequenceParams {
    int32_t freeRun;
    int32_t divisor;          // only its first (least significant) byte is read
    int32_t hpfBypass;
    int32_t startSelect;
    int32_t resetSelect;
    int32_t tgcManual;
    int32_t tgcLevel;
    int32_t antiAliasSelect;
    int32_t highPassSelect;
    int32_t lnaGain;
    int32_t pgaGain;
    int32_t biasCurrent;
};

struct DaqRaylineParams {
    const uint32_t* channelMasks;  // four masks, one per receive board
    int32_t gainDelay;
    int32_t gainOffset;
    int32_t lineDuration;
    int32_t numSamples;
    int32_t rxDelay;
    uint8_t decimation;
    uint8_t sampling;
};

int32_t daqDriverInit(void);
int32_t daqIsConnected(int32_t device);
int32_t daqGetDeviceList(int32_t index, char* buffer, int32_t length);
double daqGetDeviceVersion(int32_t device);
void daqSetFirmwarePath(const char* folder);
// use80: the 80 MHz variant of the receive bitstream, clocks and front ends.
int32_t daqInit(int32_t use80, int32_t device);
void daqStopInit(int32_t device);
int32_t daqIsInitializing(int32_t device);
int32_t daqIsInitialized(int32_t device);
uint32_t daqShutdown(int32_t device);
int32_t daqCheckUSB(int32_t device);
// sensors: 4 values, monitors: 28 values.
int32_t daqGetDeviceHealth(float* sensors, float* monitors, int32_t device);
int32_t daqSetLEDs(int32_t state, int32_t device);
void daqSetCallback(DaqCallback callback, void* user, int32_t device);
bool daqTgcSetX(int32_t point, float value, int32_t device);
bool daqTgcSetY(int32_t point, float value, int32_t device);
float daqTgcGetX(int32_t point, int32_t device);
float daqTgcGetY(int32_t point, int32_t device);
int32_t daqProgramSequence(const DaqSequenceParams* sequence, const DaqRaylineParams* rayline, int32_t device);
int32_t daqSequenceIsProgrammed(int32_t device);
int32_t daqRun(int32_t device);
int32_t daqStop(int32_t device);
int32_t daqIsRunning(int32_t device);
int32_t daqTransferMode(int32_t mode, int32_t device);
int32_t daqDownload(const char* folder, int32_t blocking, int32_t device);
void daqStopDownload(int32_t device);
int32_t daqIsDownloading(int32_t device);
unsigned char* daqGetDataPtr(int32_t index, int32_t device);
void daqReleaseMem(int32_t device);
int32_t daqDataIndexToChannelIndex(int32_t index);
char* daqGetLastError(char* buffer, int32_t length);
int32_t daqDoAdvanced(int32_t operation, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t device);

}  // extern "C"
