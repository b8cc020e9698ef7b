#include "platform/gui/VectorUpperState.h"

void clearVectorUpperState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = __builtin_cpu_supports("avx");
    // Keeps the low 128 bits of every register: nothing compiled for SSE2
    // loses a value.
    if (avx)
        asm volatile("vzeroupper");
#endif
}
