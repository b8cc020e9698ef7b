/*
 * Puts a COM-style interface over the streaming client: calls convert their arguments, forward
 * them to m_client and report the outcome in a success flag beside the HRESULT. Frames and
 * parameter changes come back through static callbacks, which find the server by its program id
 * and fire events at the advised sinks. That look-up works only between connect, which registers
 * the server, and disconnect or destruction. The expected frame format, the shared frame array and
 * the rate reduction factor are guarded by m_frameMutex; setDataToAcquire and getCineData set the
 * format that onData then checks frames against.
 */
#include "NestavorCOM/CServer.h"

#include "NestavorCOM/FrameLayout.h"
#include "nestavor_old/streamClient.h"
#include "platform/CodePage.h"
#include "platform/RunningObjectTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>

namespace NestavorCOM {

namespace {

// The servers' success flags.
VARIANT_BOOL flag(bool value)
{
    // True is given as 1. Incoming flags are compared with 0 instead, so any non-zero value counts
    // as true.
    return value ? 1 : 0;
}

template <class T>
HRESULT putResult(T* out, T value)
{
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT putFlag(VARIANT_BOOL* out, bool value)
{
    return putResult(out, flag(value));
}

// A text argument as the client takes it; false when it cannot be copied.
bool narrowText(const BSTR& text, std::string& out)
{
    // The allocation failure is caught here so that callers can turn it into E_OUTOFMEMORY instead
    // of letting an exception cross the interface.
    try {
        out = platform::wideToCp1252(text);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A one-dimensional array of 32-bit values from index 0.
Variant intArray(std::initializer_list<std::int32_t> values)
{
    // Each bound is an element count followed by a lower index, so three values give {3, 0}. If
    // the array cannot be made, the result is an empty Variant.
    auto array = SafeArray::Create(VT_I4, {{static_cast<std::uint32_t>(values.size()), 0}});
    if (!array)
        return {};
    std::copy(values.begin(), values.end(), array->Elements<std::int32_t>());
    return Variant::Owning(std::move(array));
}

// The values of an array of exactly `count` 32-bit values, in one dimension
// or in two of which one has a single element; null for any other value.
const std::int32_t* intVector(const Variant& value, std::size_t count)
{
    // The returned pointer leads into the Variant's own array, so it must not be used after that
    // Variant changes or goes away.
    const SafeArray* array = value.array();
    if (array == nullptr || array->ElementType() != VT_I4 || array->VectorLength() != count)
        return nullptr;
    return array->Elements<std::int32_t>();
}

// The parameter kinds held in records of 32-bit fields (gain curve,
// rectangle, curve, point) travel as arrays of those fields in their order.
template <class Record>
constexpr std::size_t kRecordFields = sizeof(Record) / sizeof(std::int32_t);

template <class Record>
Variant structArray(nestavor& client, const char* id)
{
    // A record whose size is not a multiple of four bytes would lose its tail in the division of
    // kRecordFields. A record of 16 bytes travels as 4 values.
    static_assert(sizeof(Record) % sizeof(std::int32_t) == 0);
    Record record;
    client.getParamValue(id, record);
    auto array = SafeArray::Create(VT_I4, {{static_cast<std::uint32_t>(kRecordFields<Record>), 0}});
    if (!array)
        return {};
    std::memcpy(array->Data(), &record, sizeof record);
    return Variant::Owning(std::move(array));
}

template <class Record>
HRESULT setStruct(nestavor& client, const char* id, const Variant& value)
{
    // The length must match exactly: for a 16-byte record, arrays of 3 or 5 values are both
    // refused and the client is not called.
    const std::int32_t* fields = intVector(value, kRecordFields<Record>);
    if (fields == nullptr)
        return E_INVALIDARG;
    // bit_cast needs a source object of the same size as the record, so the fields are first
    // gathered in a local array.
    std::array<std::int32_t, kRecordFields<Record>> raw;
    std::copy_n(fields, raw.size(), raw.begin());
    client.setParamValue(id, std::bit_cast<Record>(raw));
    return S_OK;
}

constexpr int kDescriptorTries = 10;
constexpr int kTextBuffer = 1024;

} // namespace

CServer::CServer()
{
    // The callbacks are static and receive no object pointer, which is why they look the server up
    // by kProgId.
    m_client.setCallback(&CServer::dataCallback);
    m_client.setParamCallback(&CServer::paramCallback);
}

CServer::~CServer()
{
    // Revoked before the frame array goes, so that a callback starting later no longer finds this
    // server.
    m_registration.Revoke();
    const std::lock_guard lock(m_frameMutex);
    // The Variant only refers to the frame array, so it is cleared before the array is destroyed.
    m_frameVariant.Clear();
    // Destroy refuses a locked array. Each refusal takes off one lock, until the array can go;
    // prepareFrameArray puts one on.
    while (SafeArray::Destroy(m_frameArray) == DISP_E_ARRAYISLOCKED)
        m_frameArray->Unlock();
}

HRESULT CServer::Advise(std::shared_ptr<_IServerEvents> sink, std::uint32_t* cookie)
{
    return m_events.Advise(std::move(sink), cookie);
}

HRESULT CServer::Unadvise(std::uint32_t cookie)
{
    return m_events.Unadvise(cookie);
}

// Two results are reported apart: success tells whether the client connected, while the HRESULT is
// that of the registration, which is attempted in either case.
HRESULT CServer::connect(const BSTR& addr, VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    std::string host;
    if (!narrowText(addr, host))
        return E_OUTOFMEMORY;
    *success = flag(m_client.connect(host.c_str()));
    // A server connected twice runs under one registration.
    return m_registration.Register(kProgId, this);
}

HRESULT CServer::disconnect(VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    // Ends the registration first, so callbacks that arrive while the client is disconnecting find
    // no server.
    m_registration.Revoke();
    *success = flag(m_client.disconnect());
    return S_OK;
}

HRESULT CServer::isConnected(VARIANT_BOOL* success) { return putFlag(success, m_client.isConnected()); }

// Sends a made-up frame straight to the sinks, without the client, the registration or the shared
// frame array.
HRESULT CServer::testCallback()
{
    auto array = SafeArray::Create(VT_R8, {{2, 0}, {3, 0}});
    if (!array)
        return E_OUTOFMEMORY;
    // Rows 10, 20, 30 and 40, 50, 60, the first dimension fastest.
    const double values[] = {10, 40, 20, 50, 30, 60};
    std::copy(std::begin(values), std::end(values), array->Elements<double>());
    const Variant data = Variant::Owning(std::move(array));
    return fireNewFrame(data, 2, false, 123456);
}

HRESULT CServer::testParamCallback()
{
    const BSTR text = L"Dummy parameter for testing the paramCallback";
    return m_events.Fire([&](_IServerEvents& sink) { return sink.paramEvent(text, 0, 1); });
}

HRESULT CServer::setTimeout(int i_timeOut)
{
    m_client.setTimeout(i_timeOut);
    return S_OK;
}

// Common path of the text getters, which differ only in the client method passed as member. The
// text is set even when the client reports failure, so callers have to look at success.
HRESULT CServer::textResult(TextMember member, BSTR* text, VARIANT_BOOL* success)
{
    if (text == nullptr || success == nullptr)
        return E_POINTER;
    // Zeroed, so a client call that writes nothing yields an empty text. With the terminator
    // forced into the last place, at most 1023 characters come through.
    char buffer[kTextBuffer] = {};
    *success = flag((m_client.*member)(buffer, kTextBuffer));
    buffer[kTextBuffer - 1] = '\0';
    try {
        *text = platform::cp1252ToWide(buffer);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CServer::getLastError(BSTR* o_err, VARIANT_BOOL* success)
{
    return textResult(&nestavor::getLastError, o_err, success);
}

HRESULT CServer::setMessaging(VARIANT_BOOL status)
{
    m_client.setMessaging(status != 0);
    return S_OK;
}

HRESULT CServer::getProbes(BSTR* probes, VARIANT_BOOL* success)
{
    return textResult(&nestavor::getProbes, probes, success);
}
HRESULT CServer::getPresets(BSTR* presets, VARIANT_BOOL* success)
{
    return textResult(&nestavor::getPresets, presets, success);
}
HRESULT CServer::getPatientInfo(BSTR* ptinfo, VARIANT_BOOL* success)
{
    return textResult(&nestavor::getPatientInfo, ptinfo, success);
}
HRESULT CServer::getActiveProbe(BSTR* probe, VARIANT_BOOL* success)
{
    return textResult(&nestavor::getActiveProbe, probe, success);
}
HRESULT CServer::getActivePreset(BSTR* preset, VARIANT_BOOL* success)
{
    return textResult(&nestavor::getActivePreset, preset, success);
}

HRESULT CServer::getActiveImagingMode(int* o_mode) { return putResult(o_mode, m_client.getActiveImagingMode()); }
HRESULT CServer::getFreezeState(int* o_state) { return putResult(o_state, m_client.getFreezeState()); }
HRESULT CServer::selectMode(int mode, VARIANT_BOOL* success) { return putFlag(success, m_client.selectMode(mode)); }

HRESULT CServer::selectProbe(int connector, VARIANT_BOOL* success)
{
    return putFlag(success, m_client.selectProbe(connector));
}

HRESULT CServer::selectPreset(const BSTR& preset, VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    // The name is converted before the client is called, so running out of memory leaves the
    // active preset as it was.
    std::string name;
    if (!narrowText(preset, name))
        return E_OUTOFMEMORY;
    *success = flag(m_client.selectPreset(name.c_str()));
    return S_OK;
}

HRESULT CServer::toggleFreeze(VARIANT_BOOL* success) { return putFlag(success, m_client.toggleFreeze()); }
HRESULT CServer::saveScreenImage(VARIANT_BOOL* success) { return putFlag(success, m_client.saveScreenImage()); }

HRESULT CServer::getParam(int index, BSTR* prm_name, int* prm_type, int* prm_unit, int* prm_source, BSTR* prm_id)
{
    if (prm_name == nullptr || prm_type == nullptr || prm_unit == nullptr || prm_source == nullptr ||
        prm_id == nullptr)
        return E_POINTER;
    uParam param;
    // An index the client does not know is no error here: the outputs are filled from a
    // value-initialised record and the result is still S_OK.
    if (!m_client.getParam(index, param))
        param = uParam{};
    // Ends both texts inside their fixed fields, so the conversions below cannot read past them.
    param.id[sizeof param.id - 1] = '\0';
    param.name[sizeof param.name - 1] = '\0';
    *prm_id = platform::cp1252ToWide(param.id);
    *prm_name = platform::cp1252ToWide(param.name);
    *prm_type = param.type;
    *prm_unit = param.unit;
    *prm_source = param.source;
    return S_OK;
}

// The parameter's type selects the form of the result: type 0 gives an array of one integer, type
// 2 a string, and types 3, 4, 5 and 9 an array of the record's fields. For an unknown index or
// another type, value stays as the caller passed it and S_OK is returned.
HRESULT CServer::getParamValue(int index, Variant* value)
{
    if (value == nullptr)
        return E_POINTER;
    uParam param;
    if (!m_client.getParam(index, param))
        return S_OK;
    param.id[sizeof param.id - 1] = '\0';
    const char* id = param.id;
    switch (param.type) {
    case 0: {
        int v = 0;
        m_client.getParamValue(id, v);
        *value = intArray({v});
        break;
    }
    case 2: {
        char text[kTextBuffer] = {};
        m_client.getParamValue(id, text, kTextBuffer);
        text[kTextBuffer - 1] = '\0';
        *value = Variant::String(platform::cp1252ToWide(text));
        break;
    }
    case 3:
        *value = structArray<uTGC>(m_client, id);
        break;
    case 4:
        *value = structArray<uRect>(m_client, id);
        break;
    case 5:
        *value = structArray<uCurve>(m_client, id);
        break;
    case 9:
        *value = structArray<uPoint>(m_client, id);
        break;
    default:
        break;
    }
    return S_OK;
}

// Accepts for each type one kind of Variant and refuses others with E_INVALIDARG before anything
// is sent. Type 0 takes a plain VT_I4, not the one-element array that getParamValue gives. An
// unknown index or another type changes nothing and returns S_OK.
HRESULT CServer::setParamValue(int index, const Variant& value)
{
    uParam param;
    if (!m_client.getParam(index, param))
        return S_OK;
    param.id[sizeof param.id - 1] = '\0';
    const char* id = param.id;
    switch (param.type) {
    case 0:
        if (value.Type() != VT_I4)
            return E_INVALIDARG;
        m_client.setParamValue(id, static_cast<int>(value.IntValue()));
        break;
    case 2: {
        if (value.Type() != VT_BSTR)
            return E_INVALIDARG;
        std::string text;
        if (!narrowText(value.StringValue(), text))
            return E_OUTOFMEMORY;
        m_client.setParamValue(id, text.c_str());
        break;
    }
    case 3:
        return setStruct<uTGC>(m_client, id, value);
    case 4:
        return setStruct<uRect>(m_client, id, value);
    case 5:
        return setStruct<uCurve>(m_client, id, value);
    case 9:
        return setStruct<uPoint>(m_client, id, value);
    default:
        break;
    }
    return S_OK;
}

// Unlike getParam and setParamValue, this takes the parameter's id text and not its index.
HRESULT CServer::incParam(const BSTR& i_id, VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    std::string id;
    if (!narrowText(i_id, id))
        return E_OUTOFMEMORY;
    *success = flag(m_client.incParam(id.c_str()));
    return S_OK;
}

HRESULT CServer::decParam(const BSTR& i_id, VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    std::string id;
    if (!narrowText(i_id, id))
        return E_OUTOFMEMORY;
    *success = flag(m_client.decParam(id.c_str()));
    return S_OK;
}

bool CServer::readDescriptor(std::uint32_t type, uDataDesc& desc)
{
    // Asks up to ten times in direct succession, without a pause, and stops at the first answer.
    // After a false result desc must not be used.
    for (int i = 0; i < kDescriptorTries; ++i) {
        if (m_client.getDataDescriptor(static_cast<uData>(type), desc))
            return true;
    }
    return false;
}

// Makes the shared frame array match the given format, reusing it when it already does. The caller
// must hold m_frameMutex. False means that the frame is too large; a failed allocation still
// returns true, so callers that need the array must test m_frameArray.
bool CServer::prepareFrameArray(std::uint32_t type, int width, int height, int bits)
{
    // The expected format is recorded even if the array is then refused, as onData checks frames
    // against these fields.
    m_currentType = type;
    m_width = width;
    m_height = height;
    m_bitsPerSample = bits;
    // The sample size is left out because the layout is computed from type, width and height
    // alone.
    const bool sameLayout = m_arrayType == type && m_arrayWidth == width && m_arrayHeight == height;
    if (m_frameArray && sameLayout)
        return true;
    m_frameVariant.Clear();
    while (SafeArray::Destroy(m_frameArray) == DISP_E_ARRAYISLOCKED)
        m_frameArray->Unlock();
    const FrameLayout layout = FrameLayoutFor(type, width, height);
    // A refused layout is remembered below. When the same one comes again, sameLayout is true with
    // no array present, so the null name keeps the message from being repeated for each frame.
    if (!frameFits(layout, sameLayout ? nullptr : "prepareFrameArray")) {
        m_arrayType = type;
        m_arrayWidth = width;
        m_arrayHeight = height;
        return false;
    }
    m_frameArray = SafeArray::Create(layout.element, {{layout.first, 0}, {layout.second, 0}});
    // The layout fits and only memory was lacking. As m_frameArray is null, the next call tries
    // again.
    if (!m_frameArray)
        return true;
    // While this lock is on, Destroy fails with DISP_E_ARRAYISLOCKED, so releasing the array takes
    // an explicit Unlock.
    m_frameArray->Lock();
    m_arrayType = type;
    m_arrayWidth = width;
    m_arrayHeight = height;
    m_bounds[0] = {layout.first, 0};
    m_bounds[1] = {layout.second, 0};
    m_frameVariant = Variant::Referring(m_frameArray.get());
    return true;
}

// Tells whether the layout fits and, if not, reports it under the name in who. With a null who, or
// without a current stream client, the refusal is silent.
bool CServer::frameFits(const FrameLayout& layout, const char* who)
{
    if (FrameArrayFits(layout))
        return true;
    if (streamClient* client = streamClient::current(); client && who)
        client->report(std::string(who) + "(): a frame of " + std::to_string(layout.first) + " x " +
                           std::to_string(layout.second) + " is larger than the data connection carries",
                       true, 0);
    return false;
}

HRESULT CServer::setDataToAcquire(int i_dataMask, VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    uDataDesc desc;
    // No descriptor after all tries gives S_FALSE, whereas a frame that is too large gives S_OK;
    // success is false in both cases.
    if (!readDescriptor(NormaliseDataType(i_dataMask), desc)) {
        *success = flag(false);
        return S_FALSE;
    }
    {
        // Frames the connection would refuse are not asked for.
        const std::lock_guard lock(m_frameMutex);
        if (!prepareFrameArray(static_cast<std::uint32_t>(desc.type), desc.width, desc.height,
                               desc.bitsPerSample)) {
            *success = flag(false);
            return S_OK;
        }
    }
    *success = flag(m_client.setDataToAcquire(i_dataMask));
    return S_OK;
}

HRESULT CServer::getDataToAcquire(int* output) { return putResult(output, m_client.getDataToAcquire()); }

HRESULT CServer::isDataAvailable(int i_type, VARIANT_BOOL* success)
{
    return putFlag(success, m_client.isDataAvailable(static_cast<uData>(NormaliseDataType(i_type))));
}

HRESULT CServer::getDataDescriptor(int i_type, Variant* o_desc, VARIANT_BOOL* success)
{
    if (o_desc == nullptr || success == nullptr)
        return E_POINTER;
    // Asked once only, without the retries of readDescriptor. The result has 13 values, four named
    // ones and nine further ones; on failure they come from a value-initialised descriptor and
    // success is false.
    uDataDesc desc;
    const bool got = m_client.getDataDescriptor(static_cast<uData>(NormaliseDataType(i_type)), desc);
    if (!got)
        desc = uDataDesc{};
    const std::int32_t* f = desc.further;
    *o_desc = intArray({desc.type, desc.width, desc.height, desc.bitsPerSample, f[0], f[1], f[2], f[3], f[4], f[5],
                        f[6], f[7], f[8]});
    *success = flag(got);
    return S_OK;
}

HRESULT CServer::getCineDataCount(int i_type, int* o_count)
{
    return putResult(o_count, m_client.getCineDataCount(static_cast<uData>(NormaliseDataType(i_type))));
}

HRESULT CServer::getMaxCineFrames(int i_type, int* o_maxFrames)
{
    return putResult(o_maxFrames, m_client.getMaxCineFrames(static_cast<uData>(NormaliseDataType(i_type))));
}

// Fetches one stored frame into a new array that passes to the caller, so later frames written to
// the shared array do not alter it.
HRESULT CServer::getCineData(int i_type, int i_frame, VARIANT_BOOL i_useCallback, Variant* o_data,
                             VARIANT_BOOL* success)
{
    if (o_data == nullptr || success == nullptr)
        return E_POINTER;
    const std::uint32_t type = NormaliseDataType(i_type);
    uDataDesc desc;
    if (!readDescriptor(type, desc)) {
        *success = flag(false);
        return S_FALSE;
    }
    {
        // Only the expected format is set here. If frames of it arrive, onData brings the shared
        // array into line itself.
        const std::lock_guard lock(m_frameMutex);
        m_currentType = static_cast<std::uint32_t>(desc.type);
        m_width = desc.width;
        m_height = desc.height;
        m_bitsPerSample = desc.bitsPerSample;
    }
    const FrameLayout layout = FrameLayoutFor(static_cast<std::uint32_t>(desc.type), desc.width, desc.height);
    // Since a name is passed, each refused call is reported, unlike repeated refusals in
    // prepareFrameArray.
    if (!frameFits(layout, "getCineData")) {
        *success = flag(false);
        return S_OK;
    }
    auto array = SafeArray::Create(layout.element, {{layout.first, 0}, {layout.second, 0}});
    if (!array)
        return E_OUTOFMEMORY;
    // The frame never runs past the array, whatever sample size the host
    // announces.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(frameBytes(desc), 0));
    // A negative size counts as 0. If the descriptor implies 2000 bytes and the array holds 1000,
    // the client is told 1000.
    const int bytes = static_cast<int>(std::min(size, array->ByteCount()));
    *success = flag(m_client.getCineData(static_cast<uData>(type), i_frame, i_useCallback != 0, array->Data(), bytes));
    *o_data = Variant::Owning(std::move(array));
    return S_OK;
}

HRESULT CServer::setCompressionStatus(int i_status, VARIANT_BOOL* success)
{
    return putFlag(success, m_client.setCompressionStatus(i_status));
}
HRESULT CServer::getCompressionStatus(int* output) { return putResult(output, m_client.getCompressionStatus()); }

HRESULT CServer::setSharedMemoryStatus(int i_status, VARIANT_BOOL* success)
{
    return putFlag(success, m_client.setSharedMemoryStatus(i_status));
}
HRESULT CServer::getSharedMemoryStatus(int* output) { return putResult(output, m_client.getSharedMemoryStatus()); }

HRESULT CServer::setInjectMode(VARIANT_BOOL i_enabled, VARIANT_BOOL* success)
{
    return putFlag(success, m_client.setInjectMode(i_enabled != 0));
}
HRESULT CServer::getInjectMode(VARIANT_BOOL* success) { return putFlag(success, m_client.getInjectMode()); }

HRESULT CServer::injectImage(const Variant* i_data, VARIANT_BOOL* success)
{
    if (success == nullptr)
        return E_POINTER;
    // A null argument and a Variant without an array end in the same E_INVALIDARG. The first
    // dimension is taken as the width and the second as the height.
    SafeArray* array = i_data != nullptr ? i_data->array() : nullptr;
    if (array == nullptr || array->ElementType() != VT_I4 || array->Dimensions() != 2)
        return E_INVALIDARG;
    const auto width = static_cast<int>(array->Bound(0).cElements);
    const auto height = static_cast<int>(array->Bound(1).cElements);
    *success = flag(m_client.injectImage(array->Data(), width, height, static_cast<int>(array->ElementSize() * 8), false));
    return S_OK;
}

HRESULT CServer::streamScreen(VARIANT_BOOL* success) { return putFlag(success, m_client.streamScreen()); }
HRESULT CServer::stopStream(VARIANT_BOOL* success) { return putFlag(success, m_client.stopStream()); }
HRESULT CServer::getStreamStatus(VARIANT_BOOL* success) { return putFlag(success, m_client.getStreamStatus()); }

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
    // Any value is stored; onData treats zero and negative factors as 1.
    const std::lock_guard lock(m_frameMutex);
    m_dataRateReductionFactor = i_dataRateReductionFactor;
    return S_OK;
}

// The client's callbacks.

bool CServer::dataCallback(const void* data, int type, int size, bool cine, int frameNum)
{
    // The lease is held until onData returns. Without a registered server the frame is answered
    // with false.
    const RunningObjectTable::Lease server = RunningObjectTable::Instance().Get(kProgId);
    return server && server.As<CServer>()->onData(data, type, size, cine, frameNum);
}

// False means that the frame was not accepted: no data, another type or another size than
// expected. True also covers frames that were accepted but not passed on to the sinks.
bool CServer::onData(const void* data, int type, int size, bool cine, int frameNum)
{
    const std::lock_guard lock(m_frameMutex);
    // Widened to 64 bits before multiplying, so large dimensions do not overflow an int. For 8
    // bits at 640 x 480 the expected size is 307200 bytes.
    const std::int64_t expected = static_cast<std::int64_t>(m_bitsPerSample) * m_height * m_width / 8;
    if (data == nullptr || static_cast<std::uint32_t>(type) != m_currentType || size != expected)
        return false;
    // Thins out live frames by their number: with a factor of 3, frames 0, 3 and 6 go on while 1,
    // 2, 4 and 5 are dropped. Cine frames are never dropped here.
    const int factor = m_dataRateReductionFactor > 0 ? m_dataRateReductionFactor : 1;
    if (!cine && frameNum % factor != 0)
        return true;
    prepareFrameArray(m_currentType, m_width, m_height, m_bitsPerSample);
    // Null after a refused layout or a failed allocation; the frame then counts as handled but no
    // event is fired.
    if (!m_frameArray)
        return true;
    // A sample size larger than the type's element never runs past the array.
    std::memcpy(m_frameArray->Data(), data, std::min(static_cast<std::size_t>(size), m_frameArray->ByteCount()));
    fireNewFrame(m_frameVariant, static_cast<int>(m_currentType), cine, frameNum);
    return true;
}

bool CServer::paramCallback(const char* paramId, int x, int y)
{
    const RunningObjectTable::Lease server = RunningObjectTable::Instance().Get(kProgId);
    if (!server)
        return false;
    // A null id reaches the sinks as an empty text.
    const BSTR id = platform::cp1252ToWide(paramId != nullptr ? paramId : "");
    server.As<CServer>()->m_events.Fire([&](_IServerEvents& sink) { return sink.paramEvent(id, x, y); });
    return true;
}

HRESULT CServer::fireNewFrame(const Variant& data, int type, bool cine, int frameNum)
{
    return m_events.Fire([&](_IServerEvents& sink) {
        // Made anew for each sink called, and it lives until that sink's newFrameEvent has
        // returned.
        const Variant copy(data);
        return sink.newFrameEvent(copy, type, flag(cine), frameNum);
    });
}

} // namespace NestavorCOM
