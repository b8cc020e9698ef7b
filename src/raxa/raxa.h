/* The sequence SDK: custom transmit and receive sequences on the beamforming
   hardware, built rayline by rayline by an outside research program, and
   the frames they acquire. Usable from C and C++. One process-wide state;
   every call comes from one thread of the program. Results are 1 for
   success and 0 for failure unless said otherwise; queries that need a
   state that does not exist give -1 (or 0, as said). Fatal failures are
   written as one line to the standard error stream. The records are passed
   by value and laid out as the program's compiler lays them out: every
   double on 8 bytes. */
#ifndef RAXA_RAXA_H
#define RAXA_RAXA_H

#ifdef __cplusplus
extern "C" {
#endif

/* One transmit: which elements fire, with what focus, steering, frequency
   and pulse. tableIndex -1 makes raxaAddLine add it as a new entry;
   otherwise the line uses the entry at that index. sync, txRepeat and
   txDelay (ns) are settings of the line. */
typedef struct raxaTransmitParams {
    double centerElement __attribute__((aligned(8)));
    int aperture;
    int focusDistance;
    int angle;
    int frequency;
    char pulseShape[100];
    int speedOfSound;
    int useManualDelays;
    int manualDelays[129];
    int tableIndex;
    int useMask;
    unsigned char mask[128];
    int sync;
    int txRepeat;
    int txDelay;
} raxaTransmitParams;

/* The dynamic receive aperture curve and the time-gain curves: four control
   values, top, mid, btm, vmid. */
typedef struct raxaCurve {
    int top;
    int mid;
    int btm;
    int vmid;
} raxaCurve;

/* One receive: which elements listen, with what aperture, apodization and
   depth, and the acquisition settings of the line that uses it. */
typedef struct raxaReceiveParams {
    double centerElement __attribute__((aligned(8)));
    int aperture;
    int fnumber;
    int angle;
    int maxApertureDepth;
    int acquisitionDepth;
    int saveDelay;
    int rxBeamFormingDelay;
    int speedOfSound;
    int channelMask[2];
    int applyFocus;
    int customLineDuration;
    int lgcValue;
    int tgcSel;
    int tableIndex;
    int decimation;
    int numChannels;
    raxaCurve rxAprCrv;
    int weightType;
    int useCustomWindow;
    unsigned char window[64];
} raxaReceiveParams;

/* What a line became: its bytes per frame and its duration in 25 ns ticks. */
typedef struct raxaLineInfo {
    int lineSize;
    int lineDuration;
} raxaLineInfo;

/* The receive amplifier settings, loaded at every raxaRunImage. */
typedef struct raxaVCAInfo {
    int amplification;
    int activetermination;
    int inclamp;
    int LPF;
    int lnaIntegratorEnable;
    int pgaIntegratorEnable;
    int hpfDigitalEnable;
    int hpfDigitalValue;
} raxaVCAInfo;

/* User pointer, the frame's copy in the cine ring (its tag not included),
   the frame's hardware counter. For a sync event data is null and frameId
   0. Frames come on the collector thread with the ring's lock held. */
typedef void (*raxaNewFrameCallback)(void* user, const char* data, int frameId);

#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* Start-up: the firmware folder also holds probes.xml; cineSize and dmaSize
   in MiB (DMA memory 16 to 512 MiB). A second call shuts the first down. */
int raxaInit(const char* firmwarePath, int pciVersion, int usModuleVersion, int hv, int channels, int cw,
             int cineSize, int dmaSize);
void raxaShutdown(void);
int raxaIsInitialized(void);
int raxaIsImaging(void);

/* Probes, by id in probes.xml or by the connector they sit on. */
int raxaSelectProbe(int probeId);
int raxaSelectOtherProbe(int probeId);
int raxaActivateProbeConnector(int connector);
void raxaForceConnector(int connector);
int raxaGetProbeCode(int connector);
int raxaGetProbeName(int connector, char* name, int size);
int raxaGetProbeNumElements(void);
int raxaGetProbePitch(void);
int raxaGetProbeRadius(void);
int raxaGetProbeCenterFreq(void);
int raxaGetProbeFOV(void);
int raxaGetProbeHasMotor(void);

/* Sequences: at least one gain curve, then begin, entries and lines, end.
   raxaEndSequence gives the frame size in bytes, 0 without data blocks,
   -1 on failure. */
int raxaBeginSequence(void);
int raxaAddTransmit(raxaTransmitParams tp);
int raxaAddReceive(raxaReceiveParams rp);
int raxaAddLine(raxaTransmitParams tp, raxaReceiveParams rp, raxaLineInfo* out);
int raxaEndSequence(void);
int raxaAddTGC(const raxaCurve* curve, int depth, double percent);
int raxaAddTGCFixed(double percent);
void raxaClearTGCs(void);
int raxaSetDelayReadBack(const char* file);
void raxaCloseDelayReadBack(void);
int raxaGetFrameSize(void);
double raxaGetFrameRate(void);
int raxaGetMaxFrameCount(void);

/* Acquisition. */
int raxaRunImage(void);
int raxaStopImage(void);
void raxaSetCallback(raxaNewFrameCallback callback, void* user);
const char* raxaGetCineStart(int blockIndex);
int raxaGetCollectedFrameCount(void);
void raxaEnableSyncNotify(int enable);

/* Motor (angles in degrees), transmit power, sync signals, receive amplifier. */
int raxaSetupMotor(int enable, int framesPerVolume, int stepsPerFrame);
double raxaGoToPosition(double angle);
double raxaStepMotor(int cw, int steps);
int raxaSetPower(int power, int maxPositive, int maxNegative);
void raxaSetSyncSignals(int input, int output, int output2);
void raxaSetVCAInfo(raxaVCAInfo info);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif
