#pragma once

class prmsScanConvert;

namespace lumbo {

// How the B-type displays turn depths into samples of the RF/IQ record:
// the image rectangle's rows against the RF samples they are made from at
// 40 MHz with the decimation shift. A quantity that would divide by a zero
// count or ratio is 0.
class DepthScale {
public:
    DepthScale(const prmsScanConvert& record, int decimation);

    int RfSamples() const { return m_rfSamples; }
    int OutputSamples() const { return m_outputSamples; }
    // RF samples of millimetres at the decimated rate.
    int ToSamples(int millimetres) const;
    // RF samples as output samples.
    int ToOutput(int rfSamples) const;
    // IQ filter taps per output sample for a tap size.
    int Taps(int tapSize) const;
    // RF samples per output sample.
    int Ratio() const;

private:
    int m_rfSamples = 0;
    int m_outputSamples = 0;
    int m_decimation = 0;
    int m_soundSpeed = 0;
};

} // namespace lumbo
