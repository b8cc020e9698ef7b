/* The public header is plain C: this file includes it, takes the address of
   every export under its declared type, and reports the records' layout as
   a C compiler sees it. */
#include "raxa/raxa.h"

#include <stddef.h>

/* Sizes and offsets, in the order the layout test reads them. */
int raxaRecordLayoutFromC(size_t* out, int count)
{
    const size_t layout[] = {
        sizeof(raxaTransmitParams), offsetof(raxaTransmitParams, mask), offsetof(raxaTransmitParams, txDelay),
        sizeof(raxaReceiveParams),  offsetof(raxaReceiveParams, rxAprCrv), offsetof(raxaReceiveParams, window),
        sizeof(raxaLineInfo),       sizeof(raxaVCAInfo),                 sizeof(raxaCurve),
    };
    int i;
    const int n = (int)(sizeof layout / sizeof layout[0]);
    for (i = 0; i < n && i < count; ++i)
        out[i] = layout[i];
    return n;
}

/* Every export under the type the header declares; 1 when all are there. */
int raxaExportsSeenFromC(void)
{
    int (*init)(const char*, int, int, int, int, int, int, int) = raxaInit;
    int (*line)(raxaTransmitParams, raxaReceiveParams, raxaLineInfo*) = raxaAddLine;
    int (*tgc)(const raxaCurve*, int, double) = raxaAddTGC;
    double (*rate)(void) = raxaGetFrameRate;
    const char* (*cine)(int) = raxaGetCineStart;
    void (*callback)(raxaNewFrameCallback, void*) = raxaSetCallback;
    double (*position)(double) = raxaGoToPosition;
    double (*step)(int, int) = raxaStepMotor;
    void (*vca)(raxaVCAInfo) = raxaSetVCAInfo;
    const void* others[] = {
        (const void*)raxaShutdown,          (const void*)raxaIsInitialized,       (const void*)raxaIsImaging,
        (const void*)raxaSelectProbe,       (const void*)raxaSelectOtherProbe,    (const void*)raxaActivateProbeConnector,
        (const void*)raxaForceConnector,    (const void*)raxaGetProbeCode,        (const void*)raxaGetProbeName,
        (const void*)raxaGetProbeNumElements, (const void*)raxaGetProbePitch,     (const void*)raxaGetProbeRadius,
        (const void*)raxaGetProbeCenterFreq, (const void*)raxaGetProbeFOV,        (const void*)raxaGetProbeHasMotor,
        (const void*)raxaBeginSequence,     (const void*)raxaAddTransmit,         (const void*)raxaAddReceive,
        (const void*)raxaEndSequence,       (const void*)raxaAddTGCFixed,         (const void*)raxaClearTGCs,
        (const void*)raxaSetDelayReadBack,  (const void*)raxaCloseDelayReadBack,  (const void*)raxaGetFrameSize,
        (const void*)raxaGetMaxFrameCount,  (const void*)raxaRunImage,            (const void*)raxaStopImage,
        (const void*)raxaGetCollectedFrameCount, (const void*)raxaEnableSyncNotify, (const void*)raxaSetupMotor,
        (const void*)raxaSetPower,          (const void*)raxaSetSyncSignals,
    };
    size_t i;
    for (i = 0; i < sizeof others / sizeof others[0]; ++i)
        if (!others[i])
            return 0;
    return init && line && tgc && rate && cine && callback && position && step && vca;
}
