#include "hwdriver/KvzDriver.h"

#include "hwdriver/HwDriverLibrary.h"
#include "platform/WideFormat.h"
#include "hwdriver/DriverBuild.h"
#include "sysutil/kvzLogger.h"

#include <cstdarg>

namespace {
// The size of the buffer a failure text is formatted into, with its end.
constexpr size_t kErrorBuffer = 512;
constexpr uint32_t kSoftwareReset = 0x40000000;
constexpr uint32_t kReloadConfiguration = 0x20000000;
constexpr uint32_t kLocalInterruptEnable = 0x800;
constexpr uint32_t kLocalInterruptActive = 0x8000;
constexpr uint32_t kDmaDone = 0x10;
constexpr int kDmaAbortHold = 64;
} // namespace

KvzDriver::KvzDriver()
{
    selectPowerTables(0);
}

// The card is not closed here: callers close it with closeHW first.
KvzDriver::~KvzDriver() = default;

void KvzDriver::release()
{
    delete this;
}

// ---- Errors ----

void KvzDriver::errorList(int category, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = platform::vwformat(format, args);
    va_end(args);
    if (text.size() > kErrorBuffer - 1)
        text.resize(kErrorBuffer - 1);
    kvzLogger::kvzLogHelper(__FILE__, "KvzDriver::error", __LINE__, kvzLogger::LOG_ERROR, 0)(L"%s", text.c_str());
    m_errors[category].push_back(std::move(text));
}

void KvzDriver::removeLastError(int category)
{
    auto& list = m_errors[category];
    if (!list.empty())
        list.pop_back();
}

KvzErrorList& KvzDriver::getErrors(int category)
{
    return m_errors[category];
}

void KvzDriver::clearErrors()
{
    for (auto& [category, list] : m_errors)
        list.clear();
}

// ---- Configuration ----

bool KvzDriver::setAcquisitionDisabled(bool disabled)
{
    m_acquisitionDisabled = disabled;
    return disabled;
}

void KvzDriver::setHardwareConfig(int pciVersion, int moduleVersion, int channelCount)
{
    m_pciVersion = pciVersion;
    m_moduleVersion = moduleVersion;
    m_channelCount = channelCount;
}

int KvzDriver::setSyncSignals(int input, int output1, int output2)
{
    m_syncCode = ((output2 * 4 | output1) * 4 | input) & 0x3F;
    return m_syncCode;
}

void KvzDriver::setProbe(const KvzProbe& probe)
{
    m_probe = probe;
}

// ---- Card ----

bool KvzDriver::InitHW(bool programOutputs)
{
    clearErrors();
    if (isHWOpened()) {
        error(ErrCard, L"InitHW - Hardware already opened");
        return false;
    }
    const auto kit = HwDriverLibrary::instance().kit();
    platform::PciKernelHandle kernel = 0;
    if (!kit || kit->openKernelDriver(kernel) != platform::kUsbSuccess) {
        error(ErrCard, L"InitHW - Invalid WinDriver handle");
        return false;
    }
    kit->closeKernelDriver(kernel);

    uint32_t cards = 0;
    if (kit->countCards(kVendorId, kDeviceId, cards) != platform::kUsbSuccess)
        cards = 0;
    if (cards == 0) {
        error(ErrCard, L"InitHW - PCI Card not found");
        return false;
    }
    if (cards > 1) {
        error(ErrCard, L"InitHW - More than 1 PCI Card found");
        return false;
    }
    auto holder = std::make_unique<CardHolder>();
    holder->kit = kit;
    if (kit->openCard(kVendorId, kDeviceId, 0, 1, holder->card) != platform::kUsbSuccess) {
        error(ErrCard, L"InitHW - Could not open PCI card");
        return false;
    }
    kit->cardSlot(holder->card, holder->slot);
    m_card = std::move(holder);
    bridgeReset();
    m_hwOpened = true;
    m_cardOpen = true;
    if (programOutputs) {
        selectWrite(0, static_cast<uint32_t>(m_programShadow));
        selectWrite(1, kSelNothing);
    }
    m_control = 2;
    m_control2 = 0;
    m_plusLevelIndex = 0;
    m_minusLevelIndex = 0;
    return true;
}

bool KvzDriver::closeHW()
{
    if (!isHWOpened())
        return false;
    m_hwOpened = false;
    if (m_cardOpen) {
        m_card->kit->closeCard(m_card->card);
        m_card.reset();
        m_cardOpen = false;
    }
    m_programShadow = 0;
    m_control = 0;
    m_control2 = 0;
    m_cwBit = 0;
    m_register11Base = 64;
    m_relays = {-1, -1, -1};
    return true;
}

int KvzDriver::getCardHandle()
{
    uint32_t registration = 0;
    platform::PciKernelHandle kernel = 0;
    if (!m_card || m_card->kit->cardRegistration(m_card->card, registration, kernel) != platform::kUsbSuccess)
        return 0;
    return static_cast<int>(registration);
}

void* KvzDriver::getWinDriverHandle()
{
    uint32_t registration = 0;
    platform::PciKernelHandle kernel = 0;
    if (!m_card || m_card->kit->cardRegistration(m_card->card, registration, kernel) != platform::kUsbSuccess)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(kernel));
}

void KvzDriver::pause(std::chrono::microseconds duration)
{
    HwDriverLibrary::instance().pause(duration);
}

// ---- Bridge ----

uint32_t KvzDriver::readConfig(uint32_t offset)
{
    uint32_t value = 0;
    if (m_card)
        m_card->kit->readConfig(m_card->card, offset, value);
    return value;
}

void KvzDriver::writeConfig(uint32_t offset, uint32_t value)
{
    if (m_card)
        m_card->kit->writeConfig(m_card->card, offset, value);
}

