#pragma once

// Resampling of integer sequences.
namespace N_SigProcLib {

// Block-average downsampling: the first and last outputs are the first and
// last inputs; output i between them is the mean of the window of inputs
// centred (for an even window) on input i x (inCount - 1) / (outCount - 1).
// Windows are clipped at both ends of the input.
void Downsampling(int inCount, const int* input, int outCount, int* output, int window);

// Piecewise-linear oversampling; the last output does not reach the last input.
void OversamplingPWLinear(int inCount, const int* input, int outCount, int* output);

} // namespace N_SigProcLib
