#pragma once

#include "actions/ActionEnums.h"
#include "actions/cSigSlot.h"
#include "console/ConsoleDriver.h"
#include "console/ConsoleState.h"
#include "console/ILEDHandler.h"
#include "console/SerialDriver.h"
#include "commonui/utilsOrvena.h"
#include "platform/RecursiveTimedMutex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class kvzXMLNode;

// The console driver of the techboard models (Velmora, WQZ, JXB): finds and
// brings up the board, loads its key, encoder and LED maps and the control
// file, polls the board about every 10 ms on a thread of its own, turns keys
// (with auto-repeat), encoder steps and slider changes into actions for the
// interpreter window, and keeps the key LEDs in step with the actions.
class CTovixSerialDriver : public CConsoleDriver, public CSerialDriver, public ILEDHandler {
public:
    enum PollingState { kNoThread = 0, kSuspended = 1, kRunning = 2 };
    // The board's special LED patterns.
    enum TovixSpecialLEDCommand : unsigned char {
        kAllOff = 0, kAllOn = 1, kFirstLights = 2, kSecondLights = 3, kStartUp = 4, kShutDown = 5
    };
    static constexpr int kMaxEncoders = 11;
    static constexpr std::size_t kLedImageSize = 256;

    explicit CTovixSerialDriver(bool jxb);
    ~CTovixSerialDriver() override;

    // CConsoleDriver
    void GetTGC(unsigned char values[8]) const override;
    void HoldLEDs() override;
    void Refresh() override;
    int Connect() override;
    void HandleMouse(UINT message, int flags, const CPoint& point) override;
    int IsOpened() const override;
    void Close() override;
    UINT GetStatus(wchar_t* buffer, UINT size) override;
    int SetLED(LEDCommand* commands, UINT count) override;

    // CSerialDriver
    int ReadFPGAStatus() override;
    int RequestTBData(unsigned char* buffer) override;
    unsigned LoadFPGAFromDisk(unsigned char** bytes) override;
    unsigned LoadFirmwareFromDisk(char** text) override;

    // ILEDHandler
    void UpdateLEDState(const std::string& control) override;

    int Open();
    int StartPolling();
    void SuspendPolling();
    void ResumePolling();
    // Stops the thread and waits for it to end.
    void ClosePolling();
    PollingState GetPollingThreadState() const { return m_pollingState; }

    void OnKEYDataChange(unsigned repeatCount, uint8_t key);
    void OnOEDataChange(const unsigned char* positions);
    bool Interpreter(const std::string& control, int direction);
    static bool IsMMTDeleteKey(const std::string& name) { return name == "Delete Measurement"; }
    static bool IsTovixToggleSwitch(const std::string& name);
    int ResetOpticalEncoders();
    std::wstring GetFlashPath(const std::wstring& pattern) const;

    // Maps.
    void LoadConsoleMaps(EConsoleType model, bool withMaps);
    void LoadActionMap();
    void ClearActions();

    // LEDs.
    int SetLEDs();
    static void AddLEDCommand(std::vector<LEDCommand>& commands, ConsoleState& state, imagingMode mode, UserMode user);
    int SpecialLEDCommand(TovixSpecialLEDCommand pattern);
    void InitLED();
    void LEDFallIn();
    void LEDFallOut();

    // The control's tutorial name and text, localised, in tutorial mode.
    static cSignal<void, const std::wstring&, const std::wstring&> m_consoleKeySignal;

    const std::map<std::string, std::vector<uint8_t>>& LedMap() const { return m_ledMap; }
    const std::map<uint8_t, std::string>& KeyMap() const { return m_keyMap; }
    const std::map<uint8_t, std::string>& EncoderMap() const { return m_encoderMap; }
    const std::map<std::string, std::unique_ptr<ConsoleState>>& ActionMap() const { return m_actionMap; }
    const std::array<uint8_t, kLedImageSize>& LedImage() const { return m_ledImage; }
    int EncoderCount() const { return m_encoderCount; }
    const std::wstring& FirmwarePattern() const { return m_firmwarePattern; }
    const std::wstring& FpgaPattern() const { return m_fpgaPattern; }

protected:
    // The polling thread's body.
    unsigned TechboardDataThread();

private:
    struct PollDecoder;
    static unsigned InvokeTechboardDataThread(void* driver);
    void DecodeReply(PollDecoder& decoder, const unsigned char* reply);
    bool OpenPass(const std::set<long>& scanners);
    void LoadFileInfo(const kvzXMLNode& mapping);
    void LoadLEDMap(const kvzXMLNode& mapping);
    void LoadButtonMap(const kvzXMLNode& mapping);
    void LoadEncoderMap(const kvzXMLNode& mapping);
    void ApplyLedState(std::array<uint8_t, kLedImageSize>& image, uint8_t code, int state) const;
    void SetLedGroups(const std::vector<std::pair<int, int>>& groupStates);
    unsigned LoadFile(const std::wstring& pattern, unsigned char** bytes, unsigned extra) const;
    std::wstring StatusText();

    std::map<std::string, std::vector<uint8_t>> m_ledMap;
    std::map<uint8_t, std::string> m_keyMap;
    std::map<uint8_t, std::string> m_encoderMap;
    std::map<std::string, std::unique_ptr<ConsoleState>> m_actionMap;
    platform::RecursiveTimedMutex m_pollingMutex;
    std::atomic<int> m_stop{0};
    std::thread m_pollingThread;
    std::atomic<bool> m_threadRunning{false};
    std::array<std::atomic<uint8_t>, 8> m_tgc{};
    std::atomic<PollingState> m_pollingState{kNoThread};
    std::array<uint8_t, kLedImageSize> m_ledImage{};
    int m_fpgaStatusLength = 0;
    std::wstring m_fpgaPattern;
    std::wstring m_firmwarePattern;
    int m_encoderCount = kMaxEncoders;
    bool m_jxb;
    bool m_ledsHeld = false;

    // Shared by every driver; written by the polling thread only.
    static std::array<uint8_t, kMaxEncoders> m_previousEncoders;
};
