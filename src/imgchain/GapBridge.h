#pragma once

#include <vector>

class CSPMatrixFilter;
class GapFilter;

// One complex channel of the duplex road, shared by the spectral and vector
// processors: the samples held since the last gap, and the synthetic flow
// that bridges the gap after them, blended into the held stretch at both
// ends (the previous gap's tail fades out at the start, the new synthesis
// fades in at the end).
class GapBridge
{
public:
    static constexpr int kCapacity = 100000;

    GapBridge() : m_heldI(kCapacity, 0.0), m_heldQ(kCapacity, 0.0) {}

    void hold(int at, double i, double q)
    {
        m_heldI[std::size_t(at)] = i;
        m_heldQ[std::size_t(at)] = q;
    }
    std::vector<double>& heldI() { return m_heldI; }
    std::vector<double>& heldQ() { return m_heldQ; }
    const std::vector<double>& prevTailI() const { return m_prevTailI; }
    const std::vector<double>& prevTailQ() const { return m_prevTailQ; }
    const std::vector<double>& blendedI() const { return m_blendedI; }
    const std::vector<double>& blendedQ() const { return m_blendedQ; }

    // Zero tails of the blend length, as before the first gap.
    void resetTails(int blendLength);
    // The projection-initialised matrix filter replaces the first max(n, p)
    // held values (the n held ones repeated as needed).
    void projectInit(CSPMatrixFilter& filter, int n, int p, int order);
    // Synthesises from the first n - transient held values: the fade-in
    // stretch, the gap and the next tail.
    void generateMissing(GapFilter& gap, int n, int blendLength, int gapLength, int transientLength);
    // The n held values with both fades, then the gap values.
    void blend(int n);
    // The synthesis that continued past the gap becomes the tail that fades
    // out at the start of the next stretch.
    void takeNewTails();

private:
    std::vector<double> m_heldI, m_heldQ;
    std::vector<double> m_prevTailI, m_prevTailQ;
    std::vector<double> m_blendOutI, m_blendOutQ, m_gapI, m_gapQ, m_newTailI, m_newTailQ;
    std::vector<double> m_blendedI, m_blendedQ;
};
