#include "sysutil/SystemInfo.h"

#include "sysutil/CpuUtils.h"

#include <cstring>
#include <fstream>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KVZ_HAVE_CPUID 1
#endif

namespace {

struct ModelRow {
    const char* vendor;
    int32_t family;
    int32_t firstModel; // -1: any model
    int32_t lastModel;
    const char* name;
};

constexpr ModelRow kModelNames[] = {
    {"AuthenticAMD", 4, -1, -1, "AMD Am486"},
    {"AuthenticAMD", 5, 0, 3, "AMD K5"},
    {"AuthenticAMD", 5, 6, 7, "AMD K6"},
    {"AuthenticAMD", 5, 8, 8, "AMD K6-2"},
    {"AuthenticAMD", 5, 9, 15, "AMD K6-3"},
    {"AuthenticAMD", 6, -1, -1, "AMD ATHLON"},
    {"GenuineIntel", 4, 0, 1, "INTEL 486DX"},
    {"GenuineIntel", 4, 2, 2, "INTEL 486SX"},
    {"GenuineIntel", 4, 3, 3, "INTEL 486DX2"},
    {"GenuineIntel", 4, 4, 4, "INTEL 486SL"},
    {"GenuineIntel", 4, 5, 5, "INTEL 486SX2"},
    {"GenuineIntel", 4, 7, 7, "INTEL 486DX2E"},
    {"GenuineIntel", 4, 8, 8, "INTEL 486DX4"},
    {"GenuineIntel", 5, 1, 3, "INTEL Pentium"},
    {"GenuineIntel", 5, 4, 4, "INTEL Pentium-MMX"},
    {"GenuineIntel", 6, 1, 1, "INTEL Pentium-Pro"},
    {"GenuineIntel", 6, 3, 3, "INTEL Pentium-II"},
    {"GenuineIntel", 6, 5, 5, "INTEL Pentium-II"},
    {"GenuineIntel", 6, 6, 6, "INTEL Celeron"},
    {"GenuineIntel", 6, 7, 8, "INTEL Pentium-III"},
    {"GenuineIntel", 6, 10, 10, "INTEL Pentium-III"},
    {"GenuineIntel", 15, 0, 0, "INTEL Pentium-4"},
};

struct Registers {
    uint32_t a = 0, b = 0, c = 0, d = 0;
};

Registers cpuidLeaf(uint32_t leaf)
{
    Registers r;
#ifdef KVZ_HAVE_CPUID
    __cpuid(leaf, r.a, r.b, r.c, r.d);
#else
    (void)leaf;
#endif
    return r;
}

bool hasCpuid()
{
#ifdef KVZ_HAVE_CPUID
    return true;
#else
    return false;
#endif
}

int32_t platformKind()
{
#if defined(__x86_64__)
    return 0;
#elif defined(__i386__)
    utsname name{};
    if (uname(&name) != 0)
        return -1;
    return std::strcmp(name.machine, "x86_64") == 0 ? 1 : 2;
#else
    return -1;
#endif
}

} // namespace

int32_t _cpuFamily(uint32_t signature)
{
    const auto family = static_cast<int32_t>((signature >> 8) & 0xF);
    if (family != 0xF)
        return family;
    return static_cast<int32_t>((signature >> 20) & 0xFF) * 16 + 15;
}

const char* _cpuModelName(const char* vendor, int32_t family, int32_t model)
{
    if (!vendor)
        return "Unknown";
    if (std::strncmp(vendor, "CyrixInstead", 12) == 0)
        return "Cyrix";
    if (std::strncmp(vendor, "CentaurHauls", 12) == 0)
        return "Centaur";
    for (const ModelRow& row : kModelNames) {
        if (std::strncmp(vendor, row.vendor, 12) != 0 || row.family != family)
            continue;
        if (row.firstModel < 0 || (model >= row.firstModel && model <= row.lastModel))
            return row.name;
    }
    return "Unknown";
}

int _sysInfo(_sys_info* info)
{
    if (!info)
        return 0;
    info->processors = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
    info->platform = platformKind();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    info->totalMemory = pages > 0 && pageSize > 0
        ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1048576u
        : 0;
    unsigned long load = 0;
    info->freeMemory = CpuUtils::GetFreeMemory(load);
    return 1;
}

int _cpuid(_cpu_info* info)
{
    if (!hasCpuid()) {
        if (info) {
            std::memset(info, 0, sizeof *info);
            std::strcpy(info->name, "Unknown");
            info->wordB = 15;
        }
        return 0;
    }
    const Registers leaf0 = cpuidLeaf(0);
    const Registers leaf1 = cpuidLeaf(1);
    const Registers extended = cpuidLeaf(0x80000000u);
    int32_t features = 0;
    if (leaf1.d & (1u << 23))
        features |= CPU_FEATURE_MMX;
    if (leaf1.d & (1u << 25))
        features |= CPU_FEATURE_SSE;
    if (leaf1.d & (1u << 26))
        features |= CPU_FEATURE_SSE2;
    if (extended.a >= 0x80000001u && (cpuidLeaf(0x80000001u).d & (1u << 31)))
        features |= CPU_FEATURE_3DNOW;
    if (!info)
        return features;

    std::memset(info, 0, sizeof *info);
    info->features = features;
    info->family = _cpuFamily(leaf1.a);
    info->model = static_cast<int32_t>((leaf1.a >> 4) & 0xF);
    info->stepping = static_cast<int32_t>(leaf1.a & 0xF);
    std::memcpy(info->vendor, &leaf0.b, 4);
    std::memcpy(info->vendor + 4, &leaf0.d, 4);
    std::memcpy(info->vendor + 8, &leaf0.c, 4);
    std::strncpy(info->name, _cpuModelName(info->vendor, info->family, info->model), sizeof info->name - 1);
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u && leaf <= extended.a; ++leaf) {
        const Registers r = cpuidLeaf(leaf);
        char* out = info->brand + (leaf - 0x80000002u) * 16;
        std::memcpy(out, &r.a, 4);
        std::memcpy(out + 4, &r.b, 4);
        std::memcpy(out + 8, &r.c, 4);
        std::memcpy(out + 12, &r.d, 4);
    }
    info->wordA = 0;
    info->wordB = 15;
    return features;
}
