#include "utility/ProbeDetails.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>

double ProbeDetails::transmitOffset() const
{
    return m_transmitOffset;
}

ProbeDetails& ProbeDetails::transmitOffset(double value)
{
    // Out-of-range values saturate instead of overflowing the integer.
    const double whole = std::isnan(value) ? 0.0 : std::trunc(value);
    m_transmitOffset = static_cast<std::int32_t>(std::clamp(whole, double(INT32_MIN), double(INT32_MAX)));
    return *this;
}

QString ProbeDetails::iconPath() const
{
    return m_iconPath;
}

ProbeDetails& ProbeDetails::iconPath(const QString& path)
{
    m_iconPath = path;
    m_icon = QImage(path);
    return *this;
}

bool ProbeDetails::isConvexArray() const
{
    return m_radius > 0;
}

bool ProbeDetails::isConcaveArray() const
{
    return m_radius < 0;
}

bool ProbeDetails::isLinearArray() const
{
    return m_radius == 0 && m_transmitOffset == 0;
}

bool ProbeDetails::isPhasedArray() const
{
    return m_radius == 0 && m_transmitOffset != 0;
}

bool ProbeDetails::hasBiopsy() const
{
    return m_biopsyDepth != 0 && m_biopsyAngle != 0 && m_biopsyDistance != 0;
}

bool ProbeDetails::hasEpidural() const
{
    return m_epiduralDepthOffset != 0 && m_epiduralWidth != 0;
}

bool ProbeDetails::hasMotor() const
{
    return m_motorSteps != 0;
}

bool ProbeDetails::hasMotorSensor() const
{
    return m_motorSteps != 0 && m_motorHomeMethod == 1;
}

bool ProbeDetails::isHighFrequency() const
{
    static const QStringList models{QStringLiteral("PRB-D28"), QStringLiteral("PRB-E19"), QStringLiteral("PRB-F53")};
    return models.contains(m_name, Qt::CaseSensitive);
}
