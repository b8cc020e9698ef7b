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
