#include "nestavor_old/nestavor.h"

#include "nestavor_old/streamClient.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
streamClient& nestavorClient()
{
    return *streamClient::current();
}

// Copies the text with its zero when the buffer holds both.
bool nestavorCopyText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size))
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

CommMessage nestavorRequest(int id, std::int32_t param1 = 0, std::int32_t param2 = 0)
{
    CommMessage message;
    message.id = id;
    message.param1 = param1;
    message.param2 = param2;
    return message;
}

bool nestavorStatus(int id, std::int32_t param1 = 0)
{
    return nestavorClient().ask(nestavorRequest(id, param1));
}

// A request with a text result: a failed one gives the empty text.
bool nestavorTextResult(int id, char* buffer, int size)
{
    std::string text;
    nestavorClient().ask(nestavorRequest(id), [&] { text = nestavorClient().textResult(); });
    return nestavorCopyText(text, buffer, size);
}

// Whether the integer result of the request is not 0; false when it failed.
bool nestavorFlag(int id, std::int32_t param1 = 0)
{
    bool on = false;
    nestavorClient().ask(nestavorRequest(id, param1), [&] { on = nestavorClient().intResult(id) != 0; });
    return on;
}

// A value request (13) of the type; `take` reads the value slot.
bool nestavorGetValue(const char* id, std::int32_t type, const std::function<void(streamClient&)>& take)
{
    CommMessage message = nestavorRequest(13, 0, type);
    message.setName(id ? id : "");
    if (type == 0)
        message.setText(id ? id : "");
    streamClient& client = nestavorClient();
    return client.ask(message, [&] { take(client); });
}

// A value change (14) of the type, `fill` laying the value into the text
// field; the steps up and down (15, 16) name the parameter alone.
bool nestavorSetValue(const char* id, std::int32_t type, const std::function<void(CommMessage&)>& fill,
                      int request = 14)
{
    CommMessage message = nestavorRequest(request, 0, type);
    message.setName(id ? id : "");
    if (fill)
        fill(message);
    return nestavorClient().ask(message);
}

void nestavorPutInts(CommMessage& message, std::initializer_list<std::int32_t> values)
{
    std::size_t index = 0;
    for (const std::int32_t value : values)
        message.setTextInt(index++, value);
}

bool nestavorLines(int id, char* buffer, int size)
{
    streamClient& client = nestavorClient();
    client.clearLines();
    std::vector<std::string> lines;
    if (!client.ask(nestavorRequest(id), [&] { lines = client.lines(); }) || lines.empty())
        return false;
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return nestavorCopyText(text, buffer, size);
}
}

nestavor::nestavor()
{
    streamClient::create();
}

nestavor::~nestavor()
{
    streamClient::destroy();
}

nestavor& nestavor::operator=(const nestavor&)
{
    return *this;
}

bool nestavor::connect(const char* host)
{
    streamClient& client = nestavorClient();
    const std::string name = host ? host : "";
    return client.connect(name, CONNECTION_COMM) && client.connect(name, CONNECTION_DATA);
}

bool nestavor::disconnect()
{
    streamClient& client = nestavorClient();
    return client.disconnect(CONNECTION_COMM) && client.disconnect(CONNECTION_DATA);
}

bool nestavor::isConnected() const
{
    return nestavorClient().isConnected(CONNECTION_COMM);
}

void nestavor::setTimeout(int milliseconds)
{
    nestavorClient().setTimeout(milliseconds);
}

void nestavor::setMessaging(bool on)
{
    nestavorClient().setMessaging(on);
}

bool nestavor::getLastError(char* buffer, int size)
{
    return nestavorCopyText(nestavorClient().lastError(), buffer, size);
}

void nestavor::setCallback(DataCallback callback)
{
    nestavorClient().setCallback(callback);
}

void nestavor::setParamCallback(ParamCallback callback)
{
    nestavorClient().setParamCallback(callback);
}

bool nestavor::getProbes(char* buffer, int size)
{
    return nestavorLines(1, buffer, size);
}

bool nestavor::getPresets(char* buffer, int size)
{
    return nestavorLines(2, buffer, size);
}

bool nestavor::getPatientInfo(char* buffer, int size)
{
    return nestavorLines(34, buffer, size);
}

bool nestavor::getActiveProbe(char* buffer, int size)
{
    return nestavorTextResult(5, buffer, size);
}

bool nestavor::getActivePreset(char* buffer, int size)
{
    return nestavorTextResult(6, buffer, size);
}

int nestavor::getActiveImagingMode()
{
    return nestavorClient().askInt(4);
}

int nestavor::getFreezeState()
{
    return nestavorClient().askInt(3);
}

bool nestavor::selectMode(int mode)
{
    return nestavorStatus(7, mode);
}

bool nestavor::selectProbe(int connector)
{
    return nestavorStatus(8, connector);
}

bool nestavor::selectPreset(const char* preset)
{
    CommMessage message = nestavorRequest(9);
    message.setText(preset ? preset : "");
    return nestavorClient().ask(message);
}

bool nestavor::toggleFreeze()
{
    return nestavorStatus(10);
}

bool nestavor::saveScreenImage()
{
    return nestavorStatus(11);
}

bool nestavor::setDataToAcquire(int mask)
{
    return nestavorClient().sendOnData(nestavorRequest(17, mask), "setDataToAcquire");
}

int nestavor::getDataToAcquire()
{
    return nestavorClient().askInt(18);
}

bool nestavor::isDataAvailable(uData type)
{
    return nestavorFlag(19, static_cast<std::int32_t>(type));
}

bool nestavor::getParam(int index, uParam& param)
{
    streamClient& client = nestavorClient();
    // A reply without a description must not hand on the one before it.
    client.clearParam();
    uParam received;
    if (!client.ask(nestavorRequest(12, index), [&] { received = client.param(); }))
        return false;
    param = received;
    return param.id[0] != 0;
}

