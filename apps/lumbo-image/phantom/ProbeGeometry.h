// Where a position of the phantom lies for the probe the SDK images with,
// from the probe's own geometry (its elements, pitch and radius): the line
// through it, counted in elements as the SDK counts lines, and how far along
// that line it lies from the probe's face. A linear probe's lines go
// straight down from its elements; a convex probe's fan out from the centre
// of its curve. Lengths in micrometres; x across the array (negative to the
// left of its centre), z down from the middle of its face.
#pragma once

#include "lumbo/lumbo.h"

#include <cmath>

namespace lumbo_image {

struct BeamPlace {
    double line = 0;  // in elements, fractional
    double along = 0; // µm from the face along the line
    // The line's direction away from the face, a unit vector.
    double dirX = 0;
    double dirZ = 1;
};

class ProbeGeometry {
public:
    // The selected probe's geometry; not valid without one.
    static ProbeGeometry current();
    ProbeGeometry() = default;
    ProbeGeometry(int elements, double pitch, double radius);

    bool valid() const { return m_elements > 0 && m_pitch > 0; }
    bool convex() const { return m_radius > 0; }
    int elements() const { return m_elements; }
    double pitch() const { return m_pitch; }

    BeamPlace place(double x, double z) const;
    // The same through a line steered `steer` radians off its element's
    // normal, as a compound frame fires it: the element it leaves from.
    BeamPlace place(double x, double z, double steer) const;
    // The phantom position `along` µm down the line.
    void position(double line, double along, double& x, double& z) const;
    // Micrometres across the field between neighbouring lines, `along` µm
    // from the face.
    double lineSpacing(double along) const { return convex() ? m_pitch * (m_radius + along) / m_radius : m_pitch; }

private:
    // The centre line lies between the two middle elements.
    double middle() const { return (m_elements - 1) / 2.0; }

    int m_elements = 0;
    double m_pitch = 0;
    double m_radius = 0;
};

} // namespace lumbo_image
