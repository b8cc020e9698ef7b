#pragma once

#include "actions/ActionEnums.h"
#include "actions/cSigSlot.h"
#include "console/ConsoleDestroy.h"
#include "console/ConsoleFactory.h"
#include "console/LEDCommand.h"
#include "console/OrvenaParams.h"
#include "foundation/HiResTimer.h"
#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/Message.h"

#include <memory>
#include <type_traits>

class CTouchPanel;
class CTouchSerialDriver;
class KvzProbe;

// The touch-screen resolution of a console type.
enum EResolution : int { eResolution640x480 = 0, eResolution800x600 = 1, eResolution1024x768 = 2 };

// The operator console as the host drives it. The static face is the
// process-wide console, chosen by the touch-screen search at start-up; the
// instance face is what every console type implements.
class CConsole {
public:
    template <typename Panel = CTouchPanel>
    using TouchPanelPtr = std::unique_ptr<Panel, ConsoleDestroy>;

    // The singleton: created on the first call that succeeds, null when no
    // console could be made. A call that fails chooses again next time.
    static CConsole* GetInstance();
    static void DestroyInstance();

    static const _orvenaParams& GetParams() { return m_params; }
    static void SetParams(const _orvenaParams& params);
    static void SetPatientWnd(HWND window) { m_params.patientWnd = window; }
    static void SetProbe(const KvzProbe* probe) { m_params.probe = probe; }
    // As the layout editor, the console is made but never brought up.
    static void SetEditor(bool inEditor) { m_bInEditor = inEditor; }

    static CSize GetScreenSize(EResolution resolution);
    CSize GetTouchscreenSize() const;
    // The page of a panel type, without a window; empty for a type no page
    // class registered.
    // Built where it is called: only there is the page class complete.
    template <typename Panel = CTouchPanel>
    static TouchPanelPtr<Panel> CreateTouchPanel(int panelType)
    {
        static_assert(std::is_same_v<Panel, CTouchPanel>);
        const ConsoleFactory::PanelMaker maker = ConsoleFactory::PanelMakerFor(panelType);
        return TouchPanelPtr<Panel>(maker ? maker() : nullptr);
    }
    // Appends every distinct caption and text of the touch layouts of all
    // protocol suites; FALSE when a layouts.xml could not be read.
    static int GetStringList(CStringArray& list);

    void startTiming();
    void endTiming(const wchar_t* label);

    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void ShowCalibration() = 0;
    virtual bool IsCalibrationShown() = 0;
    virtual int LoadLayouts() = 0;
    virtual EResolution GetResolution() const = 0;
    virtual void SetInputRestricted(bool restricted) = 0;
    virtual int HoldLEDs() = 0;
    virtual int RefreshLEDs() = 0;
    virtual void HandleMouse(UINT message, int flags, const CPoint& point) = 0;
    virtual int SetLED(LEDCommand* commands, UINT count) = 0;
    virtual void ShowStatusReport() = 0;
    virtual void OpenLayout(const wchar_t* name) = 0;
    virtual void OpenLayoutByMode(imagingMode mode, bool freeze) = 0;
    virtual void OpenLastLayout() = 0;
    virtual void EnableTouch() = 0;
    virtual void DisableTouch() = 0;
    virtual bool GetTGC(int values[8]) = 0;
    virtual HWND GetTouchWindow() = 0;
    virtual CString GetLayoutName() = 0;
    virtual void ShowKeyboard(bool show) = 0;
    virtual int IsWorksheetHidden() = 0;
    virtual int WriteContrast(int red, int green, int blue) = 0;
    virtual int WriteBrightness(int red, int green, int blue) = 0;
    virtual int WriteBacklight(int level) = 0;
    virtual int ReadContrast(unsigned char* red, unsigned char* green, unsigned char* blue) = 0;
    virtual int ReadBrightness(unsigned char* red, unsigned char* green, unsigned char* blue) = 0;
    virtual int ReadBacklight(unsigned char* level) = 0;
    virtual bool SetBrightness(int red, int green, int blue) = 0;
    virtual bool SetContrast(int red, int green, int blue) = 0;
    virtual bool SetBacklight(int level) = 0;
    virtual int InitRegisters() = 0;
    virtual int RestoreDefaults() = 0;
    virtual bool ResetTouch() = 0;
    virtual CString GetDisplayName() = 0;
    // A knob turned (kind 0) or pushed (kind 1).
    virtual void OnKnobEvent(int kind, int knob, int value) = 0;

protected:
    CConsole();
    // A copy takes the driver and the timer; its knob slot is bound to the
    // copy, not to the console it came from.
    CConsole(const CConsole& other);
    CConsole& operator=(const CConsole&) = delete;
    virtual ~CConsole();

    CTouchSerialDriver* m_touchDriver = nullptr;
    // Connected to the interpreter's knob signal by the console type.
    cSlot<CConsole, void, int, unsigned int, long> m_knobSlot;
    HiResTimer m_timer;

    static CConsole* m_singletonInstance;
    static _orvenaParams m_params;
    static bool m_bInEditor;

private:
    void BindKnobSlot();
    void KnobSlotCall(int kind, unsigned int knob, long value);
    // Sets the named protocol folders to the console's layout folder.
    static void SetProtocolFolders(int lcdType, const wchar_t* layoutFolder);
    // The LCD type the search and the profile choose; 0 when none.
    static int ChooseLcdType(bool& noTouchBoard);
};
