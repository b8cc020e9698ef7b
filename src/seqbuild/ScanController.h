#pragma once

#include <cstdint>
#include <vector>

// The transmit and receive sub-apertures of continuous-wave Doppler on one
// array, with the distance and steering of each to a common focal point.
class ScanController {
public:
    struct Aperture {
        int32_t kind = -1; // 1 transmit, 0 receive, -1 none
        int32_t centre = 0;
        int32_t halfAperture = 0;
        int32_t distance = 0; // micrometres, centre element to focal point
        int32_t angle = 0;    // millidegrees at the centre element
        int32_t txFreq = 0;   // Hz
    };

    ScanController() = default;
    virtual ~ScanController() = default;

    void reset();
    void setGeometry(int elementCount, int lineDensity, int pitch, int focalDistance, double angleMilliDeg);
    void addAperture(const Aperture& aperture) { m_apertures.push_back(aperture); }
    // Slides the apertures apart so that none overlaps the one placed before
    // it; true.
    bool arrangeApertures(bool leftToRight);
    void computeApertures();
    Aperture getAperture(int index) const;
    int apertureCount() const { return static_cast<int>(m_apertures.size()); }
    int lineOfElement(int element) const;
    double distanceAt(double element) const;
    double angleAt(double element) const;

    int32_t m_txCentre = 0;
    int32_t m_rxCentre = 0;

private:
    std::vector<Aperture> m_apertures;
    int32_t m_focalDistance = 0;
    double m_angle = 0;
    double m_angleMilliDeg = 0;
    int32_t m_elementCount = 0;
    int32_t m_pitch = 0;
    double m_arrayLength = 0;
    double m_centreElement = 0;
    double m_halfArrayLength = 0;
    int32_t m_lineDensity = 1;
};
