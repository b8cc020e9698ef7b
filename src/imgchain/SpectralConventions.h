#pragma once

#include "imgchain/prmsPwDoppler.h"

#include <cstddef>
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

// The envelope of one spectral line around the zero-velocity bin c (lowered
// to N - 1): upper and lower edge, the edge farther from c, and the mean bin.
struct TraceEdges
{
    int upper = 0, lower = 0, farther = 0, mean = 0;
};
// Works on a median-filtered copy of the line in scratch (resized to N).
// An edge is a step of more than edgeStep from a bin above minLevel; the
// outermost one on each side wins, c when there is none.
TraceEdges DetectEdges(const unsigned char* line, int N, int c, int medianWidth, int edgeStep, int minLevel,
                       std::vector<unsigned char>& scratch);
// A trace's trailing five-line average around the strip's current line c:
// t[i] = mean of s[i - 4 .. i] for i = max(c, 4) up to four lines after c,
// below count and window; the first four values are copied while c < 5.
void TrailingAverage5(const unsigned char* s, unsigned char* t, int count, int c, std::size_t window);

} // namespace kvz::spectral
