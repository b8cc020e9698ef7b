#pragma once

#include <cstdint>

class kvzXMLNode;

// One button state's colours (32-bit ARGB). Only the three face and border
// colours go to the file.
class ColorState {
public:
    using ARGB = std::uint32_t;

    ColorState() = default;
    ColorState(ARGB border, ARGB facePrimary, ARGB faceSeconday, ARGB text, float luminance, float saturation)
        : border(border), facePrimary(facePrimary), faceSeconday(faceSeconday), text(text),
          luminance(luminance), saturation(saturation)
    {
    }

    bool operator==(const ColorState& other) const;
    bool operator!=(const ColorState& other) const { return !(*this == other); }

    // Each of facePrimary, faceSeconday and border only where its child is.
    void Load(const kvzXMLNode& node);
    void Store(kvzXMLNode& node) const;
    // Missing components read as alpha 200, colour 0; each reduced to its
    // low byte. Nothing changes for an invalid node.
    static void LoadColor(const kvzXMLNode& node, ARGB& color);
    static void StoreColor(kvzXMLNode& node, ARGB color);

    ARGB border = 0;
    ARGB facePrimary = 0;
    ARGB faceSeconday = 0;
    // Caption colour of disabled and greyed buttons, arrows of the rocker.
    ARGB text = 0;
    // Scales the HLS luminance of a multi-stop face without stops.
    float luminance = 0;
    float saturation = 0;
};
