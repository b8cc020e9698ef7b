#include "widgets/tButtonStyle.h"

#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

#include <algorithm>
#include <cmath>

const std::array<std::wstring, 4> tButtonStyle::m_colStateStr = {L"enabled", L"disabled", L"clicked", L"pressed"};
std::map<std::wstring, int, tButtonStyle::TStringLess> tButtonStyle::m_colStateMap;
bool tButtonStyle::m_bStaticInit = tButtonStyle::StaticInit();

namespace {

// The border ratio a shape element without the attribute gives: 0.18 as
// the single-precision value it was kept in.
constexpr double kFileBorderRatio = static_cast<double>(0.18f);

constexpr int kBrushSolid = 0;
constexpr int kBrushLinear = 1;
constexpr int kBrushMultiStop = 2;
constexpr int kBrushPath = 3;

} // namespace

bool tButtonStyle::StaticInit()
{
    for (int i = 0; i < 4; ++i)
        m_colStateMap[m_colStateStr[static_cast<std::size_t>(i)]] = i;
    return true;
}

void tButtonStyle::Reset()
{
    id = -1;
    disabled = 0;
    name.clear();
    basename.clear();
    shadowText = 1;
    scaleText = 0;
    shape = 0;
    radius = 10.0;
    borderRatio = 0.18;
    font.Reset();
    iconLocation = 0;
    brushId = kBrushLinear;
    solid.Reset();
    linear.Reset();
    path.Reset();
    background = 0xc8020202u;
    states[0] = ColorState(0xc87b7bc0u, 0xc80000a6u, 0xc8b7b8e1u, 0xc8fdfdfdu, 1.0f, 1.0f);
    states[1] = ColorState(0xc8808080u, 0xc8808080u, 0xc8ccccccu, 0xc8404040u, 0.1f, 0.2f);
    states[2] = ColorState(0xc8c0c0c0u, 0xc8d5d5ffu, 0xc8c6cad2u, 0xc8020202u, 1.8f, 1.0f);
    states[3] = ColorState(0xc8a48080u, 0xc8404040u, 0xc8c0c0c0u, 0xc8020202u, 1.5f, 1.0f);
    states[4] = ColorState(0xc8a48080u, 0xc8404040u, 0xc8c0c0c0u, 0xc8020202u, 2.0f, 1.0f);
    multiStop.Reset(states.data());
}

void tButtonStyle::Assign(const tButtonStyle& other)
{
    if (this == &other)
        return;
    id = other.id;
    name = other.name;
    basename = other.basename;
    disabled = other.disabled;
    shadowText = other.shadowText;
    scaleText = other.scaleText;
    shape = other.shape;
    radius = other.radius;
    borderRatio = other.borderRatio;
    font = other.font;
    iconLocation = other.iconLocation;
    brushId = other.brushId;
    solid = other.solid;
    linear = other.linear;
    multiStop = other.multiStop;
    path = other.path;
    background = other.background;
    states = other.states;
}

bool tButtonStyle::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return false;
    id = node.getAttributeInt(L"id", -1);
    name = node.getAttribute(L"name", L"");
    basename = node.getAttribute(L"basename", L"");
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child) {
        const std::wstring element = child.getName();
        if (element == L"shape") {
            shape = child.getAttributeInt(L"shape", 0);
            radius = child.getAttributeDouble(L"radius", 10.0);
            borderRatio = child.getAttributeDouble(L"borderRatio", kFileBorderRatio);
        } else if (element == L"font") {
            font.Load(child);
            shadowText = child.getAttributeInt(L"shadowText", 1);
            scaleText = child.getAttributeInt(L"scaleText", 0);
        } else if (element == L"icon") {
            iconLocation = child.getAttributeInt(L"location", 0);
        } else if (element == L"color") {
            LoadColors(child);
        }
    }
    return true;
}

void tButtonStyle::LoadColors(const kvzXMLNode& node)
{
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child) {
        const std::wstring element = child.getName();
        if (auto state = m_colStateMap.find(element); state != m_colStateMap.end()) {
            states[static_cast<std::size_t>(state->second)].Load(child);
        } else if (element == L"background") {
            ColorState::LoadColor(child, background);
        } else if (element == L"brush") {
            brushId = child.getAttributeInt(L"id", kBrushLinear);
            switch (brushId) {
            case kBrushSolid: solid.Load(child); break;
            case kBrushLinear: linear.Load(child); break;
            case kBrushMultiStop: multiStop.Load(child); break;
            case kBrushPath: path.Load(child); break;
            default: break;
            }
        }
    }
}

