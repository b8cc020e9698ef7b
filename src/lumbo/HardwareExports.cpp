#include "lumbo/lumbo.h"

#include "hwdriver/DmaControllerBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Collector.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/LumboState.h"
#include "lumbo/Refusal.h"
#include "seqbuild/CineMemory.h"

#include <cstdint>

// The hardware's auxiliary functions, each handed straight to the driver of
// the factory (or, for the custom transfer, to the collector's DMA
// controller); without it they answer 0.

int lumboSetMotorHomeParams(int value)
{
    LUMBO_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return 0;
    // The extra steps that homing without a sensor backs off past its end.
    driver->setMotorOffset(value);
    return value;
}

int lumboSignalBnc(void)
{
    LUMBO_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return 0;
    driver->armBnc();
    return 1;
}

int lumboPollBnc(void)
{
    LUMBO_PARAM_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->pollBnc() ? 1 : 0;
}

int lumboAckBnc(void)
{
    LUMBO_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return 0;
    driver->ackBnc();
    return 1;
}

int lumboReadPowerValues(double* measuredPlus, double* measuredMinus, double* expectedPlus, double* expectedMinus,
                         int* settleMs, double* tolerance)
{
    LUMBO_EXPORT(0);
    LUMBO_OUT(0, measuredPlus, measuredMinus, expectedPlus, expectedMinus, settleMs, tolerance);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return 0;
    driver->readPowerValues(measuredPlus, measuredMinus, expectedPlus, expectedMinus, settleMs, tolerance);
    return 1;
}

int lumboSetPowerTestParams(int settleMs, int count, const int* levels)
{
    LUMBO_EXPORT(0);
    if (!levels && count != 0)
        return lumbo::Refuse(__func__, L"%S: %d levels were to be read from NULL", __func__, count);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver ? driver->setPowerTestParams(settleMs, count, levels) : 0;
}

int lumboTestElectronicComponent(int component)
{
    LUMBO_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->testComponent(component) ? 1 : 0;
}

int lumboSetWatchdog(int value)
{
    LUMBO_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->loadTimerValue(value) ? 1 : 0;
}

int lumboSetCustomDMA(int enable, int physicalAddress, int length)
{
    LUMBO_EXPORT(0);
    const lumbo::LumboState& state = lumbo::LumboState::Get();
    DmaControllerBase* controller = state.collector ? state.collector->GetDmaMemory().getDmaController() : nullptr;
    if (!controller)
        return 0;
    // Takes effect when the next sequence is loaded.
    controller->setCustomTransfer(enable != 0, static_cast<uint32_t>(physicalAddress), static_cast<uint32_t>(length));
    return 1;
}
