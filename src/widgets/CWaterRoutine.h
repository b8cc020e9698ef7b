#pragma once

#include <cstdint>

// A water-ripple effect over a bitmap: two fields of heights (one cell per
// pixel), disturbances dropped into them, one wave step per frame, and the
// bitmap drawn as refracted (optionally shaded) by the water. Pixels are
// 32-bit ARGB values (alpha in the top byte), row by row, width x height.
// Every operation before Create does nothing.
class CWaterRoutine {
public:
    CWaterRoutine();
    virtual ~CWaterRoutine();
    // A copy owns its own fields, duplicated from the original.
    CWaterRoutine(const CWaterRoutine& other);
    CWaterRoutine& operator=(const CWaterRoutine& other);

    void Create(int width, int height);

    void CalcWater(int page, int damping);
    void CalcWaterBigFilter(int page, int damping);
    void SmoothWater(int page);
    void FlattenWater();

    // A negative coordinate places the disturbance at random (not for
    // WarpBlob); no blob is placed when the field is too small for it.
    void HeightBlob(int x, int y, int radius, int height, int page);
    void HeightBox(int x, int y, int radius, int height, int page);
    void SineBlob(int x, int y, int radius, int height, int page);
    void WarpBlob(int x, int y, int radius, int height, int page);

    void DrawWaterNoLight(int page, const uint32_t* source, uint32_t* destination);
    void DrawWaterWithLight(int page, int lightArgument, const uint32_t* source, uint32_t* destination);
    uint32_t GetShiftedColor(uint32_t colour, int shift);

    void Render(const uint32_t* source, uint32_t* destination);

    // Read access to field 0 or 1 (null before Create), for inspection.
    const int32_t* Heights(int field) const { return m_heights[field == 0 ? 0 : 1]; }

private:
    int32_t* newField(int page) const;
    int32_t* oldField(int page) const;
    bool placeAtRandom(int& x, int& y, int radius) const;
    template <typename CellFn>
    void forClippedArea(int x, int y, int radius, int page, CellFn cell);
    template <typename PixelFn>
    void forRefractedPixels(PixelFn pixel);
    void freeFields();

    int m_width = 0;
    int m_height = 0;
    int m_useLight = 1;
    int m_lightArgument = 1;
    int m_currentPage = 0;
    int m_damping = 5;
    int32_t* m_heights[2] = {nullptr, nullptr};
};