void KvzDriver::bridgeReset()
{
    const uint32_t control = readConfig(kCntrl);
    writeConfig(kCntrl, control | kSoftwareReset);
    pause(std::chrono::milliseconds(5));
    writeConfig(kCntrl, control);
    const uint32_t reloaded = readConfig(kCntrl);
    writeConfig(kCntrl, reloaded | kReloadConfiguration);
    writeConfig(kCntrl, reloaded & ~kReloadConfiguration);
    writeConfig(0x00, 0xFC000000);
    writeConfig(0x04, 1);
    writeConfig(0x14, readConfig(0x14) | 0x11);
}

bool KvzDriver::dmaStart(uint32_t descriptorAddress)
{
    if (descriptorAddress == 0)
        return false;
    writeConfig(kDmaMode0, DriverBuild::kDmaMode);
    writeConfig(kDmaDpr0, descriptorAddress);
    writeConfig(kDmaCsr0, 1);
    writeConfig(kDmaCsr0, 3);
    return true;
}

bool KvzDriver::dmaAbort()
{
    if (readConfig(kDmaCsr0) & kDmaDone)
        return true;
    setControl(kDmaAbortHold, kDmaAbortHold);
    for (uint32_t step : {1u, 0u, 4u, 12u})
        writeConfig(kDmaCsr0, step);
    readConfig(kDmaCsr0);
    bridgeReset();
    setControl(0, kDmaAbortHold);
    return true;
}

bool KvzDriver::startAcquisition(uint32_t descriptorAddress)
{
    if (!dmaStart(descriptorAddress))
        return false;
    setControl(1, 3);
    selectMemory(kSelFifo);
    m_running = true;
    return true;
}

bool KvzDriver::haltAcquisition()
{
    const bool aborted = dmaAbort();
    endAccess();
    selectMemory(kSelNothing);
    setControl(2, 2);
    return aborted;
}

void KvzDriver::enableLocalInterrupt()
{
    if (isPciVersionAbove1())
        writeConfig(kIntcsr, readConfig(kIntcsr) | kLocalInterruptEnable);
}

void KvzDriver::disableLocalInterrupt()
{
    if (isPciVersionAbove1())
        writeConfig(kIntcsr, readConfig(kIntcsr) & ~kLocalInterruptEnable);
}

bool KvzDriver::pollBnc()
{
    return (readConfig(kIntcsr) & kLocalInterruptActive) != 0;
}

// ---- Local window ----

void KvzDriver::selectWrite(int which, uint32_t value)
{
    if (!m_card || (which != 0 && which != 1))
        return;
    m_card->kit->writeWord(m_card->card, which == 0 ? kProgramRegister : kSelectRegister, value);
}

void KvzDriver::configWrite(uint32_t value)
{
    if (m_card)
        m_card->kit->writeWord(m_card->card, kConfigPort, value);
}

void KvzDriver::wordWrite(uint32_t address, uint32_t value)
{
    if (m_card)
        m_card->kit->writeWord(m_card->card, kWordArea + 4 * address, value);
}

uint32_t KvzDriver::wordRead(uint32_t address)
{
    uint32_t value = 0;
    if (m_card)
        m_card->kit->readWord(m_card->card, kWordArea + 4 * address, value);
    return value;
}

void KvzDriver::blockWrite(uint32_t address, const uint32_t* words, size_t count)
{
    if (m_card)
        m_card->kit->writeBlock(m_card->card, kWordArea + 4 * address, words, count);
}

void KvzDriver::blockRead(uint32_t address, uint32_t* words, size_t count)
{
    if (m_card)
        m_card->kit->readBlock(m_card->card, kWordArea + 4 * address, words, count);
}

void KvzDriver::writeRegisterPlain(int reg, int value)
{
    selectMemory(kSelRegisters);
    wordWrite(static_cast<uint32_t>(reg), static_cast<uint32_t>(value));
    selectMemory(kSelNothing);
}

int KvzDriver::readRegister(int reg)
{
    selectMemory(kSelRegisters);
    const uint32_t value = wordRead(static_cast<uint32_t>(reg));
    selectMemory(kSelNothing);
    return static_cast<int>(value & 0xFF);
}

void KvzDriver::selectDevice(int bus, int device)
{
    m_lastBus = bus & 0xFF;
    m_lastDevice = device & 0xFF;
    writeRegister(0, (bus * 32 + device) & 0xFF);
}

// ---- Tables and acquisition ----

bool KvzDriver::loadTables(uint32_t select, std::initializer_list<TableLoad> tables, int limit)
{
    beginAccess();
    selectMemory(select);
    for (const auto& load : tables) {
        if (!load.table)
            continue;
        if (limit > 0 && load.words > limit)
            return false;
        blockWrite(load.at, load.table, static_cast<size_t>(std::max(load.words, 0)));
    }
    selectMemory(kSelNothing);
    endAccess();
    return true;
}

bool KvzDriver::loadGainTable(const uint32_t* table, int words)
{
    return loadTables(kSelCoefficient, {{table, words, 0}}, 0);
}

void KvzDriver::stopMotorUnlessKept(bool keepMotor)
{
    if (probeHasMotor() && !keepMotor && !probeHasSensor()) {
        pause(std::chrono::milliseconds(50));
        enableMotor(false);
    }
}

void KvzDriver::setCWMode(bool on)
{
    if (m_cwMode && !on) {
        endAccess();
        setControl(0, 1);
        setControl(1, 1);
        beginAccess();
    }
    m_cwMode = on;
}

void KvzDriver::armBncFirstPci()
{
    setControl(0, 0x80);
    pause(std::chrono::milliseconds(250));
    setControl(0x80, 0x80);
    selectMemory(kSelFifo);
}
