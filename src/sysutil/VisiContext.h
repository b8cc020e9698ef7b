#pragma once

#include <cstdint>

// The visibility contexts; the touch-screen panels and the tracking zone
// share context 0.
enum VisiContext : int32_t {
    VISI_CONTEXT_TOUCHSCREEN = 0,
};
