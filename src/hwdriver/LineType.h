#pragma once

#include <cstdint>

// The kind of a line, a shoot, a focus entry or a data block; bits 12 to 15
// of a shoot or focus key.
enum LineType : int32_t {
    ltRF = 0,
    ltColor = 1,
    ltM = 2,
    ltPW = 3,
    ltQLNE = 4,
    ltSDUVRF = 5,
    ltPlaneWave = 6,
    ltBlank = 7,
};

// The text of a line type in log lines.
inline const wchar_t* lineTypeText(LineType type)
{
    switch (type) {
    case ltRF: return L"RF";
    case ltColor: return L"Color";
    case ltM:
    case ltPW: return L"M Pre";
    case ltQLNE: return L"QLNE";
    case ltSDUVRF: return L"SDUVRF";
    case ltPlaneWave: return L"Plane wave";
    case ltBlank: return L"Blank";
    }
    return L"unknown";
}
