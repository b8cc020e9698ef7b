/*
 * Lets the number zone act first, then either writes the standard speed back or shows a warning
 * balloon when the selected value differs from it.
 */
#include "Zones/CZoneSpeedOfSound.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"

CZoneSpeedOfSound::CZoneSpeedOfSound(const ZoneInfo& info) : CZoneNumber(info)
{
}

void CZoneSpeedOfSound::DoAction(int code, long value)
{
    CZoneNumber::DoAction(code, value);
    if (m_displayName != L"SoS")
        return;
    constexpr int soundVelocityReset = 2;
    if (code == soundVelocityReset) {
        // Returns straight after the request, so a reset never raises the warning below.
        UpdateVariable(GetValueVariableName(), kStandardSpeed, nullptr);
        return;
    }
    if (GetSelectedValue() == kStandardSpeed)
        return;
    // The translated text is shown as it stands, never read as a format.
    BalloonMessageService("src/Zones/ZoneSpeedOfSound", "CZoneSpeedOfSound::DoAction", __LINE__, true,
                          BalloonMessageService::eWarning)(L"%s", GetStr("balloon.speedOfSound.warning").str().c_str());
}
