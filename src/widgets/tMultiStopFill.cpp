#include "widgets/tMultiStopFill.h"

#include "widgets/ColorState.h"

#include "commonui/StringParse.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/ColorHls.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

#include <cwchar>
#include <optional>

const std::array<std::wstring, 4> tMultiStopFill::m_stateNames = {L"enabled", L"disabled", L"clicked", L"pressed"};

namespace {

constexpr float kResetPositions[] = {0.0f, 0.3f, 0.35f, 1.0f};

std::vector<std::wstring> commaWords(const std::wstring& text)
{
    CStringArray words;
    StringParse::GetAllWords(CString(text), words, L',');
    std::vector<std::wstring> result;
    for (int i = 0; i < words.GetSize(); ++i)
        result.push_back(words[i].str());
    return result;
}

// "alpha red green blue", split at single blanks; nothing unless all four
// numbers are there.
std::optional<std::uint32_t> stopColor(const std::wstring& word)
{
    CStringArray parts;
    StringParse::GetAllWords(CString(word), parts, L' ');
    if (parts.GetSize() < 4)
        return std::nullopt;
    std::uint32_t color = 0;
    for (int i = 0; i < 4; ++i) {
        if (parts[i].GetLength() == 0)
            return std::nullopt;
        const long value = std::wcstol(parts[i], nullptr, 10);
        color = color << 8 | (static_cast<std::uint32_t>(value) & 0xFFu);
    }
    return color;
}

std::uint32_t scaledLuminance(std::uint32_t argb, float factor)
{
    const COLORREF rgb = RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    WORD hue = 0;
    WORD luminance = 0;
    WORD saturation = 0;
    colorhls::ColorRGBToHLS(rgb, &hue, &luminance, &saturation);
    // Scaled beyond the scale's top, the luminance stays at white.
    const float scaled = std::min(static_cast<float>(colorhls::kHlsMax), luminance * factor);
    const COLORREF out = colorhls::ColorHLSToRGB(hue, static_cast<WORD>(std::max(0.0f, scaled)), saturation);
    return (argb & 0xFF000000u) | std::uint32_t(GetRValue(out)) << 16 | std::uint32_t(GetGValue(out)) << 8 |
           std::uint32_t(GetBValue(out));
}

std::wstring formatted(const wchar_t* format, double value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, format, value);
    return buffer;
}

} // namespace

bool tMultiStopFill::operator==(const tMultiStopFill& other) const
{
    return angle == other.angle && stops == other.stops;
}

void tMultiStopFill::Reset(const ColorState* states)
{
    angle = 90;
    stops.clear();
    for (const float position : kResetPositions) {
        RibbonItem stop;
        stop.position = position;
        for (int s = 0; s < 4; ++s)
            stop.colors[s] = position == 0.35f ? states[s].facePrimary : states[s].faceSeconday;
        stops.push_back(stop);
    }
}

void tMultiStopFill::Load(const kvzXMLNode& node)
{
    angle = static_cast<float>(node.getAttributeInt(L"rotate", 90));
    stops.clear();
    // Whole attributes: the writer puts no limit on their length.
    const std::vector<std::wstring> positions = commaWords(node.getAttribute(L"position", L""));
    std::array<std::vector<std::wstring>, 4> colours;
    for (int s = 0; s < 4; ++s)
        colours[s] = commaWords(node.getAttribute(m_stateNames[s].c_str(), L""));
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (positions[k].empty())
            continue;
        const double position = std::wcstod(positions[k].c_str(), nullptr);
        if (position < 0)
            continue;
        RibbonItem stop;
        stop.position = static_cast<float>(position);
        bool whole = true;
        for (int s = 0; s < 4 && whole; ++s) {
            const auto colour = k < colours[s].size() ? stopColor(colours[s][k]) : std::nullopt;
            whole = colour.has_value();
            stop.colors[s] = colour.value_or(0);
        }
        if (whole)
            stops.push_back(stop);
    }
}

void tMultiStopFill::Store(kvzXMLNode& node) const
{
    node.setAttributeInt(L"rotate", static_cast<int>(angle));
    if (stops.empty())
        return;
    std::wstring positions;
    for (const RibbonItem& stop : stops)
        positions += (positions.empty() ? L"" : L",") + formatted(L"%.2f", stop.position);
    node.setAttribute(L"position", positions.c_str());
    for (int s = 0; s < 4; ++s) {
        std::wstring list;
        for (const RibbonItem& stop : stops) {
            const std::uint32_t c = stop.colors[s];
            wchar_t buffer[64];
            std::swprintf(buffer, 64, L"%d %d %d %d", int(c >> 24 & 0xFF), int(c >> 16 & 0xFF), int(c >> 8 & 0xFF),
                          int(c & 0xFF));
            list += (list.empty() ? L"" : L",") + std::wstring(buffer);
        }
        node.setAttribute(m_stateNames[s].c_str(), list.c_str());
    }
}

void tMultiStopFill::Paint(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rect, const Gdiplus::GraphicsPath& path,
                           const ColorState* states, int state) const
{
    std::vector<Gdiplus::Color> colors;
    std::vector<float> positions;
    if (stops.empty()) {
        const ColorState& colours = states[state];
        for (const float position : kResetPositions) {
            const std::uint32_t face = position == 0.35f ? colours.facePrimary : colours.faceSeconday;
            colors.emplace_back(scaledLuminance(face, colours.luminance));
            positions.push_back(position);
        }
    } else {
        for (const RibbonItem& stop : stops) {
            colors.emplace_back(stop.colors[static_cast<std::size_t>(state)]);
            positions.push_back(stop.position);
        }
    }
    Gdiplus::LinearGradientBrush brush(rect, colors.front(), colors.back(), angle, true);
    brush.SetWrapMode(Gdiplus::WrapModeTile);
    brush.SetInterpolationColors(colors.data(), positions.data(), static_cast<int>(colors.size()));
    graphics.FillPath(&brush, &path);
}
