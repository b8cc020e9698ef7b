#include "lumbo-image/phantom/ProbeGeometry.h"

#include <algorithm>

namespace lumbo_image {

ProbeGeometry ProbeGeometry::current()
{
    ProbeGeometry geometry;
    LumboProbeInfo probe{};
    if (lumboGetProbeInfo(&probe) && probe.elements > 0 && probe.pitch > 0) {
        geometry.m_elements = probe.elements;
        geometry.m_pitch = probe.pitch;
        geometry.m_radius = probe.radius > 0 ? probe.radius : 0;
    }
    return geometry;
}

ProbeGeometry::ProbeGeometry(int elements, double pitch, double radius)
    : m_elements(elements), m_pitch(pitch), m_radius(radius > 0 ? radius : 0)
{
}

BeamPlace ProbeGeometry::place(double x, double z) const
{
    BeamPlace at;
    if (!convex()) {
        at.line = middle() + x / m_pitch;
        at.along = z;
        return at;
    }
    // From the centre of the curve, which lies a radius above the face.
    const double dz = z + m_radius;
    const double reach = std::hypot(x, dz);
    at.line = middle() + std::atan2(x, dz) * m_radius / m_pitch;
    at.along = reach - m_radius;
    if (reach > 0) {
        at.dirX = x / reach;
        at.dirZ = dz / reach;
    }
    return at;
}

BeamPlace ProbeGeometry::place(double x, double z, double steer) const
{
    if (steer == 0)
        return place(x, z);
    BeamPlace at;
    at.dirX = std::sin(steer);
    at.dirZ = std::cos(steer);
    if (!convex()) {
        at.line = middle() + (x - z * std::tan(steer)) / m_pitch;
        at.along = z / at.dirZ;
        return at;
    }
    // From the centre of the curve: the element at angle φ sends its line
    // at φ + steer, and the point at angle α and distance ρ from the centre
    // lies on it where sin(α − φ − steer) = −R sin(steer) / ρ.
    const double dz = z + m_radius;
    const double reach = std::hypot(x, dz);
    const double sine = std::clamp(m_radius * std::sin(steer) / std::max(reach, 1e-9), -1.0, 1.0);
    const double element = std::atan2(x, dz) - steer + std::asin(sine);
    at.line = middle() + element * m_radius / m_pitch;
    at.dirX = std::sin(element + steer);
    at.dirZ = std::cos(element + steer);
    at.along = (x - m_radius * std::sin(element)) * at.dirX + (dz - m_radius * std::cos(element)) * at.dirZ;
    return at;
}

void ProbeGeometry::position(double line, double along, double& x, double& z) const
{
    if (!convex()) {
        x = (line - middle()) * m_pitch;
        z = along;
        return;
    }
    const double angle = (line - middle()) * m_pitch / m_radius;
    x = (m_radius + along) * std::sin(angle);
    z = (m_radius + along) * std::cos(angle) - m_radius;
}

} // namespace lumbo_image
