#pragma once

#include "NestavorCOM/FrameLayout.h"
#include "NestavorCOM/IServerEvents.h"
#include "nestavor_old/nestavor.h"
#include "platform/AutomationTypes.h"
#include "platform/ConnectionPoint.h"
#include "platform/RunningRegistration.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace NestavorCOM {

// The program id under which a connected server runs; the client's
// callbacks find the server there.
inline constexpr const wchar_t* kProgId = L"NestavorCOM.Server.1";

// The research streaming client for automation clients: the client's
// members under their own names, texts and values turned into strings,
// variants and arrays, and the host's frames and parameter notices turned
// into events. Success flags are 1 and 0. Every method returns its status
// and hands its results out through pointers; a null result pointer gives
// E_POINTER. The client is process-wide, so a process holds one server at a
// time.
class CServer {
public:
    CServer();
    // Revokes a registration still in place.
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    HRESULT Advise(std::shared_ptr<_IServerEvents> sink, std::uint32_t* cookie);
    HRESULT Unadvise(std::uint32_t cookie);

    // Registers the server whatever the connection's result.
    HRESULT connect(const BSTR& addr, VARIANT_BOOL* success);
    HRESULT disconnect(VARIANT_BOOL* success);
    HRESULT isConnected(VARIANT_BOOL* success);
    HRESULT testCallback();
    HRESULT testParamCallback();
    HRESULT setTimeout(int i_timeOut);
    HRESULT getLastError(BSTR* o_err, VARIANT_BOOL* success);
    HRESULT setMessaging(VARIANT_BOOL status);
    HRESULT getProbes(BSTR* probes, VARIANT_BOOL* success);
    HRESULT getPresets(BSTR* presets, VARIANT_BOOL* success);
    HRESULT getPatientInfo(BSTR* ptinfo, VARIANT_BOOL* success);
    HRESULT getActiveProbe(BSTR* probe, VARIANT_BOOL* success);
    HRESULT getActivePreset(BSTR* preset, VARIANT_BOOL* success);
    HRESULT getActiveImagingMode(int* o_mode);
    HRESULT getFreezeState(int* o_state);
    HRESULT selectMode(int mode, VARIANT_BOOL* success);
    HRESULT selectProbe(int connector, VARIANT_BOOL* success);
    HRESULT selectPreset(const BSTR& preset, VARIANT_BOOL* success);
    HRESULT toggleFreeze(VARIANT_BOOL* success);
    HRESULT saveScreenImage(VARIANT_BOOL* success);
    HRESULT getParam(int index, BSTR* prm_name, int* prm_type, int* prm_unit, int* prm_source, BSTR* prm_id);
    // By the parameter's kind: a one-element array for an integer, a string
    // for a text, arrays of 8, 4, 4 and 2 for a gain curve, a rectangle, a
    // curve and a point; the variant is left alone otherwise.
    HRESULT getParamValue(int index, Variant* value);
    // E_INVALIDARG for a value of the wrong kind or shape.
    HRESULT setParamValue(int index, const Variant& value);
    HRESULT incParam(const BSTR& i_id, VARIANT_BOOL* success);
    HRESULT decParam(const BSTR& i_id, VARIANT_BOOL* success);
    // S_FALSE when the type's descriptor cannot be read.
    HRESULT setDataToAcquire(int i_dataMask, VARIANT_BOOL* success);
    HRESULT getDataToAcquire(int* output);
    HRESULT isDataAvailable(int i_type, VARIANT_BOOL* success);
    HRESULT getDataDescriptor(int i_type, Variant* o_desc, VARIANT_BOOL* success);
    HRESULT getCineDataCount(int i_type, int* o_count);
    HRESULT getMaxCineFrames(int i_type, int* o_maxFrames);
    // S_FALSE when the type's descriptor cannot be read.
    HRESULT getCineData(int i_type, int i_frame, VARIANT_BOOL i_useCallback, Variant* o_data, VARIANT_BOOL* success);
    HRESULT setCompressionStatus(int i_status, VARIANT_BOOL* success);
    HRESULT getCompressionStatus(int* output);
    HRESULT setSharedMemoryStatus(int i_status, VARIANT_BOOL* success);
    HRESULT getSharedMemoryStatus(int* output);
    HRESULT setInjectMode(VARIANT_BOOL i_enabled, VARIANT_BOOL* success);
    HRESULT getInjectMode(VARIANT_BOOL* success);
    // A two-dimensional array of 32-bit values, width by height.
    HRESULT injectImage(const Variant* i_data, VARIANT_BOOL* success);
    HRESULT streamScreen(VARIANT_BOOL* success);
    HRESULT stopStream(VARIANT_BOOL* success);
    HRESULT getStreamStatus(VARIANT_BOOL* success);
    HRESULT getdataRateReductionFactor(int* o_dataRateReductionFactor);
    // Stored as given; 0 or less passes every live frame.
    HRESULT setdataRateReductionFactor(int i_dataRateReductionFactor);

private:
    static bool dataCallback(const void* data, int type, int size, bool cine, int frameNum);
    static bool paramCallback(const char* paramId, int x, int y);
    bool onData(const void* data, int type, int size, bool cine, int frameNum);

    using TextMember = bool (nestavor::*)(char*, int);
    HRESULT textResult(TextMember member, BSTR* text, VARIANT_BOOL* success);
    // Up to ten tries; false when all fail.
    bool readDescriptor(std::uint32_t type, uDataDesc& desc);
    // The frame array of the current type and layout, kept while they stay;
    // false, with no array, when it is larger than a frame may be. Called
    // with m_frameMutex held.
    bool prepareFrameArray(std::uint32_t type, int width, int height, int bits);
    // Whether the layout's array is no larger than a frame may be; else the
    // reason is reported for `who`, unless that is null.
    static bool frameFits(const FrameLayout& layout, const char* who);
    HRESULT fireNewFrame(const Variant& data, int type, bool cine, int frameNum);

    nestavor m_client;
    ConnectionPoint<_IServerEvents> m_events;
    RunningRegistration m_registration;
    // Guards the frame fields, which the data callback reads on the client's
    // data thread. Recursive, so a sink may call back into the server.
    std::recursive_mutex m_frameMutex;
    Variant m_frameVariant;
    std::unique_ptr<SafeArray> m_frameArray;
    std::uint32_t m_arrayType = 0;
    int m_arrayWidth = 0;
    int m_arrayHeight = 0;
    std::uint32_t m_currentType = 0x1;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerSample = 0;
    SafeArrayBound m_bounds[2] = {{1, 0}, {1, 0}};
    int m_dataRateReductionFactor = 1;
};

} // namespace NestavorCOM
