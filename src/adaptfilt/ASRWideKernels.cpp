/*
 * Picks a kernel table by the processor's features: VNNI before AVX2, else nullptr.
 */
#include "adaptfilt/ASRWideKernels.h"

const ASRWideKernels* ASRWideKernels::best()
{
    if (__builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("avx512vl"))
        return &avx512Vnni;
    if (__builtin_cpu_supports("avx2"))
        return &avx2;
    return nullptr;
}
