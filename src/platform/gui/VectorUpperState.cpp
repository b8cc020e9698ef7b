#include "platform/gui/VectorUpperState.h"

void clearVectorUpperState()
{
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    // Named as clobbered so that no AVX caller, were this inlined, keeps a
    // vector in a register across it.
    if (avx)
        asm volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                     "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}
