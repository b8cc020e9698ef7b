#pragma once

// The kinds of display of the imaging layout; displays.xml and the
// variables name them by DisplayInfo's texts.
enum EDisplayType : int {
    DISPLAY_UNKNOWN = -1,
    DISPLAY_B = 0,
    DISPLAY_M = 1,
    DISPLAY_COMPOUND = 2,
    DISPLAY_SPECTRUM = 3,
    DISPLAY_B_COLOR = 4,
    DISPLAY_LIVE_3D = 5,
    DISPLAY_PANORAMIC = 6,
    DISPLAY_ELASTO_OVERLAYED = 7,
    DISPLAY_COLOR_M = 8,
    DISPLAY_ELASTO = 9,
    DISPLAY_VECTOR_DOPPLER = 10,
    DISPLAY_FIBRO = 11,
    DISPLAY_RESLICE_3D = 12,
    DISPLAY_OA = 13,
    DISPLAY_CONTRAST = 14,
    DISPLAY_HEX_OA = 15,
    DISPLAY_QUAD_OA = 16,
    DISPLAY_TYPE_END = 17,
};
