#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recorded sweep for playing into the reslice tool: a 76-byte header
// (frame count, width and height as little-endian int32 at offsets 4, 8
// and 12), then width x height bytes per frame.
struct BprFile {
    int frames = 0;
    int width = 0;   // lines per frame
    int height = 0;  // samples per line
    std::vector<std::uint8_t> data;

    // False, leaving the record empty, for a file that cannot be read, whose
    // sizes are not positive or whose bytes fall short of them.
    bool Load(const std::string& path);
    const std::uint8_t* Frame(int index) const;
};
