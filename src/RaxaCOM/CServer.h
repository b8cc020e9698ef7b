#pragma once

#include "RaxaCOM/IServerEvents.h"
#include "platform/AutomationTypes.h"
#include "platform/ConnectionPoint.h"
#include "platform/RunningRegistration.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "raxa/raxa.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace RaxaCOM {

// The program id under which a server runs once raxaInit has started the
// SDK; the SDK's frames find the server there.
inline constexpr const wchar_t* kProgId = L"RaxaCOM.Server.1";
// A transmit repeat count outside 0 to 255.
inline constexpr HRESULT kTxRepeatRejected = 533;

// The sequence SDK for automation clients: the SDK's functions under their
// own names, the transmit, receive, gain-curve and amplifier records filled
// field by field, and the SDK's frames turned into newFrameEvent with the
// frame as an array. Every method returns its status and hands its results
// out through pointers; a null result pointer gives E_POINTER. One server at
// a time drives the SDK, which is process-wide.
class CServer {
public:
    CServer();
    // Revokes a registration still in place.
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    HRESULT Advise(std::shared_ptr<_IServerEvents> sink, std::uint32_t* cookie);
    HRESULT Unadvise(std::uint32_t cookie);

    HRESULT raxaInit(const BSTR& i_firmwarePath, int i_pciVersion, int i_usModuleVersion, int i_hv, int i_channels,
                     int i_cw, int i_szCine, VARIANT_BOOL i_fineDelay, int* success);
    HRESULT raxaShutdown();
    HRESULT raxaIsInitialized(int* success);
    HRESULT raxaIsImaging(int* success);
    HRESULT raxaActivateProbeConnector(int i_connector, int* success);
    HRESULT raxaSelectProbe(int i_id, int* success);
    HRESULT raxaGetProbeName(int i_connector, BSTR* o_name, int* success);
    HRESULT raxaGetProbeCode(int i_connector, int* o_probeCode);
    HRESULT raxaGetProbeNumElements(int* o_probeNumElements);
    HRESULT raxaGetProbeCenterFreq(int* o_probeCenterFreq);
    HRESULT raxaGetProbeHasMotor(int* o_probeHasMotor);
    HRESULT raxaGetProbeFOV(int* o_probeFOV);
    HRESULT raxaBeginSequence(int* success);
    HRESULT raxaAddLine(int* o_lineSize, int* o_lineDuration, int* success);
    HRESULT raxaEndSequence(int* success);
    HRESULT raxaClearTGCs();
    HRESULT raxaAddTGCFixed(double i_percent, int* success);
    HRESULT raxaAddTGC(int i_depth, double i_percent, int* success);
    HRESULT raxaAddReceive(int* success);
    HRESULT raxaAddTransmit(int* success);
    HRESULT raxaSetPower(int i_power, int i_maxPositive, int i_maxNegative, int* success);
    HRESULT raxaSetVCAInfo();
    HRESULT raxaRunImage(int* success);
    HRESULT raxaStopImage(int* success);
    HRESULT raxaTestCallback();
    HRESULT raxaGetFrameRate(double* o_frameRate);
    HRESULT raxaGetFrameSize(int* o_frameSize);
    HRESULT raxaGetMaxFrameCount(int* o_maxFrameCount);
    HRESULT raxaGetCollectedFrameCount(int* o_collectedFrameCount);
    HRESULT raxaGetCine(Variant* o_data);
    HRESULT raxaSetDelayReadBack(const BSTR& i_file, int* success);
    HRESULT raxaCloseDelayReadBack();
    HRESULT raxaSetSyncSignals(int i_input, int i_output, int i_output2);
    HRESULT raxaEnableSyncNotify(int i_enable);
    HRESULT raxaSetupMotor(int i_enable, int i_fpv, int i_spf, int* success);
    HRESULT raxaGoToPosition(double i_angle, double* o_position);
    HRESULT raxaStepMotor(int i_cw, int i_steps, double* o_position);
    HRESULT raxaForceConnector(int i_conn);

    HRESULT raxaTP_setCenterElement(double centerElement);
    HRESULT raxaTP_setAperture(int aperture);
    HRESULT raxaTP_setFocusDistance(int focusDistance);
    HRESULT raxaTP_setAngle(int angle);
    HRESULT raxaTP_setFrequency(int frequency);
    // At most 99 bytes of the text are kept, then its zero.
    HRESULT raxaTP_setPulseShape(const BSTR& pulseShape);
    HRESULT raxaTP_setSpeedOfSound(int speedOfSound);
    HRESULT raxaTP_setUseManualDelays(int useManualDelays);
    // 1 to 129 32-bit values; the entries after them become 0.
    HRESULT raxaTP_setManualDelays(const Variant& manualDelays);
    HRESULT raxaTP_setTableIndex(int tableIndex);
    HRESULT raxaTP_setUseMask(int useMask);
    // Exactly 128 bytes, each stored as 1 when not 0.
    HRESULT raxaTP_setMask(const Variant& mask);
    HRESULT raxaTP_setSync(int sync);
    // 0 to 255; anything else stores 0 and gives kTxRepeatRejected.
    HRESULT raxaTP_setTxRepeat(int txRepeat);
    HRESULT raxaTP_setTxDelay(int txDelay);

