#pragma once

// Separates forward from reverse flow for the loudspeakers: I through a
// Hilbert transformer, Q through the matching delay, so that the sum and
// difference of the outputs each carry one flow direction. The coefficient
// class follows the pulse repetition period.
class AudioDirectionFilter
{
public:
    static constexpr int kMaxTaps = 250;

    AudioDirectionFilter();

    // prp in microseconds. A new class clears both states.
    void design(int prp);
    void reset();
    // (I, Q) in, (yI, yQ) out.
    void step(const double* in, double* out);

    int designPeriod() const { return m_designPeriod; }
    int tapCount() const { return m_taps; }
    const double* coefficientsI() const { return m_hI; }
    const double* coefficientsQ() const { return m_hQ; }

private:
    int m_designPeriod = -1;
    int m_taps = 0;
    const double* m_hI = nullptr;
    const double* m_hQ = nullptr;
    double m_stateI[kMaxTaps] = {};
    double m_stateQ[kMaxTaps] = {};
};
