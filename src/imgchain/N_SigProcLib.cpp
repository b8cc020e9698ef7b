/*
 * Resamples integer sequences into buffers of the caller, by averaging when shrinking and by
 * straight lines between neighbouring inputs when stretching. Counts that are too small or null
 * pointers leave the output untouched.
 */
#include "imgchain/N_SigProcLib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace N_SigProcLib {

void Downsampling(int inCount, const int* input, int outCount, int* output, int window)
{
    if (inCount < 1 || outCount < 1 || !input || !output)
        return;
    output[outCount - 1] = input[inCount - 1];
    // A single output keeps the last input; going on would overwrite it with the first.
    if (outCount == 1)
        return;
    output[0] = input[0];
    // Window 4 gives half 2, so the mean covers centre - 1 to centre + 2.
    const int half = std::max(window, 2) / 2;
    for (int i = 1; i < outCount - 1; ++i) {
        // Exact in integers, so a centre never lands one input early.
        const long long centre = (long long)(i) * (inCount - 1) / (outCount - 1);
        const long long first = std::max(centre - half + 1, 0LL);
        const long long last = std::min(centre + half, (long long)(inCount - 1));
        long long sum = 0;
        for (long long k = first; k <= last; ++k)
            sum += input[k];
        output[i] = int(sum / (last - first + 1));
    }
}

void OversamplingPWLinear(int inCount, const int* input, int outCount, int* output)
{
    if (inCount < 2 || outCount < 1 || !input || !output)
        return;
    output[0] = input[0];
    const double r = double(outCount - 1) / double(inCount - 1);
    for (int i = 0; i < inCount - 1; ++i) {
        // The next segment starts at e + 1, so no output is skipped or written twice. With 3
        // inputs and 5 outputs r is 2, and segment 0 sets output 1 to input 0 and output 2 to the
        // mean of inputs 0 and 1.
        const long long s = (long long)(i) * (outCount - 1) / (inCount - 1) + 1;
        const long long e = (long long)(i + 1) * (outCount - 1) / (inCount - 1);
        for (long long k = s; k <= e; ++k) {
            const double v = ((double(s) + r - double(k)) * input[i] + double((k - s) * input[i + 1])) / r;
            output[k] = int(std::trunc(v));
        }
    }
}

} // namespace N_SigProcLib
