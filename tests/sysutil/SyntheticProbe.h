#pragma once

#include "sysutil/KvzProbe.h"

// A probe description made in the test instead of read from probes.xml:
// the geometry the image code reads, steering up to 45 degrees.
inline KvzProbe probeOf(int type, int elements, int pitch, int radius, double transmitOffset = 0.0)
{
    KvzProbe probe;
    probe.m_type = type;
    probe.m_numberOfElements = elements;
    probe.m_pitch = pitch;
    probe.m_radius = radius;
    probe.m_transmitOffset = transmitOffset;
    probe.m_maxSteerAngle = 45000;
    return probe;
}
