#include "commonui/CStatusProbeSensor.h"

#include "commonui/CCommonuiApp.h"
#include "commonui/LocalizedText.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <cwchar>
#include <string>

namespace {

const char* const kSource = "src/commonui/StatusProbeSensor";
constexpr wchar_t kDegree = 176;
constexpr float kTemperatureWidth = 54;
constexpr float kGaugeWidth = 48;
const Gdiplus::Color kLightText(255, 231, 235, 246);

double profileTemperature(const wchar_t* key, const wchar_t* defaultText)
{
    const CString text = CCommonuiApp::instance().GetProfileString(L"Settings", key, defaultText);
    // The leading number of the text; none gives 0.
    return std::wcstod(text, nullptr);
}

void debugLog(int line, const wchar_t* text)
{
    kvzLogger::kvzLogHelper(kSource, "CStatusProbeSensor::drawIcon", line, kvzLogger::LOG_DEBUG, 0)(L"%s", text);
}

void drawCentred(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::RectF& layout,
                 const Gdiplus::Color& color)
{
    const Gdiplus::Font font(L"Arial", 11, Gdiplus::FontStyleBold);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::SolidBrush brush(color);
    graphics.DrawString(text.c_str(), -1, &font, layout, &format, &brush);
}

std::uint8_t low8(double value)
{
    return static_cast<std::uint8_t>(static_cast<int>(value) & 0xFF);
}

} // namespace

CStatusProbeSensor::CStatusProbeSensor()
    : m_highWarnStart(profileTemperature(L"TeeTempHighWarnStart", L"37.0")),
      m_lowWarnStart(profileTemperature(L"TeeTempLowWarnStart", L"20.0"))
{
    m_highLimit = getTemperatureHighThreshold();
    m_lowLimit = getTemperatureLowThreshold();
}

std::unique_ptr<IStatusItem> CStatusProbeSensor::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusProbeSensor());
}

double CStatusProbeSensor::getTemperatureHighThreshold()
{
    return profileTemperature(L"TeeTempHighThresh", L"41.0");
}

double CStatusProbeSensor::getTemperatureLowThreshold()
{
    return profileTemperature(L"TeeTempLowThresh", L"15.0");
}

void CStatusProbeSensor::setState(const SensorData& data)
{
    auto me = live();
    if (!me)
        return;
    {
        std::lock_guard<std::mutex> guard(me->m_lock);
        if (me->m_data == data)
            return;
        me->m_data = data;
    }
    IssueStatusUpdate();
}

CStatusProbeSensor::SensorData CStatusProbeSensor::getState()
{
    auto me = live();
    return me ? me->reading() : SensorData();
}

CStatusProbeSensor::SensorData CStatusProbeSensor::reading() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_data;
}

bool CStatusProbeSensor::isVisible() const
{
    return reading().isSensorSupported;
}

int CStatusProbeSensor::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    const SensorData data = reading();
    kvzLogger::kvzLogHelper(kSource, "CStatusProbeSensor::drawIcon", __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"isSensorSupported %d errorStatus %d muxVersion %d\n", int(data.isSensorSupported), int(data.errorStatus),
        int(data.muxVersion));
    if (!data.valid())
        return 0;

    const double t = data.temperature;
    const float top = static_cast<float>(rect.top);
    const float height = static_cast<float>(rect.bottom - rect.top);
    int width = 0;

    // Temperature, light up to the warning starts, red towards the high
    // limit and cyan below the low warning start.
    double e = (t - m_highWarnStart) / (m_highLimit - m_highWarnStart);
    if (!(e < 1))
        e = 1;
    else if (!(e > 0))
        e = 0;
    const double c = (m_lowWarnStart - t) / m_lowWarnStart;
    const Gdiplus::Color color = m_lowWarnStart > t
                                     ? Gdiplus::Color(255, low8((1 - c) * 200), 250, 246)
                                     : Gdiplus::Color(255, 231, low8((1 - e) * 235), low8((1 - e) * 246));
    wchar_t text[64];
    std::swprintf(text, 64, L"%0.1f%lcC", t, static_cast<wint_t>(kDegree));
    drawCentred(graphics, text, {rect.right - kTemperatureWidth, top, kTemperatureWidth, height}, color);
    width = static_cast<int>(kTemperatureWidth);
    debugLog(__LINE__, L"sensorData valid()\n");

    CString message;
    if (t > m_highLimit) {
        message = GetStr("status.probesensor.maxtemp");
        debugLog(__LINE__, L"probe max temp reached\n");
    } else if (data.errorStatus || t < m_lowLimit) {
        message = GetStr("status.probesensor.mintemp");
        debugLog(__LINE__, L"hardware error status\n");
    }
    if (!message.IsEmpty()) {
        const Gdiplus::RectF layout{0, top, static_cast<float>(rect.right - width), height};
        drawCentred(graphics, message.str(), layout, Gdiplus::Color(100, 255, 0, 0));
        drawCentred(graphics, message.str(), layout, Gdiplus::Color(255, 255, 0, 0));
        width = rect.right;
    }

    if (width < rect.right) {
        const float x = rect.right - width - kGaugeWidth;
        width += static_cast<int>(kGaugeWidth);
        std::swprintf(text, 64, L"%d%lc", sysutil::round(data.phase), static_cast<wint_t>(kDegree));
        drawCentred(graphics, text, {x, top, kGaugeWidth, height}, kLightText);
        const float r = (height - 13.8f) * 0.5f;
        const float phase = static_cast<float>(data.phase);
        const Gdiplus::SolidBrush wedge(Gdiplus::Color(100, 200, 200, 200));
        graphics.FillPie(&wedge, x, top - r, kGaugeWidth, 55.2f, 180 - phase, phase);
        const Gdiplus::Pen outline(Gdiplus::Color(255, 180, 180, 150), 2);
        graphics.DrawPie(&outline, x, top - r, kGaugeWidth, 55.2f, 0, 180);
    }
    return width;
}