bool tButtonStyle::SameFill(const tButtonStyle& other) const
{
    if (brushId != other.brushId)
        return false;
    switch (brushId) {
    case kBrushSolid: return solid == other.solid;
    case kBrushLinear: return linear == other.linear;
    case kBrushMultiStop: return multiStop == other.multiStop;
    case kBrushPath: return path == other.path;
    default: return true;
    }
}

void tButtonStyle::StoreFill(kvzXMLNode& brush) const
{
    brush.setAttributeInt(L"id", brushId);
    switch (brushId) {
    case kBrushSolid: solid.Store(brush); break;
    case kBrushLinear: linear.Store(brush); break;
    case kBrushMultiStop: multiStop.Store(brush); break;
    case kBrushPath: path.Store(brush); break;
    default: break;
    }
}

bool tButtonStyle::Store(kvzXMLNode& node, const tButtonStyle* base) const
{
    if (!node.isValid())
        return false;
    node.setAttributeInt(L"id", id);
    node.setAttribute(L"name", name.c_str());
    if (!basename.empty())
        node.setAttribute(L"basename", basename.c_str());
    if (!base || base->shape != shape || base->radius != radius || base->borderRatio != borderRatio) {
        kvzXMLNode element = node.createElement(L"shape", nullptr);
        element.setAttributeInt(L"shape", shape);
        element.setAttributeDouble(L"radius", radius, 2);
        element.setAttributeDouble(L"borderRatio", borderRatio, 2);
    }
    if (!base || base->font != font || base->shadowText != shadowText || base->scaleText != scaleText) {
        kvzXMLNode element = node.createElement(L"font", nullptr);
        font.Store(element);
        element.setAttributeInt(L"shadowText", shadowText);
        element.setAttributeInt(L"scaleText", scaleText);
    }
    if (!base || base->iconLocation != iconLocation) {
        kvzXMLNode element = node.createElement(L"icon", nullptr);
        element.setAttributeInt(L"location", iconLocation);
    }
    StoreColors(node, base);
    return true;
}

void tButtonStyle::StoreColors(kvzXMLNode& node, const tButtonStyle* base) const
{
    if (base && base->states == states && base->background == background && SameFill(*base))
        return;
    kvzXMLNode colors = node.createElement(L"color", nullptr);
    for (std::size_t s = 0; s < m_colStateStr.size(); ++s) {
        if (base && base->states[s] == states[s])
            continue;
        kvzXMLNode state = colors.createElement(m_colStateStr[s].c_str(), nullptr);
        states[s].Store(state);
    }
    if (!base || base->background != background) {
        kvzXMLNode element = colors.createElement(L"background", nullptr);
        ColorState::StoreColor(element, background);
    }
    if (!base || !SameFill(*base)) {
        kvzXMLNode brush = colors.createElement(L"brush", nullptr);
        StoreFill(brush);
    }
}

void tButtonStyle::SetAlpha(unsigned char alpha)
{
    const auto withAlpha = [alpha](ColorState::ARGB& color) {
        color = (color & 0x00FFFFFFu) | ColorState::ARGB(alpha) << 24;
    };
    for (std::size_t s = 0; s < 4; ++s) {
        withAlpha(states[s].border);
        withAlpha(states[s].facePrimary);
        withAlpha(states[s].faceSeconday);
        withAlpha(states[s].text);
    }
    for (RibbonItem& stop : multiStop.stops)
        for (std::size_t s = 0; s < 4; ++s)
            withAlpha(stop.colors[s]);
}

