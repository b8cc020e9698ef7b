#include "console/TouchPanelDize.h"

#include "Presets/CModeVariableCollection.h"
#include "actions/IActionHandler.h"
#include "commonui/ImageFile.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusMatrix.h"

#include <cstdint>

namespace {

constexpr int kDizePanelType = 34;
const TouchPanelRegistration g_dizeRegistration(kDizePanelType, &MakeTouchPage<CTouchPanelDize>);

constexpr int kDizeStrategyActions = 8;
constexpr int kDizeGoPositionAction = 17;

// The marked dials, in the order of their codes.
constexpr int kDizeCodes[] = {1, 2, 3, 6, 9};
constexpr const wchar_t* kDizeMarkedDials[] = {L"misc/dize_dial-1.png", L"misc/dize_dial-2.png",
                                               L"misc/dize_dial-3.png", L"misc/dize_dial-6.png",
                                               L"misc/dize_dial-9.png"};

// A tap region of the dial; bounds compared unsigned, so that a negative
// point lies in none.
struct DizeTapRegion {
    std::uint32_t left, right, top, bottom;
    CTouchPanelDize::Target target;
};
// Tested in order, the first match wins.
constexpr DizeTapRegion kDizeRegions[] = {
    {90, 140, 0, 30, {1, 0}},      {140, 190, 0, 35, {2, 360}},  {230, 290, 120, 160, {3, 270}},
    {120, 180, 240, 300, {6, 180}}, {0, 40, 110, 170, {9, 90}},
};

constexpr COLORREF kDizeTextColour = 0xFFFFFF;

} // namespace

CTouchPanelDize::CTouchPanelDize()
    : m_wandImage(LoadImageFromIconStore(L"misc/dize_wand_large.png")),
      m_dialImage(LoadImageFromIconStore(L"misc/dize_dial.png"))
{
    for (std::size_t i = 0; i < m_dialImages.size(); ++i)
        m_dialImages[i] = LoadImageFromIconStore(kDizeMarkedDials[i]);
}

CTouchPanelDize::~CTouchPanelDize() = default;

bool CTouchPanelDize::TargetAt(int x, int y, Target& target)
{
    const auto ux = static_cast<std::uint32_t>(x);
    const auto uy = static_cast<std::uint32_t>(y);
    for (const DizeTapRegion& region : kDizeRegions) {
        if (ux >= region.left && ux <= region.right && uy >= region.top && uy <= region.bottom) {
            target = region.target;
            return true;
        }
    }
    return false;
}

float CTouchPanelDize::WandAngle(int motorPosition)
{
    return 360.0f - static_cast<float>(motorPosition) * 360.0f / static_cast<float>(kStepsPerTurn);
}

void CTouchPanelDize::GetVariables()
{
    m_intendedPos = GetIntVariable("Dize-IntendedPos", 0, 0, nullptr, nullptr);
    Invalidate();
}

const Gdiplus::Bitmap* CTouchPanelDize::dialFor(int code) const
{
    for (std::size_t i = 0; i < m_dialImages.size(); ++i)
        if (kDizeCodes[i] == code)
            return m_dialImages[i].get();
    return m_dialImage.get();
}

void CTouchPanelDize::Draw(CDC* dc)
{
    if (!dc)
        return;
    {
        Gdiplus::Graphics graphics(dc);
        const Gdiplus::Bitmap* dial = dialFor(m_intendedPos);
        const int width = dial ? static_cast<int>(dial->GetWidth()) : 0;
        const int height = dial ? static_cast<int>(dial->GetHeight()) : 0;
        if (dial)
            graphics.DrawImage(dial, 0, 0);
        const int position = GetIntVariable("Dize-CurrentMotorPos", 0, 0, nullptr, nullptr);
        Gdiplus::Matrix turn;
        turn.Translate(-width / 2.0f, -height / 2.0f, Gdiplus::MatrixOrderAppend);
        turn.Rotate(WandAngle(position), Gdiplus::MatrixOrderAppend);
        turn.Translate(width / 2.0f, height / 2.0f, Gdiplus::MatrixOrderAppend);
        graphics.SetTransform(&turn);
        if (m_wandImage)
            graphics.DrawImage(m_wandImage.get(), Gdiplus::Rect(0, 0, width, height), 0, 0,
                               static_cast<int>(m_wandImage->GetWidth()), static_cast<int>(m_wandImage->GetHeight()),
                               Gdiplus::UnitPixel);
    }
    CRect client;
    GetClientRect(&client);
    CFont font;
    font.CreatePointFont(100, L"Arial");
    CFont* previous = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kDizeTextColour);
    dc->DrawText(L"AP View", client, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    dc->SelectObject(previous);
    const CModeVariableCollection* modes = m_params ? m_params->modeVariables : nullptr;
    const bool homed = modes && modes->GetIntVariable("dize-motor homed", 0) != 0;
    dc->DrawText(homed ? L"Motor has been Homed" : L"Motor Needs Homing", client,
                 DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
}

// A press is taken and does nothing: the tap acts when the finger lifts.
void CTouchPanelDize::OnLButtonDown(UINT, CPoint) {}

void CTouchPanelDize::OnLButtonUp(UINT, CPoint point)
{
    Target target{};
    if (!TargetAt(point.x, point.y, target))
        return;
    IActionHandler::HandleAction(ActionType(kDizeStrategyActions), kDizeGoPositionAction, target.degrees, 0);
    if (m_params && m_params->modeVariables)
        m_params->modeVariables->SetVariable("dize-intendedPos", target.code, nullptr, CVariableCollection::UPDATE_SEND);
}
