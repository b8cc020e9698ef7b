#pragma once

#include "actions/cSigSlot.h"
#include "commonui/ActionInfo.h"
#include "commonui/IStateChangeConsumer.h"
#include "console/CConsole.h"

class CConsoleInterpreter;
class CTouchOverlay;

// The console of the WQZ techboard console, and the base of every other
// console type. Keys, encoders, sliders and LEDs sit on the techboard,
// reached through the console driver and its interpreter window; the touch
// screen is the touch overlay on the LCD and touch board. It follows the
// application's imaging mode, user mode, system and application states with
// the touch layouts, common panels and on-screen keyboard they call for, and
// runs the layout commands of the touch screen's buttons itself.
class CCommonConsole : public CConsole,
                       public IImagingModeConsumer,
                       public IUserModeConsumer,
                       public ISystemStateConsumer,
                       public IAppStateConsumer {
public:
    CCommonConsole();
    ~CCommonConsole() override;
    CCommonConsole(const CCommonConsole&) = delete;
    CCommonConsole& operator=(const CCommonConsole&) = delete;

    bool Initialize() override;
    // Safe to run more than once.
    void Shutdown() override;
    void ShowCalibration() override;
    bool IsCalibrationShown() override;
    int LoadLayouts() override;
    EResolution GetResolution() const override { return eResolution640x480; }
    void SetInputRestricted(bool restricted) override;
    int HoldLEDs() override;
    int RefreshLEDs() override;
    void HandleMouse(UINT message, int flags, const CPoint& point) override;
    int SetLED(LEDCommand* commands, UINT count) override;
    void ShowStatusReport() override;
    void OpenLayout(const wchar_t* name) override;
    void OpenLayoutByMode(imagingMode mode, bool freeze) override;
    void OpenLastLayout() override;
    void EnableTouch() override;
    void DisableTouch() override;
    bool GetTGC(int values[8]) override;
    HWND GetTouchWindow() override;
    CString GetLayoutName() override;
    void ShowKeyboard(bool show) override;
    int IsWorksheetHidden() override;
    int WriteContrast(int red, int green, int blue) override;
    int WriteBrightness(int red, int green, int blue) override;
    int WriteBacklight(int level) override;
    int ReadContrast(unsigned char* red, unsigned char* green, unsigned char* blue) override;
    int ReadBrightness(unsigned char* red, unsigned char* green, unsigned char* blue) override;
    int ReadBacklight(unsigned char* level) override;
    bool SetBrightness(int red, int green, int blue) override;
    bool SetContrast(int red, int green, int blue) override;
    bool SetBacklight(int level) override;
    int InitRegisters() override;
    int RestoreDefaults() override;
    bool ResetTouch() override;
    CString GetDisplayName() override;
    void OnKnobEvent(int kind, int knob, int value) override;

    // The touch screen's button actions: layout commands run here, every
    // other action goes to its handler.
    void OnAction(const ActionInfo& info);

    UserMode GetUserMode() const { return m_userMode; }
    bool IsFrozen() const { return m_freeze; }

protected:
    // What OpenCommonPanel does with a panel.
    enum PanelAction : int { kPanelOpen = 0, kPanelClose = 1, kPanelToggle = 2 };
    // The panel types the console opens.
    enum CommonPanelType : int {
        kKeyboardPanel = 3,
        kProbesPanel = 6,
        kParamsPanel = 17,
        kWorksheetPanel = 18,
        kCalibrationPanel = 19,
        kProtocolPanel = 20
    };
    static int PanelActionFor(bool open) { return open ? kPanelOpen : kPanelClose; }

    void OnStateChange(imagingMode mode, bool flag) override;
    void OnStateChange(UserMode mode, UserModeParam param) override;
    void OnStateChange(ESystemStateChange code, bool on) override;
    void OnStateChange(EAppStateChange code, const StateChangeInfo& info) override;

    // The overlay, and whether its window exists.
    CTouchOverlay* Overlay() const { return m_touchOverlay; }
    bool HasWindow() const;

    CTouchOverlay* m_touchOverlay = nullptr;
    cSlot<CCommonConsole, void, const ActionInfo&> m_actionSlot;
    CConsoleInterpreter* m_interpreter = nullptr;
    imagingMode m_imagingMode = imagingMode(0);
    UserMode m_userMode = UserMode(0);
    bool m_freeze = false;

private:
    // The system-state reaction, which the other handlers also run.
    void SystemState(int code, bool on);
    void UserModeState(int mode, UserModeParam param);
    void AppState(int code, const StateChangeInfo& info);
    void LayoutCommand(const ActionInfo& info);
    void OpenLayoutByType(int type);
    void OpenCommonPanel(int type, int action);
    // The layout type of the current layout; -1 when there is none.
    int CurrentLayoutType() const;
    bool PanelVisible(int type) const;
    void ShutdownConsole();
};
