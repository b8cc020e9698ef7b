#pragma once

#include "foundation/CValue.h"
#include "imgchain/prmsMapPw.h"
#include "imgchain/prmsPwDoppler.h"
#include "imgchain/prmsPwSpectrum.h"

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
