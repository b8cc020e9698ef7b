#pragma once

// Relates the hardware sampling period of an ECG source, the period of the
// ECG samples the system keeps and the cine (sweep) period that shows them.
// All periods share one time unit.
class CECGSamplingInfo {
public:
    CECGSamplingInfo();
    CECGSamplingInfo(int hwPeriod, int finalPeriod, int cinePeriod);

    // False when the cine period is no multiple of the final period, or a
    // period the counts are divided by is not positive; the periods are
    // stored either way and the counts keep their values.
    bool SetECGSamplingInfo(int hwPeriod, int finalPeriod, int cinePeriod);
    // Picks the final period from the cine period: multiples of 1000 keep
    // 1000, multiples of 500 below 1000 keep 500; -1 selects 5000.
    bool SetECGSamplingInfo(int cinePeriod);

    int GetECGFinalSamplingPeriod() const { return m_finalSamplingPeriod; }
    // Negative when the ECG samples are denser than the hardware samples:
    // each hardware sample then stands for that many ECG samples.
    int GetNumHWSamplesPerECG() const { return m_numHWSamplesPerECG; }
    int GetNumECGSamplesPerCine() const { return m_numECGSamplesPerCine; }

private:
    int CalcNumHWSamplesPerECG();
    int CalcNumECGSamplesPerCine();

    int m_finalSamplingPeriod;
    int m_hwSamplingPeriod;
    int m_cinePeriod;
    int m_numHWSamplesPerECG;
    int m_numECGSamplesPerCine;
};
