#pragma once

// The value types of the research streaming interface. Their layouts are the
// layouts on the wire: packed signed 32-bit fields and 8-bit text, copied to
// and from the messages field by field in little-endian order.

#include "utility/uData.h"

#include <cstdint>

struct uPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct uRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Two straight pieces across a span; the values are percentages.
struct uCurve
{
    std::int32_t top = 0;
    std::int32_t mid = 0;
    std::int32_t btm = 0;
    std::int32_t vmid = 0;
};

// Eight time-gain control values, each 0 to 255.
struct uTGC
{
    std::int32_t v[8] = {};
};

// The description of one host parameter.
struct uParam
{
    char id[80] = {};
    char name[80] = {};
    std::int32_t type = 0;
    std::int32_t unit = 0;
    std::int32_t source = 0;
};

static_assert(sizeof(uPoint) == 8);
static_assert(sizeof(uRect) == 16);
static_assert(sizeof(uCurve) == 16);
static_assert(sizeof(uTGC) == 32);
static_assert(sizeof(uParam) == 172);
static_assert(sizeof(uDataDesc) == 52);

// The frame bytes a descriptor announces; the division drops the remainder.
inline std::int64_t frameBytes(const uDataDesc& desc)
{
    return static_cast<std::int64_t>(desc.width) * desc.height * desc.bitsPerSample / 8;
}

// Both callbacks return a value that the client ignores. `data` is valid only
// during the call.
using DataCallback = bool (*)(const void* data, int type, int size, bool cine, int frameNum);
using ParamCallback = bool (*)(const char* paramId, int x, int y);
