#include "console/TellunConsoleImpl.h"

#include "actions/CProActionCollection.h"
#include "actions/IActionHandler.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleLog.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/Window.h"
#include "sysutil/CCircularBuffer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const wchar_t* kTellunKeyFile = L"tellun.xml";
constexpr int kTellunHighestKeyCode = 126;
constexpr unsigned kTellunMaxBytesPerRead = 1024;
constexpr unsigned char kTellunGainFlag = 0x80;
constexpr unsigned char kTellunInitialGain = 127;
constexpr int kTellunUpdateGainCurve = 89;

// The encoder bytes: the encoder and whether it turned up.
struct TellunEncoderByte {
    unsigned char byte;
    unsigned int encoder;
    long up;
};

constexpr TellunEncoderByte kTellunEncoderBytes[] = {
    {0x33, 0, 1}, {0x38, 0, 0}, {0x0A, 1, 1}, {0x1B, 1, 0}, {0x66, 2, 1},
    {0x67, 2, 0}, {0x68, 3, 1}, {0x69, 3, 0}, {0x6A, 4, 1}, {0x6B, 4, 0},
};

void sendTellunAction(const ActionInfo& info)
{
    IActionHandler::HandleAction(info.actionType, info.action, info.actionParam, 0);
}

} // namespace

TellunConsole::Impl::Impl(const imagingMode* imagingMode, const UserMode* userMode)
    : m_imagingMode(imagingMode)
    , m_userMode(userMode)
{
    m_gains.fill(kTellunInitialGain);
}

TellunConsole::Impl::~Impl()
{
    // The reader thread posts to the window and calls Tokenize until the
    // line is closed.
    Close(false);
    m_keys.clear();
    m_knobSignal.disconnectAll();
}

bool TellunConsole::Impl::LoadKeyTable()
{
    m_keys.clear();
    kvzXMLFile file;
    const CString path = utilsOrvena::GetProtocolFile(kTellunKeyFile);
    if (path.IsEmpty() || !file.open(path.str(), false))
        return false;
    const kvzXMLNode root = file.getRootElement();
    for (kvzXMLNode element = root.getFirstChild(); element.isValid(); element = element.getNextElement()) {
        const int code = element.getAttributeInt(L"code", -1);
        if (code < 0 || code > kTellunHighestKeyCode)
            continue;
        LoadKey(element, m_keys[static_cast<unsigned char>(code)]);
    }
    m_msgWnd.SetByteHandler([this](unsigned char byte) { HandleByte(byte); });
    return !m_keys.empty();
}

// A fresh action read from the element, so that a later element for the same
// code and mode replaces the earlier action whole.
ActionInfo TellunConsole::Impl::ReadAction(const kvzXMLNode& element)
{
    ActionInfo info;
    info.Load(element);
    return info;
}

void TellunConsole::Impl::LoadKey(const kvzXMLNode& element, KeyEntry& entry)
{
    for (kvzXMLNode child = element.getFirstChild(); child.isValid(); child = child.getNextElement()) {
        const std::wstring name = child.getName();
        if (name == L"userAction") {
            const UserMode mode = CProActionCollection::GetUserMode(child.getAttribute(L"userMode", L"").c_str());
            if (static_cast<int>(mode) >= 0)
                entry.userActions[mode] = ReadAction(child);
        } else if (name == L"modeAction") {
            const imagingMode mode = CProActionCollection::GetMode(child.getAttribute(L"mode", L"").c_str());
            if (static_cast<int>(mode) >= 0)
                entry.modeActions[mode] = ReadAction(child);
        }
    }
    entry.defaultAction = ReadAction(element);
}

const ActionInfo& TellunConsole::Impl::ActionFor(const KeyEntry& entry) const
{
    if (const auto user = entry.userActions.find(*m_userMode); user != entry.userActions.end())
        return user->second;
    if (const auto mode = entry.modeActions.find(*m_imagingMode); mode != entry.modeActions.end())
        return mode->second;
    return entry.defaultAction;
}

void TellunConsole::Impl::HandleByte(unsigned char byte)
{
    if (byte & kTellunGainFlag) {
        m_gains[m_gainPosition] = static_cast<unsigned char>(255 * (byte - 128) / 127);
        m_gainPosition = (m_gainPosition + 1) % kGainCount;
        if (m_gainPosition == 0)
            IActionHandler::HandleAction(ActionType(0), kTellunUpdateGainCurve, 0, 0);
        return;
    }
    m_gainPosition = 0;
    for (const TellunEncoderByte& encoder : kTellunEncoderBytes) {
        if (encoder.byte == byte) {
            m_knobSignal(0, encoder.encoder, encoder.up);
            return;
        }
    }
    const auto key = m_keys.find(byte);
    if (key != m_keys.end())
        sendTellunAction(ActionFor(key->second));
}

void TellunConsole::Impl::Tokenize(CCircularBuffer& ring)
{
    const unsigned count = std::min(ring.GetNumValidBytes(), kTellunMaxBytesPerRead);
    std::vector<unsigned char> bytes(count);
    if (!ring.Read(bytes.data(), count)) {
        CONSOLE_LOG(LOG_ERROR)(L"Tokenize - Could not read %d valid bytes from circular buffer", static_cast<int>(count));
        return;
    }
    const HWND window = m_msgWnd.GetSafeHwnd();
    for (unsigned char byte : bytes)
        if (window)
            platform::postMessage(window, TellunConsoleMsgWnd::kByteMessage, byte, 0);
    ring.Consume(count);
}
