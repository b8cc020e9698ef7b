#pragma once

#include "Display/CDisplayData.h"
#include "foundation/CValue.h"
#include "imgchain/prmsMapPw.h"
#include "imgchain/prmsPwDoppler.h"
#include "imgchain/prmsPwSpectrum.h"
#include "imgchain/prmsScanConvertSpectrum.h"

class CModeVariableCollection;
class VariableReader;

// The settings the spectral and the vector Doppler displays read alike:
// the strip's map (with the spectral display's defaults), its line period,
// invert and baseline, and the Doppler record but for the continuous-wave
// audio and the spectral TDI flag.
void ReadSpectralRecords(const VariableReader& variables, const CModeVariableCollection* modes, prmsMapPw& map,
                         prmsPwSpectrum& spectrum, prmsPwDoppler& doppler);

// Centimetres per second per pixel row of the current Doppler scale,
// negative unless the spectrum is inverted.
CValue SpectralVelocityPerPixel(const prmsPwSpectrum& spectrum);

// The four records of a spectral processor (PWProcessor or
// VecDopProcessor), taken and given back together.
struct SpectralRecords {
    prmsScanConvertSpectrum sc;
    prmsMapPw map;
    prmsPwDoppler doppler;
    prmsPwSpectrum spectrum;

    template <typename Processor>
    static SpectralRecords Of(const Processor& processor)
    {
        SpectralRecords r;
        processor.GetScParams(r.sc);
        processor.GetMapCompressionParams(r.map);
        processor.GetDopplerParams(r.doppler);
        processor.GetSpectrumParams(r.spectrum);
        return r;
    }
    template <typename Processor>
    void GiveTo(Processor& processor) const
    {
        processor.SetScParams(sc);
        processor.SetMapCompressionParams(map);
        processor.SetDopplerParams(doppler);
        processor.SetSpectrumParams(spectrum);
    }
};

// The spectral image record of a processor: its 8-bit image for the
// spectrum kind, the empty record for any other.
template <typename Processor>
CDisplayData SpectralImage(const Processor& processor, uData kind)
{
    CDisplayData data;
    if (kind != udtPWSpectrum)
        return data;
    processor.GetImageDimensions(data.width, data.height);
    data.image = processor.GetImage();
    data.bitsPerSample = 8;
    data.kind = kind;
    return data;
}