bool nestavor::getParamValue(const char* id, int& value)
{
    return nestavorGetValue(id, 0, [&](streamClient& c) { value = c.intValue(); });
}

bool nestavor::getParamValue(const char* id, uCurve& value)
{
    return nestavorGetValue(id, 5, [&](streamClient& c) { value = c.curveValue(); });
}

bool nestavor::getParamValue(const char* id, uPoint& value)
{
    return nestavorGetValue(id, 9, [&](streamClient& c) { value = c.pointValue(); });
}

bool nestavor::getParamValue(const char* id, uRect& value)
{
    return nestavorGetValue(id, 4, [&](streamClient& c) { value = c.rectValue(); });
}

bool nestavor::getParamValue(const char* id, uTGC& value)
{
    return nestavorGetValue(id, 3, [&](streamClient& c) { value = c.tgcValue(); });
}

bool nestavor::getParamValue(const char* id, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    std::string text;
    if (!nestavorGetValue(id, 2, [&](streamClient& c) { text = c.textValue(); }))
        return false;
    text.resize(std::min(text.size(), static_cast<std::size_t>(size - 1)));
    return nestavorCopyText(text, buffer, size);
}

bool nestavor::setParamValue(const char* id, const char* value)
{
    return nestavorSetValue(id, 2, [&](CommMessage& m) { m.setText(value ? value : ""); });
}

bool nestavor::setParamValue(const char* id, int value)
{
    return nestavorSetValue(id, 0, [&](CommMessage& m) {
        m.param1 = value;
        m.setTextInt(0, value);
    });
}

bool nestavor::setParamValue(const char* id, uCurve value)
{
    return nestavorSetValue(id, 5, [&](CommMessage& m) {
        nestavorPutInts(m, {value.top, value.mid, value.btm, value.vmid});
    });
}

bool nestavor::setParamValue(const char* id, uPoint value)
{
    return nestavorSetValue(id, 9, [&](CommMessage& m) { nestavorPutInts(m, {value.x, value.y}); });
}

bool nestavor::setParamValue(const char* id, uRect value)
{
    return nestavorSetValue(id, 4, [&](CommMessage& m) {
        nestavorPutInts(m, {value.left, value.top, value.right, value.bottom});
    });
}

bool nestavor::setParamValue(const char* id, uTGC value)
{
    return nestavorSetValue(id, 3, [&](CommMessage& m) {
        for (std::size_t i = 0; i < 8; ++i)
            m.setTextInt(i, value.v[i]);
    });
}

bool nestavor::incParam(const char* id)
{
    return nestavorSetValue(id, 0, {}, 15);
}

bool nestavor::decParam(const char* id)
{
    return nestavorSetValue(id, 0, {}, 16);
}

bool nestavor::getDataDescriptor(uData type, uDataDesc& desc)
{
    streamClient& client = nestavorClient();
    return client.ask(nestavorRequest(20, static_cast<std::int32_t>(type)), [&] { desc = client.dataDescriptor(); });
}

int nestavor::getCineDataCount(uData type)
{
    return nestavorClient().askInt(21, static_cast<std::int32_t>(type));
}

int nestavor::getMaxCineFrames(uData type)
{
    return nestavorClient().askInt(22, static_cast<std::int32_t>(type));
}

bool nestavor::getCineData(uData type, int frame, bool useCallback, void* buffer, int size)
{
    const CommMessage message = nestavorRequest(23, static_cast<std::int32_t>(type), frame);
    if (useCallback)
        return nestavorClient().sendOnData(message, "getCineData");
    if (!buffer || size <= 0)
        return false;
    return nestavorClient().askCine(message, buffer, static_cast<std::size_t>(size));
}

bool nestavor::setCompressionStatus(int status)
{
    return nestavorStatus(24, status != 0 ? 1 : 0);
}

int nestavor::getCompressionStatus()
{
    return nestavorClient().askInt(25);
}

bool nestavor::setSharedMemoryStatus(int status)
{
    const bool on = status != 0;
    return nestavorStatus(26, on ? 1 : 0) && nestavorClient().parser().setShared(on);
}

int nestavor::getSharedMemoryStatus()
{
    return nestavorClient().askInt(27);
}

bool nestavor::setInjectMode(bool on)
{
    return nestavorStatus(28, on ? 1 : 0);
}

bool nestavor::getInjectMode()
{
    return nestavorFlag(29);
}

bool nestavor::injectImage(void* data, int width, int height, int bitsPerPixel, bool flag)
{
    // Each travels in 16 bits of its field.
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF || bitsPerPixel < 0 || bitsPerPixel > 0xFFFF)
    {
        nestavorClient().report("injectImage(): image size out of range", true, 0);
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(bitsPerPixel / 8);
    if (bytes > 0 && !data)
    {
        nestavorClient().report("injectImage(): no image", true, 0);
        return false;
    }
    const std::uint32_t size = (static_cast<std::uint32_t>(width) << 16) | static_cast<std::uint32_t>(height);
    const std::uint32_t depth = (static_cast<std::uint32_t>(bitsPerPixel) << 16) | (flag ? 1u : 0u);
    const CommMessage message =
        nestavorRequest(30, static_cast<std::int32_t>(size), static_cast<std::int32_t>(depth));
    return nestavorClient().sendOnData(message, "injectImage", static_cast<const std::uint8_t*>(data), bytes);
}

bool nestavor::streamScreen()
{
    return nestavorStatus(31);
}

bool nestavor::stopStream()
{
    return nestavorStatus(32);
}

bool nestavor::getStreamStatus()
{
    return nestavorFlag(33);
}
