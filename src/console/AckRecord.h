#pragma once

#include <cstdint>

// One reply waiting in the link's queue for a thread to take it.
struct AckRecord {
    uint8_t command = 0;
    uint8_t sequence = 0;
    uint8_t length = 0;
    uint8_t data[255] = {};
};
