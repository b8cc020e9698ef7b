#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class KvzProbe;

// The per-element delays that focus and steer one beam over an aperture of
// 2h elements, in ticks of the oversampled clock (40 MHz times the
// oversampling ratio), shifted so that none is negative. Distances in
// micrometres, angles in thousandths of a degree, speed in metres per second.
class TimeDelays {
public:
    explicit TimeDelays(const KvzProbe* probe);
    virtual ~TimeDelays() = default;

    static int apertureSize(int halfAperture) { return 2 * halfAperture; }

    // frac is the beam centre's offset within the aperture, whose centre then
    // lies at element h - 1 + frac. A non-empty custom vector is taken as it
    // stands; flatten > 0 gives zeros. False, with the previous result kept,
    // without a probe or with h = 0.
    bool compute(double frac, int focusDistance, int angle, int halfAperture, int speedOfSound,
                 int oversampling, const std::vector<int32_t>* custom = nullptr, int flatten = 0);

    const std::vector<int32_t>& delays() const { return m_delays; }
    // In 40 MHz clock periods; the minimum is the whole shift applied to the
    // delays, a multiple of 512 oversampled ticks.
    int32_t minDelay() const { return m_minDelay; }
    int32_t maxDelay() const { return m_maxDelay; }

    // The process-wide delay read-back stream: while set, every compute
    // appends its parameters and delays to it. The owner opens and closes
    // the file; null stops the read-back.
    static void setReadBackFile(std::FILE* file);
    static std::FILE* readBackFile();

    std::vector<int32_t> m_delays;
    const KvzProbe* m_probe;
    int32_t m_minDelay = 0;
    int32_t m_maxDelay = 0;

private:
    void computeGeometric(double frac, int focusDistance, int angle, int halfAperture, int speedOfSound,
                          int oversampling);
    void applyRange(int oversampling);
    void writeReadBack(double frac, int focusDistance, int angle, int halfAperture, int oversampling) const;
};
