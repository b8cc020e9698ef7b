#pragma once

#include <cstdint>

// One kind of frame data, a single bit; other parts of the system combine the
// bits into masks.
enum uData : std::uint32_t
{
    udtScreen = 0x1,
    udtBPre = 0x2,
    udtBPost = 0x4,
    udtBPost32 = 0x8,
    udtRF = 0x10,
    udtMPre = 0x20,
    udtMPost = 0x40,
    udtPWRF = 0x80,
    udtPWSpectrum = 0x100,
    udtColorRF = 0x200,
    udtColorCombined = 0x400,
    udtColorVelocityVariance = 0x800,
    udtContrast = 0x1000,
    udtElastoCombined = 0x2000,
    udtElastoOverlay = 0x4000,
    udtElastoPre = 0x8000,
    udtECG = 0x10000,
    udtGPS1 = 0x20000,
    udtGPS2 = 0x40000,
    udtTimeStamp = 0x80000,
    udtColorSpectrumRF = 0x100000,
    udtMRF = 0x200000,
    udtDAQRF = 0x400000,
    udt3DPre = 0x800000,
    udt3DPost = 0x1000000,
    udtPNG = 0x10000000,
};

// The description of one data type as the research interfaces hand it over:
// thirteen signed 32-bit values in this order. One frame is
// width × height × bitsPerSample / 8 bytes; the nine values after the first
// four belong to their producer.
struct uDataDesc
{
    std::int32_t type = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t further[9] = {};
};

static_assert(sizeof(uDataDesc) == 13 * 4);
