#pragma once

// The intima-media thickness tools' view of the B image they measure on.
// The pointers stay owned by the display that hands them over.
class CIMTMmt {
public:
    static void SetIMTInputData(const unsigned char* data, int width, int height);
    // Null clears the mask.
    static void SetInputDataMask(const unsigned char* mask);

    static const unsigned char* m_data;
    static int m_width;
    static int m_height;
    static const unsigned char* m_mask;
};
