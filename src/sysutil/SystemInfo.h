#pragma once

#include <cstdint>

// What the machine is: filled by _sysInfo.
struct _sys_info {
    int32_t processors = 0; // logical processors
    // 0 a 64-bit process on x86-64; 1 a 32-bit process on a 64-bit x86
    // kernel; 2 a 32-bit process on a 32-bit kernel; -1 anything else.
    int32_t platform = 0;
    uint64_t totalMemory = 0; // MiB
    uint64_t freeMemory = 0;  // MiB
};

// The processor as CPUID describes it: filled by _cpuid.
struct _cpu_info {
    char vendor[13];
    char name[30];
    char brand[64];
    int32_t family;
    int32_t model;
    int32_t stepping;
    int32_t features;
    int32_t wordA;
    int32_t wordB;
};

// Feature bits of _cpuid.
enum : int32_t {
    CPU_FEATURE_MMX = 1,
    CPU_FEATURE_SSE = 2,
    CPU_FEATURE_SSE2 = 4,
    CPU_FEATURE_3DNOW = 8,
};

int _sysInfo(_sys_info* info);
// The feature bits; fills info when it is not null.
int _cpuid(_cpu_info* info);

// The family of a CPUID signature, with the extended family when the base
// family is 0xF.
int32_t _cpuFamily(uint32_t signature);
// The model name from the fixed table; "Unknown" when it has none.
const char* _cpuModelName(const char* vendor, int32_t family, int32_t model);