void tButtonStyle::GeneratePath(Gdiplus::GraphicsPath& outline, const Gdiplus::Rect& rect, int shape, float radius,
                                float w)
{
    const float W = static_cast<float>(rect.Width);
    const float H = static_cast<float>(rect.Height);
    const float smaller = std::min(W, H);
    const float r = radius < smaller ? radius : smaller;
    outline.Reset();
    const auto polygon = [&outline](std::initializer_list<Gdiplus::PointF> points) {
        const Gdiplus::PointF* previous = nullptr;
        for (const Gdiplus::PointF& point : points) {
            if (previous)
                outline.AddLine(previous->X, previous->Y, point.X, point.Y);
            previous = &point;
        }
        outline.CloseFigure();
    };
    switch (shape) {
    case 1: polygon({{w, H / 2}, {W - w, w}, {W - w, H - w}}); return;
    case 2: polygon({{w, w}, {W - w, H / 2}, {w, H - w}}); return;
    case 3: polygon({{w, H - w}, {W / 2, w}, {W - w, H - w}}); return;
    case 4: polygon({{w, w}, {W - w, w}, {W / 2, H - w}}); return;
    case 5: {
        const float d = 2 * r;
        const float m = static_cast<float>(std::atan2(W / 2 - r - w, H / 3 - r - w) * 180.0 / M_PI);
        outline.AddArc(w, 2 * H / 3 + w - r, d, d, 180 - m, m);
        outline.AddArc(w, H / 3 + w - r, d, d, 180, m);
        outline.AddArc(W / 2 + w - r, w, d, d, 180 + m, 180 - 2 * m);
        outline.AddArc(W - d - w, H / 3 + w - r, d, d, 360 - m, m);
        outline.AddArc(W - d - w, 2 * H / 3 + w - r, d, d, 0, m);
        outline.AddArc(W / 2 + w - r, H - d - w, d, d, m, 180 - 2 * m);
        outline.CloseFigure();
        return;
    }
    case 6: {
        const float D = smaller - 2 * w;
        outline.AddEllipse((W - D) / 2, (H - D) / 2, D, D);
        return;
    }
    case 7:
        if (utilsOrvena::IsLayoutLeft())
            polygon({{H / 2 + w, w}, {W - w, w}, {W - w, H - w}, {H / 2 + w, H - w}, {w, H / 2}});
        else
            polygon({{W - w - H / 2, w}, {w, w}, {w, H - w}, {W - w - H / 2, H - w}, {W - w, H / 2}});
        return;
    default:
        if (r > w) {
            const float d = r - w;
            outline.AddArc(w, w, d, d, 180, 90);
            outline.AddArc(W - r, w, d, d, 270, 90);
            outline.AddArc(W - r, H - r, d, d, 0, 90);
            outline.AddArc(w, H - r, d, d, 90, 90);
            outline.CloseFigure();
        } else {
            outline.AddRectangle(w, w, W - 2 * w, H - 2 * w);
        }
        return;
    }
}

void tButtonStyle::DrawFace(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rect, int state) const
{
    const auto index = static_cast<std::size_t>(std::clamp(state, 0, 4));
    const ColorState& colours = states[index];
    const float W = static_cast<float>(rect.Width);
    const float H = static_cast<float>(rect.Height);
    const float b = std::min(W, H) * static_cast<float>(borderRatio);
    const auto corner = static_cast<float>(radius);
    if (b > 0.01f) {
        Gdiplus::GraphicsPath band;
        GeneratePath(band, rect, shape, corner, 0);
        if (brushId == kBrushSolid) {
            Gdiplus::LinearGradientBrush brush(rect, Gdiplus::Color(colours.border), Gdiplus::Color(background),
                                               Gdiplus::LinearGradientModeBackwardDiagonal);
            brush.SetWrapMode(Gdiplus::WrapModeTile);
            graphics.FillPath(&brush, &band);
        } else {
            Gdiplus::PathGradientBrush brush(&band);
            brush.SetCenterColor(Gdiplus::Color(colours.border));
            const Gdiplus::Color surround(background);
            int count = 1;
            brush.SetSurroundColors(&surround, &count);
            brush.SetFocusScales(1 - 2 * b / W, 1 - 2 * b / H);
            brush.SetBlendTriangularShape(1, 1);
            brush.SetGammaCorrection(true);
            graphics.FillPath(&brush, &band);
        }
    }
    Gdiplus::GraphicsPath face;
    GeneratePath(face, rect, shape, corner, b);
    switch (brushId) {
    case kBrushSolid: solid.Paint(graphics, face, colours.facePrimary); break;
    case kBrushLinear: linear.Paint(graphics, rect, face, colours.facePrimary, colours.faceSeconday); break;
    case kBrushMultiStop: multiStop.Paint(graphics, rect, face, states.data(), static_cast<int>(index)); break;
    case kBrushPath: path.Paint(graphics, face, colours.facePrimary, colours.faceSeconday); break;
    default: break;
    }
}
