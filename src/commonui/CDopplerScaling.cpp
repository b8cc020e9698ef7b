/*
 * Holds the shared Doppler display settings and derives pixel positions, velocity and angle per
 * pixel from them. The settings start mostly at 0, so the setters have to run before the results
 * mean anything.
 */
#include "commonui/CDopplerScaling.h"

#include <cmath>
#include <numbers>

int32_t CDopplerScaling::m_pw_prp = 0;
int32_t CDopplerScaling::m_pw_freq = 0;
int32_t CDopplerScaling::m_pw_nfft = 0;
int32_t CDopplerScaling::m_pw_vesselangle = 0;
int32_t CDopplerScaling::m_pw_displayheight = 0;
int32_t CDopplerScaling::m_pw_lrp = 0;
double CDopplerScaling::m_pw_baselinestartpos = 0.0;
int32_t CDopplerScaling::m_vsound = 1540;
double CDopplerScaling::m_scalefactor = 1.0;

double CDopplerScaling::GetPixelBaseline(int bin)
{
    if (m_pw_nfft == 0)
        return 0.0;
    // Converted to double before multiplying, which keeps the fraction: height 200, 256 bins and
    // bin 128 give the start position plus 100.
    return m_pw_baselinestartpos + static_cast<double>(m_pw_displayheight) * bin / m_pw_nfft;
}

double CDopplerScaling::GetVelPerPixel(int speedOfSound, double period, double frequency, double displayHeight,
                                       double vesselAngle, double scaleFactor)
{
    if (period == 0 || frequency == 0 || displayHeight == 0 || scaleFactor == 0)
        return 0.0;
    // The Doppler equation's full-scale velocity c * PRF / (2 f cos a),
    // spread over the display height; the period is in microseconds.
    const double prf = 1e6 / period;
    // Period 200 gives a PRF of 5000; with c = 1540, f = 2,500,000, height 200, angle 0 and factor
    // 1 the result is 0.0077. An angle of 60000 doubles it.
    return prf * speedOfSound / (2 * frequency) / displayHeight / std::cos(vesselAngle / 1000 * std::numbers::pi / 180)
           / scaleFactor;
}

double CDopplerScaling::GetVelPerPixel()
{
    return GetVelPerPixel(m_vsound, m_pw_prp, m_pw_freq, m_pw_displayheight, m_pw_vesselangle, m_scalefactor);
}

double CDopplerScaling::GetVecAnglePerPixel()
{
    return 360.0 / m_pw_displayheight;
}
