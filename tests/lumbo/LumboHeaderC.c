/* The public header is plain C: this file includes it and takes the address
   of every export under its declared type. */
#include "lumbo/lumbo.h"

#include <stddef.h>

static void onRaw(void* user, void* data, int blockIndex, unsigned int tag)
{
    (void)user, (void)data, (void)blockIndex, (void)tag;
}

/* 1 when the C side sees the exports and the callback types as declared. */
int lumboHeaderCompilesAsC(void)
{
    LumboRawDataCallback raw = onRaw;
    LumboDisplayCallback display = NULL;
    LumboPreRunCallback preRun = NULL;
    LumboRect rect = {0, 0, 0, 0};
    int (*image)(int, void**, int) = lumboGetBwImage;
    double (*rate)(void) = lumboGetFrameRate;
    (void)display, (void)preRun, (void)rect;
    lumboSetRawDataCallback(raw, NULL);
    return image != NULL && rate != NULL && lumboGetFrameRate() == -1.0;
}

/* The probe record as the C side lays it out, filled by the library. */
int lumboProbeInfoFromC(int* elements, int* halfSteps, int* sensor)
{
    LumboProbeInfo info;
    if (!lumboGetProbeInfo(&info))
        return 0;
    *elements = info.elements;
    *halfSteps = info.motorHalfSteps;
    *sensor = info.motorSensor;
    return 1;
}

/* The setters' declared types, seen from C. */
int lumboSettersCompileAsC(void)
{
    int (*setInt)(const char*, int) = lumboSetParamI;
    int (*setRect)(const char*, int, int, int, int) = lumboSetParamR;
    int (*setGains)(const char*, int, int, int, int, int, int, int, int) = lumboSetParamGC;
    int (*setArray)(const char*, const int*, int) = lumboSetParamA;
    int (*cycle)(const char*, int, int) = lumboCycleParam;
    return setInt != NULL && setRect != NULL && setGains != NULL && setArray != NULL && cycle != NULL;
}

/* The hardware exports under their declared types, answering 0 without a
   driver. */
int lumboHardwareExportsFromC(void)
{
    int (*power)(double*, double*, double*, double*, int*, double*) = lumboReadPowerValues;
    int (*powerTest)(int, int, const int*) = lumboSetPowerTestParams;
    int (*dma)(int, int, int) = lumboSetCustomDMA;
    return power(NULL, NULL, NULL, NULL, NULL, NULL) == 0 && powerTest(1, 0, NULL) == 0 && dma(0, 0, 0) == 0
           && lumboPollBnc() == 0;
}
