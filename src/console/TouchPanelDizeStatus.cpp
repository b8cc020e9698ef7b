#include "console/TouchPanelDizeStatus.h"

#include "console/ConsoleFactory.h"

namespace {

constexpr int kDizeStatusPanelType = 35;
const TouchPanelRegistration g_dizeStatusRegistration(kDizeStatusPanelType, &MakeTouchPage<CTouchPanelDizeStatus>);

} // namespace

void CTouchPanelDizeStatus::GetVariables()
{
    const auto read = [this](const char* id) { return GetIntVariable(id, 0, 0, nullptr, nullptr); };
    m_motorPos = read("Dize-CurrentMotorPos");
    m_intendedPos = read("Dize-IntendedPos");
    m_acqStart = read("Dize-Acq Start");
    m_acqEnd = read("Dize-Acq End");
    Invalidate();
}

void CTouchPanelDizeStatus::Draw(CDC*) {}

// Touches are taken and go no further.
void CTouchPanelDizeStatus::OnLButtonDown(UINT, CPoint) {}

void CTouchPanelDizeStatus::OnLButtonUp(UINT, CPoint) {}
