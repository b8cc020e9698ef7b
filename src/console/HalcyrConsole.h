#pragma once

#include "console/CommonConsole.h"
#include "console/HalcyrConsoleMsgWnd.h"
#include "console/HalcyrState.h"
#include "console/ILEDHandler.h"

#include <map>
#include <memory>

// The console of the Quarro: keys, encoders, LEDs and touch screen all sit on
// the LCD and touch board. The board's polling thread posts the keys and
// encoders to a hidden window; keys map to actions through the console's own
// key file, and the key LEDs follow their actions' feedback through the
// board's LED command.
class CHalcyrConsole : public CCommonConsole, public ILEDHandler {
public:
    // One key of the key file.
    struct KeyEntry {
        explicit KeyEntry(ILEDHandler* handler) : state(std::make_unique<HalcyrState>(handler)) {}
        int code = -1;
        // The first of the key's two LED channels; -1 for a key without LED.
        int led = -1;
        std::unique_ptr<HalcyrState> state;
    };

    CHalcyrConsole();
    ~CHalcyrConsole() override;

    bool Initialize() override;
    EResolution GetResolution() const override { return eResolution800x600; }
    void SetInputRestricted(bool restricted) override { m_inputRestricted = restricted; }
    int HoldLEDs() override;
    int RefreshLEDs() override;
    void HandleMouse(UINT message, int flags, const CPoint& point) override;
    void ShowStatusReport() override;
    bool GetTGC(int values[8]) override;

    void UpdateLEDState(const std::string& control) override;

    // The polling thread's key event: the repeat count (1 for a new press)
    // and the key byte, pressed flag 0x40 and the key code in the low 5 bits.
    void OnKeyCommand(int repeatCount, unsigned char keyByte);
    // A touch report, handed on to the touch overlay's window.
    void OnTouchReport(WPARAM wParam, LPARAM lParam);

    const std::map<int, std::unique_ptr<KeyEntry>>& Keys() const { return m_keys; }

protected:
    void OnStateChange(ESystemStateChange code, bool on) override;
    using CCommonConsole::OnStateChange;

private:
    // False when the key file cannot be opened.
    bool LoadKeys();
    void PressKey(int code);
    void SimulateKey();
    bool PopupOrRestricted() const;

    cSlot<CCommonConsole, void, const ActionInfo&> m_halcyrActionSlot;
    CHalcyrConsoleMsgWnd m_msgWnd;
    std::map<int, std::unique_ptr<KeyEntry>> m_keys;
    bool m_inputRestricted = true;
    bool m_ledsHeld = false;
};
