#pragma once

#include "imgchain/prmsPwDoppler.h"

#include <vector>

// The conventions the spectral and vector Doppler processors share.
namespace kvz::spectral {

// Packets per spectral line: lrp / prp, 0 without a period.
int LinePeriod(int lrp, int prp);
// The transform's input length for d new samples per line: the largest
// n <= fftSize at which at most 75 % of the n samples were already shown.
int WindowLength(int fftSize, int d);
// Demodulation tables of one gate: sin and cos of the transmit carrier at
// the RF sampling rate, times the window w (one value per gate sample).
void DemodulationTables(const prmsPwDoppler& p, const std::vector<double>& w, std::vector<double>& tableI,
                        std::vector<double>& tableQ);
// The digital gain of the non-CW roads: (10^(gain% * range / 20) - 1) * 10^(min / 20).
double LinearGain(const prmsPwDoppler& p);

} // namespace kvz::spectral
