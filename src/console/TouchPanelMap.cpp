#include "console/TouchPanelMap.h"

#include "console/ConsoleFactory.h"
#include "imgchain/GammaMap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMapPanelType = 32;
const TouchPanelRegistration g_mapRegistration(kMapPanelType, &MakeTouchPage<CTouchPanelMap>);

constexpr COLORREF kMapFrameColour = 0xC8D0D4;

} // namespace

int CTouchPanelMap::BoxSide(int width)
{
    const int side = sysutil::round(width * 86 / 100.0);
    // Near 256 every pixel column stands for one grey level.
    return side >= 245 && side <= 269 ? 256 : side;
}

void CTouchPanelMap::GetVariables()
{
    const auto read = [this](const char* id, int fallback) { return GetIntVariable(id, fallback, fallback, nullptr, nullptr); };
    GammaMap::Init(read("Gamma", GammaMap::DefaultGamma), read("Brightness", GammaMap::DefaultBrightness),
                   read("Contrast", GammaMap::DefaultContrast), read("Map Center", GammaMap::DefaultCenter), false,
                   m_greyMap.data());
    Invalidate();
}

double CTouchPanelMap::levelAt(double position) const
{
    const int below = static_cast<int>(std::floor(position));
    if (below >= 255)
        return m_greyMap[255];
    const double share = position - below;
    return m_greyMap[below] * (1.0 - share) + m_greyMap[below + 1] * share;
}

void CTouchPanelMap::Draw(CDC* dc)
{
    if (!dc)
        return;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int margin = sysutil::round(width * 3 / 100.0);
    const int side = BoxSide(width);
    if (side < 2)
        return;
    const int left = client.left + (width - side) / 2;
    const int top = client.top + (client.Height() - side) / 2;
    CRect frame(left, top, left + side, top + side);
    frame.InflateRect(margin, margin);
    dc->Draw3dRect(frame, kMapFrameColour, kMapFrameColour);

    const int bottom = top + side;
    std::vector<Gdiplus::PointF> points(static_cast<std::size_t>(side));
    for (int i = 0; i < side; ++i) {
        const double level = levelAt(i * 255.0 / (side - 1));
        points[static_cast<std::size_t>(i)] =
            Gdiplus::PointF(static_cast<float>(left + i), static_cast<float>(bottom - (side - 1) * level / 255.0));
    }
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    const Gdiplus::Pen pen(Gdiplus::Color(0xFF, 0xB2, 0xB4, 0xBF), 1.0f);
    graphics.DrawLines(&pen, points.data(), side);
}
