#pragma once

#include <cstdint>

// The 256-entry grey map of the B, M, compound, contrast and opto-acoustic
// images, shaped by gamma (percent; 100 is linear), brightness and contrast
// (-127 .. 127), a map centre (0 .. 255) and an optional inversion. Every
// argument is clamped into its range, so no argument gives an invalid map.
class GammaMap {
public:
    // The variables' defaults; set at load, never changed here.
    static int DefaultGamma;
    static int DefaultBrightness;
    static int DefaultContrast;
    static int DefaultCenter;
    static int DefaultSaturation;
    static int DefaultHue;

    // The identity map.
    GammaMap();

    void Init(int gamma, int brightness, int contrast, int center, bool invert);
    // The same curve unrounded, as the console's map page draws it.
    static void Init(int gamma, int brightness, int contrast, int center, bool invert, double* out);
    void InitReverse(int gamma, int brightness, int contrast, int center, bool invert);

    // Replaces every byte by its map entry; false, with nothing done, for a
    // null pointer or a length of 0 or less.
    bool Apply(std::uint8_t* data, int length) const;

    const std::uint8_t* GetMap() const { return m_map; }

private:
    std::uint8_t m_map[256];
};
