#pragma once

#include "console/CommonConsole.h"

// The console of the Stelvo tablet: no techboard, no interpreter window and
// no touch polling; the touch screen is part of the main screen, pointed at
// directly, and mouse buttons become measurement and update actions at once.
class StelvoConsole : public CCommonConsole {
public:
    StelvoConsole();
    ~StelvoConsole() override;

    bool Initialize() override;
    EResolution GetResolution() const override { return eResolution1024x768; }
    void HandleMouse(UINT message, int flags, const CPoint& point) override;

private:
    cSlot<CCommonConsole, void, const ActionInfo&> m_stelvoActionSlot;
};
