#pragma once

#include "hwdriver/DriverBuild.h"
#include "sysutil/LittleEndian.h"

#include <cstdint>
#include <cstring>

// One scatter-gather descriptor as the bridge reads it (little-endian):
// host address (low half), local address, byte count, next pointer with
// flags; the wide form adds the upper host address at 16 and zeroes to 32.
struct DmaDescriptor {
    static constexpr uint32_t kSize = DriverBuild::kDescriptorSize;
    static constexpr uint32_t kNextWord = 12;

    unsigned char bytes[kSize];

    static DmaDescriptor make(uint64_t hostAddress, uint32_t localAddress, uint32_t count, uint32_t flags)
    {
        DmaDescriptor d;
        std::memset(d.bytes, 0, kSize);
        LittleEndian::write32(d.bytes, static_cast<uint32_t>(hostAddress));
        LittleEndian::write32(d.bytes + 4, localAddress);
        LittleEndian::write32(d.bytes + 8, count);
        LittleEndian::write32(d.bytes + kNextWord, flags);
        if constexpr (DriverBuild::kWideKernel)
            LittleEndian::write32(d.bytes + 16, static_cast<uint32_t>(hostAddress >> 32));
        return d;
    }

    // ORs bits into the next-pointer word of a descriptor at memory.
    static void orNext(unsigned char* descriptor, uint32_t bits)
    {
        LittleEndian::write32(descriptor + kNextWord, LittleEndian::read32(descriptor + kNextWord) | bits);
    }
};

static_assert(sizeof(DmaDescriptor) == DmaDescriptor::kSize);
