#pragma once

#include "console/Amulet.h"
#include "console/CommonConsole.h"

// The console of the JXB console: a techboard console whose small display
// is the Amulet LCD module. It follows the application's state by loading
// the module's configurations instead of touch layouts.
class CAmuletConsole : public CCommonConsole {
public:
    CAmuletConsole();
    ~CAmuletConsole() override;

    bool Initialize() override;
    void Shutdown() override;
    int LoadLayouts() override;
    void EnableTouch() override;
    void DisableTouch() override;
    void OnKnobEvent(int kind, int knob, int value) override;

    CAmulet& Module() { return m_amulet; }

protected:
    void OnStateChange(imagingMode mode, bool flag) override;
    void OnStateChange(UserMode mode, UserModeParam param) override;
    void OnStateChange(ESystemStateChange code, bool on) override;
    void OnStateChange(EAppStateChange code, const StateChangeInfo& info) override;

private:
    void SystemState(int code, bool on);

    CAmulet m_amulet;
};
