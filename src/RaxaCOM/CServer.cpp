#include "RaxaCOM/CServer.h"

#include "platform/CodePage.h"
#include "platform/RunningObjectTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace RaxaCOM {

namespace {

// The SDK's DMA memory for automation clients, in MiB.
constexpr int kDmaMiB = 32;

template <class T>
HRESULT putOut(T* out, T value)
{
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// The array a setter takes: `element` values in one dimension, or in two of
// which one holds a single element. Null for anything else.
const SafeArray* vectorArray(const Variant& value, VARTYPE element)
{
    const SafeArray* array = value.array();
    if (array == nullptr || array->ElementType() != element || array->VectorLength() == 0)
        return nullptr;
    return array;
}

} // namespace

CServer::CServer()
{
    m_tgcCurve = raxaCurve{};
    m_receive.rxAprCrv = raxaCurve{};
}

CServer::~CServer()
{
    m_registration.Revoke();
}

HRESULT CServer::Advise(std::shared_ptr<_IServerEvents> sink, std::uint32_t* cookie)
{
    return m_events.Advise(std::move(sink), cookie);
}

HRESULT CServer::Unadvise(std::uint32_t cookie)
{
    return m_events.Unadvise(cookie);
}

HRESULT CServer::raxaInit(const BSTR& i_firmwarePath, int i_pciVersion, int i_usModuleVersion, int i_hv,
                          int i_channels, int i_cw, int i_szCine, VARIANT_BOOL /*i_fineDelay*/, int* success)
{
    if (success == nullptr)
        return E_POINTER;
    std::string folder;
    try {
        folder = platform::wideToCp1252(i_firmwarePath);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *success = ::raxaInit(folder.c_str(), i_pciVersion, i_usModuleVersion, i_hv, i_channels, i_cw, i_szCine, kDmaMiB);
    ::raxaSetCallback(&CServer::newFrameCallback, nullptr);
    // A server started twice runs under one registration.
    return m_registration.Register(kProgId, this);
}

HRESULT CServer::raxaShutdown()
{
    m_registration.Revoke();
    ::raxaShutdown();
    return S_OK;
}

HRESULT CServer::raxaIsInitialized(int* success) { return putOut(success, ::raxaIsInitialized()); }
HRESULT CServer::raxaIsImaging(int* success) { return putOut(success, ::raxaIsImaging()); }

HRESULT CServer::raxaActivateProbeConnector(int i_connector, int* success)
{
    return putOut(success, ::raxaActivateProbeConnector(i_connector));
}

HRESULT CServer::raxaSelectProbe(int i_id, int* success) { return putOut(success, ::raxaSelectProbe(i_id)); }

HRESULT CServer::raxaGetProbeName(int i_connector, BSTR* o_name, int* success)
{
    if (o_name == nullptr || success == nullptr)
        return E_POINTER;
    char name[1024] = {};
    *success = ::raxaGetProbeName(i_connector, name, static_cast<int>(sizeof name));
    name[sizeof name - 1] = '\0';
    try {
        *o_name = platform::cp1252ToWide(name);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CServer::raxaGetProbeCode(int i_connector, int* o_probeCode)
{
    return putOut(o_probeCode, ::raxaGetProbeCode(i_connector));
}

HRESULT CServer::raxaGetProbeNumElements(int* o) { return putOut(o, ::raxaGetProbeNumElements()); }
HRESULT CServer::raxaGetProbeCenterFreq(int* o) { return putOut(o, ::raxaGetProbeCenterFreq()); }
HRESULT CServer::raxaGetProbeHasMotor(int* o) { return putOut(o, ::raxaGetProbeHasMotor()); }
HRESULT CServer::raxaGetProbeFOV(int* o) { return putOut(o, ::raxaGetProbeFOV()); }

HRESULT CServer::raxaBeginSequence(int* success)
{
    if (success == nullptr)
        return E_POINTER;
    {
        const std::lock_guard lock(m_frameMutex);
        m_frameBytes = 0;
    }
    *success = ::raxaBeginSequence();
    return S_OK;
}

HRESULT CServer::raxaAddLine(int* o_lineSize, int* o_lineDuration, int* success)
{
    if (o_lineSize == nullptr || o_lineDuration == nullptr || success == nullptr)
        return E_POINTER;
    raxaLineInfo info{0, 0};
    *success = ::raxaAddLine(m_transmit, m_receive, &info);
    *o_lineSize = info.lineSize;
    *o_lineDuration = info.lineDuration;
    if (*success == 1) {
        const std::lock_guard lock(m_frameMutex);
        m_frameBytes += info.lineSize;
    }
    return S_OK;
}

HRESULT CServer::raxaEndSequence(int* success)
{
    if (success == nullptr)
        return E_POINTER;
    {
        const std::lock_guard lock(m_frameMutex);
        m_eventData.Clear();
        while (SafeArray::Destroy(m_eventArray) == DISP_E_ARRAYISLOCKED)
            m_eventArray->Unlock();
        const auto values = static_cast<std::uint32_t>(std::max(m_frameBytes, 0) / 2);
        m_eventArray = SafeArray::Create(VT_I2, {{values, 0}, {1, 0}});
        if (!m_eventArray)
            return E_OUTOFMEMORY;
        // Locked, so that no client destroys it while the frames fill it.
        m_eventArray->Lock();
    }
    *success = ::raxaEndSequence();
    return S_OK;
}

HRESULT CServer::raxaClearTGCs()
{
    ::raxaClearTGCs();
    return S_OK;
}

HRESULT CServer::raxaAddTGCFixed(double i_percent, int* success) { return putOut(success, ::raxaAddTGCFixed(i_percent)); }

HRESULT CServer::raxaAddTGC(int i_depth, double i_percent, int* success)
{
    return putOut(success, ::raxaAddTGC(&m_tgcCurve, i_depth, i_percent));
}

HRESULT CServer::raxaAddReceive(int* success) { return putOut(success, ::raxaAddReceive(m_receive)); }
HRESULT CServer::raxaAddTransmit(int* success) { return putOut(success, ::raxaAddTransmit(m_transmit)); }

HRESULT CServer::raxaSetPower(int i_power, int i_maxPositive, int i_maxNegative, int* success)
{
    return putOut(success, ::raxaSetPower(i_power, i_maxPositive, i_maxNegative));
}

HRESULT CServer::raxaSetVCAInfo()
{
    ::raxaSetVCAInfo(m_vcaInfo);
    return S_OK;
}

HRESULT CServer::raxaRunImage(int* success) { return putOut(success, ::raxaRunImage()); }
HRESULT CServer::raxaStopImage(int* success) { return putOut(success, ::raxaStopImage()); }

HRESULT CServer::raxaTestCallback()
{
    auto array = SafeArray::Create(VT_R8, {{1, 0}, {3, 0}});
    if (!array)
        return E_OUTOFMEMORY;
    double* values = array->Elements<double>();
    values[0] = 10.0;
    values[1] = 40.0;
    values[2] = 20.0;
    const Variant data = Variant::Owning(std::move(array));
    return fireNewFrame(data, 123456);
}

HRESULT CServer::raxaGetFrameRate(double* o) { return putOut(o, ::raxaGetFrameRate()); }
HRESULT CServer::raxaGetFrameSize(int* o) { return putOut(o, ::raxaGetFrameSize()); }
HRESULT CServer::raxaGetMaxFrameCount(int* o) { return putOut(o, ::raxaGetMaxFrameCount()); }
HRESULT CServer::raxaGetCollectedFrameCount(int* o) { return putOut(o, ::raxaGetCollectedFrameCount()); }

HRESULT CServer::raxaGetCine(Variant* o_data)
{
    if (o_data == nullptr)
        return E_POINTER;
    const int frameSize = std::max(::raxaGetFrameSize(), 0);
    const char* cine = ::raxaGetCineStart(0);
    // Without a cine the array is empty.
    const int frames = cine != nullptr ? std::max(::raxaGetCollectedFrameCount(), 0) : 0;
    auto array = SafeArray::Create(
        VT_I2, {{static_cast<std::uint32_t>(frameSize / 2), 0}, {static_cast<std::uint32_t>(frames), 0}});
    if (!array)
        return E_OUTOFMEMORY;
    if (array->ByteCount() != 0)
        std::memcpy(array->Data(), cine, array->ByteCount());
    *o_data = Variant::Owning(std::move(array));
    return S_OK;
}

HRESULT CServer::raxaSetDelayReadBack(const BSTR& i_file, int* success)
{
    if (success == nullptr)
        return E_POINTER;
    std::string file;
    try {
        file = platform::wideToCp1252(i_file);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *success = ::raxaSetDelayReadBack(file.c_str());
    return S_OK;
}

HRESULT CServer::raxaCloseDelayReadBack()
{
    ::raxaCloseDelayReadBack();
    return S_OK;
}

HRESULT CServer::raxaSetSyncSignals(int i_input, int i_output, int i_output2)
{
    ::raxaSetSyncSignals(i_input, i_output, i_output2);
    return S_OK;
}

HRESULT CServer::raxaEnableSyncNotify(int i_enable)
{
    ::raxaEnableSyncNotify(i_enable);
    return S_OK;
}

HRESULT CServer::raxaSetupMotor(int i_enable, int i_fpv, int i_spf, int* success)
{
    return putOut(success, ::raxaSetupMotor(i_enable, i_fpv, i_spf));
}

HRESULT CServer::raxaGoToPosition(double i_angle, double* o) { return putOut(o, ::raxaGoToPosition(i_angle)); }

HRESULT CServer::raxaStepMotor(int i_cw, int i_steps, double* o) { return putOut(o, ::raxaStepMotor(i_cw, i_steps)); }

HRESULT CServer::raxaForceConnector(int i_conn)
{
    ::raxaForceConnector(i_conn);
    return S_OK;
}

// The transmit record.

HRESULT CServer::raxaTP_setCenterElement(double v)
{
    m_transmit.centerElement = v;
    return S_OK;
}
HRESULT CServer::raxaTP_setAperture(int v)
{
    m_transmit.aperture = v;
    return S_OK;
}
HRESULT CServer::raxaTP_setFocusDistance(int v)
{
    m_transmit.focusDistance = v;
    return S_OK;
}
HRESULT CServer::raxaTP_setAngle(int v)
{
    m_transmit.angle = v;
    return S_OK;
}
HRESULT CServer::raxaTP_setFrequency(int v)
{
    m_transmit.frequency = v;
    return S_OK;
}

HRESULT CServer::raxaTP_setPulseShape(const BSTR& pulseShape)
{
    std::string text;
    try {
        text = platform::wideToCp1252(pulseShape);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const std::size_t kept = std::min(text.size(), sizeof m_transmit.pulseShape - 1);
    std::memcpy(m_transmit.pulseShape, text.data(), kept);
    m_transmit.pulseShape[kept] = '\0';
    return S_OK;
}

HRESULT CServer::raxaTP_setSpeedOfSound(int v)
{
    m_transmit.speedOfSound = v;
    return S_OK;
}
HRESULT CServer::raxaTP_setUseManualDelays(int v)
{
    m_transmit.useManualDelays = v;
    return S_OK;
}

HRESULT CServer::raxaTP_setManualDelays(const Variant& manualDelays)
{
    const SafeArray* array = vectorArray(manualDelays, VT_I4);
    constexpr std::size_t kEntries = sizeof m_transmit.manualDelays / sizeof m_transmit.manualDelays[0];
    if (array == nullptr || array->VectorLength() > kEntries)
        return E_INVALIDARG;
    const std::size_t count = array->VectorLength();
    std::copy_n(array->Elements<std::int32_t>(), count, m_transmit.manualDelays);
    std::fill(m_transmit.manualDelays + count, m_transmit.manualDelays + kEntries, 0);
    return S_OK;
}

HRESULT CServer::raxaTP_setTableIndex(int v)
{
    m_transmit.tableIndex = v;
    return S_OK;
}
HRESULT CServer::raxaTP_setUseMask(int v)
{
    m_transmit.useMask = v;
    return S_OK;
}

HRESULT CServer::raxaTP_setMask(const Variant& mask)
{
    const SafeArray* array = vectorArray(mask, VT_UI1);
    if (array == nullptr || array->VectorLength() != sizeof m_transmit.mask)
        return E_INVALIDARG;
    const std::uint8_t* bytes = array->Elements<std::uint8_t>();
    for (std::size_t i = 0; i < sizeof m_transmit.mask; ++i)
        m_transmit.mask[i] = bytes[i] != 0 ? 1 : 0;
    return S_OK;
}

HRESULT CServer::raxaTP_setSync(int v)
{
    m_transmit.sync = v;
    return S_OK;
}

HRESULT CServer::raxaTP_setTxRepeat(int txRepeat)
{
    if (txRepeat < 0 || txRepeat > 255) {
        m_transmit.txRepeat = 0;
        return kTxRepeatRejected;
    }
    m_transmit.txRepeat = txRepeat;
    return S_OK;
}

HRESULT CServer::raxaTP_setTxDelay(int v)
{
    m_transmit.txDelay = v;
    return S_OK;
}

// The receive record.

HRESULT CServer::raxaRP_setCenterElement(double v)
{
    m_receive.centerElement = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setAperture(int v)
{
    m_receive.aperture = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setFnumber(int v)
{
    m_receive.fnumber = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setAngle(int v)
{
    m_receive.angle = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setMaxApertureDepth(int v)
{
    m_receive.maxApertureDepth = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setAcquisitionDepth(int v)
{
    m_receive.acquisitionDepth = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setSaveDelay(int v)
{
    m_receive.saveDelay = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setSpeedOfSound(int v)
{
    m_receive.speedOfSound = v;
    return S_OK;
}

HRESULT CServer::raxaRP_setChannelMask(const Variant& channelMask)
{
    const SafeArray* array = vectorArray(channelMask, VT_UI1);
    if (array == nullptr || array->VectorLength() != 64)
        return E_INVALIDARG;
    const std::uint8_t* bytes = array->Elements<std::uint8_t>();
    std::uint32_t words[2] = {static_cast<std::uint32_t>(m_receive.channelMask[0]),
                              static_cast<std::uint32_t>(m_receive.channelMask[1])};
    for (unsigned i = 0; i < 64; ++i) {
        const std::uint32_t bit = std::uint32_t{1} << (i % 32);
        std::uint32_t& word = words[i / 32];
        word = bytes[i] != 0 ? (word | bit) : (word & ~bit);
    }
    m_receive.channelMask[0] = static_cast<int>(words[0]);
    m_receive.channelMask[1] = static_cast<int>(words[1]);
    return S_OK;
}

HRESULT CServer::raxaRP_setApplyFocus(int v)
{
    m_receive.applyFocus = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setCustomLineDuration(int v)
{
    m_receive.customLineDuration = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setLGCValue(int v)
{
    m_receive.lgcValue = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setTGCSel(int v)
{
    m_receive.tgcSel = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setTableIndex(int v)
{
    m_receive.tableIndex = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setDecimation(int v)
{
    m_receive.decimation = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setNumChannels(int v)
{
    m_receive.numChannels = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setWeightType(int v)
{
    m_receive.weightType = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setUseCustomWindow(int v)
{
    m_receive.useCustomWindow = v;
    return S_OK;
}

HRESULT CServer::raxaRP_setWindow(const Variant& window)
{
    const SafeArray* array = vectorArray(window, VT_UI1);
    if (array == nullptr || array->VectorLength() != sizeof m_receive.window)
        return E_INVALIDARG;
    std::memcpy(m_receive.window, array->Data(), sizeof m_receive.window);
    return S_OK;
}

HRESULT CServer::raxaRP_setrxAprCrv_top(int v)
{
    m_receive.rxAprCrv.top = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setrxAprCrv_mid(int v)
{
    m_receive.rxAprCrv.mid = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setrxAprCrv_btm(int v)
{
    m_receive.rxAprCrv.btm = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setrxAprCrv_vmid(int v)
{
    m_receive.rxAprCrv.vmid = v;
    return S_OK;
}
HRESULT CServer::raxaRP_setRxBeamFormingDelay(int v)
{
    m_receive.rxBeamFormingDelay = v;
    return S_OK;
}

// The gain curve.

HRESULT CServer::raxaTGCCrv_setTop(int v)
{
    m_tgcCurve.top = v;
    return S_OK;
}
HRESULT CServer::raxaTGCCrv_setMid(int v)
{
    m_tgcCurve.mid = v;
    return S_OK;
}
HRESULT CServer::raxaTGCCrv_setBtm(int v)
{
    m_tgcCurve.btm = v;
    return S_OK;
}
HRESULT CServer::raxaTGCCrv_setVmid(int v)
{
    m_tgcCurve.vmid = v;
    return S_OK;
}

// The receive amplifier.

HRESULT CServer::raxaVCAInfo_setAmplification(int v)
{
    m_vcaInfo.amplification = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setActivetermination(int v)
{
    m_vcaInfo.activetermination = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setInclamp(int v)
{
    m_vcaInfo.inclamp = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setLPF(int v)
{
    m_vcaInfo.LPF = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setLNAIntegratorEnable(int v)
{
    m_vcaInfo.lnaIntegratorEnable = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setPGAIntegratorEnable(int v)
{
    m_vcaInfo.pgaIntegratorEnable = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setHPFDigitalEnable(int v)
{
    m_vcaInfo.hpfDigitalEnable = v;
    return S_OK;
}
HRESULT CServer::raxaVCAInfo_setHPFDigitalValue(int v)
{
    m_vcaInfo.hpfDigitalValue = v;
    return S_OK;
}

HRESULT CServer::getdataRateReductionFactor(int* o_dataRateReductionFactor)
{
    if (o_dataRateReductionFactor == nullptr)
        return E_POINTER;
    const std::lock_guard lock(m_frameMutex);
    *o_dataRateReductionFactor = m_dataRateReductionFactor;
    return S_OK;
}

HRESULT CServer::setdataRateReductionFactor(int i_dataRateReductionFactor)
{
    const std::lock_guard lock(m_frameMutex);
    m_dataRateReductionFactor = i_dataRateReductionFactor;
    return S_OK;
}

// Frames.

void CServer::newFrameCallback(void* /*user*/, const char* data, int frameId)
{
    const RunningObjectTable::Lease server = RunningObjectTable::Instance().Get(kProgId);
    if (server)
        server.As<CServer>()->onFrame(data, frameId);
}

void CServer::onFrame(const char* data, int frameId)
{
    // A sync event carries no frame.
    if (data == nullptr)
        return;
    const std::lock_guard lock(m_frameMutex);
    if (!m_eventArray)
        return;
    const int factor = m_dataRateReductionFactor > 0 ? m_dataRateReductionFactor : 1;
    if (frameId % factor != 0)
        return;
    // Lines added after the sequence ended do not grow the array.
    const std::size_t bytes = std::min(static_cast<std::size_t>(std::max(m_frameBytes, 0)), m_eventArray->ByteCount());
    std::memcpy(m_eventArray->Data(), data, bytes);
    m_eventData = Variant::Referring(m_eventArray.get());
    fireNewFrame(m_eventData, frameId);
}

HRESULT CServer::fireNewFrame(const Variant& data, int frameId)
{
    return m_events.Fire([&](_IServerEvents& sink) {
        const Variant copy(data);
        return sink.newFrameEvent(copy, frameId);
    });
}

} // namespace RaxaCOM