    HRESULT raxaRP_setCenterElement(double centerElement);
    HRESULT raxaRP_setAperture(int aperture);
    HRESULT raxaRP_setFnumber(int fnumber);
    HRESULT raxaRP_setAngle(int angle);
    HRESULT raxaRP_setMaxApertureDepth(int maxApertureDepth);
    HRESULT raxaRP_setAcquisitionDepth(int acquisitionDepth);
    HRESULT raxaRP_setSaveDelay(int saveDelay);
    HRESULT raxaRP_setSpeedOfSound(int speedOfSound);
    // Exactly 64 bytes: element i sets or clears bit i of the two words.
    HRESULT raxaRP_setChannelMask(const Variant& channelMask);
    HRESULT raxaRP_setApplyFocus(int applyFocus);
    HRESULT raxaRP_setCustomLineDuration(int customLineDuration);
    HRESULT raxaRP_setLGCValue(int lgcValue);
    HRESULT raxaRP_setTGCSel(int tgcSel);
    HRESULT raxaRP_setTableIndex(int tableIndex);
    HRESULT raxaRP_setDecimation(int decimation);
    HRESULT raxaRP_setNumChannels(int numChannels);
    HRESULT raxaRP_setWeightType(int weightType);
    HRESULT raxaRP_setUseCustomWindow(int useCustomWindow);
    // Exactly 64 bytes, stored as they are.
    HRESULT raxaRP_setWindow(const Variant& window);
    HRESULT raxaRP_setrxAprCrv_top(int top);
    HRESULT raxaRP_setrxAprCrv_mid(int mid);
    HRESULT raxaRP_setrxAprCrv_btm(int btm);
    HRESULT raxaRP_setrxAprCrv_vmid(int vmid);
    HRESULT raxaRP_setRxBeamFormingDelay(int rxBeamFormingDelay);

    HRESULT raxaTGCCrv_setTop(int top);
    HRESULT raxaTGCCrv_setMid(int mid);
    HRESULT raxaTGCCrv_setBtm(int btm);
    HRESULT raxaTGCCrv_setVmid(int vmid);

    HRESULT raxaVCAInfo_setAmplification(int amplification);
    HRESULT raxaVCAInfo_setActivetermination(int activetermination);
    HRESULT raxaVCAInfo_setInclamp(int inclamp);
    HRESULT raxaVCAInfo_setLPF(int LPF);
    HRESULT raxaVCAInfo_setLNAIntegratorEnable(int lnaIntegratorEnable);
    HRESULT raxaVCAInfo_setPGAIntegratorEnable(int pgaIntegratorEnable);
    HRESULT raxaVCAInfo_setHPFDigitalEnable(int hpfDigitalEnable);
    HRESULT raxaVCAInfo_setHPFDigitalValue(int hpfDigitalValue);

    HRESULT getdataRateReductionFactor(int* o_dataRateReductionFactor);
    // Stored as given; 0 or less passes every frame.
    HRESULT setdataRateReductionFactor(int i_dataRateReductionFactor);

    // The records as the setters filled them.
    const raxaTransmitParams& transmit() const { return m_transmit; }
    const raxaReceiveParams& receive() const { return m_receive; }
    const raxaCurve& tgcCurve() const { return m_tgcCurve; }
    const raxaVCAInfo& vcaInfo() const { return m_vcaInfo; }

    // The SDK's frame callback, which raxaInit installs: finds the running
    // server and passes the frame on to it. A sync event (null data) raises
    // nothing.
    static void newFrameCallback(void* user, const char* data, int frameId);

private:
    void onFrame(const char* data, int frameId);
    HRESULT fireNewFrame(const Variant& data, int frameId);

    ConnectionPoint<_IServerEvents> m_events;
    // Guards the fields the frame callback reads on the SDK's threads:
    // a sequence can be rebuilt, or the factor changed, while imaging runs.
    // Recursive, so a sink may call back into the server.
    std::recursive_mutex m_frameMutex;
    Variant m_eventData;
    std::unique_ptr<SafeArray> m_eventArray;
    int m_frameBytes = 0;
    int m_dataRateReductionFactor = 5;
    RunningRegistration m_registration;
    raxaTransmitParams m_transmit{};
    raxaReceiveParams m_receive{};
    raxaCurve m_tgcCurve{};
    raxaVCAInfo m_vcaInfo{};
};

} // namespace RaxaCOM
