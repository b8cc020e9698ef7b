#pragma once

#include "imgchain/StickFilter.h"
#include "imgchain/spStickInfo.h"

#include <vector>

// The exported face of the stick filter for 8-bit images: it builds and
// owns the sticks and forwards to StickFilter, which borrows them.
class SPStickFilter {
public:
    // Larger kernels are refused: the sticks grow with the square of the
    // kernel side, and an unchecked side could exhaust memory.
    static constexpr int MaxKernelSide = 1023;

    SPStickFilter() = default;
    // A copy builds sticks of its own, so each filter frees only its own.
    SPStickFilter(const SPStickFilter& other);
    SPStickFilter& operator=(const SPStickFilter& other);
    virtual ~SPStickFilter() = default;

    // Rows below 3 become 3, columns below 1 become 1, and the result window
    // is brought within the rows and the columns and raised to at least 3.
    void Initialize(int rows, int columns, int resultWindow, int method, int scaleFactor);
    // Takes the other filter's settings as they stand.
    void Initialize(const SPStickFilter* other);
    // The output holds rows x rowLength bytes and does not overlap the input.
    // False, with nothing written, before sticks exist.
    bool Apply(const unsigned char* input, unsigned char* output, int rows, int rowLength, int fill);

    bool IsValid() const { return !m_sticks.empty(); }
    int GetFilterRows() const { return m_rows; }
    int GetFilterColumns() const { return m_columns; }
    int GetResultWindow() const { return m_resultWindow; }
    int GetMethod() const { return m_method; }
    int GetScaleFactor() const { return m_scaleFactor; }

    const std::vector<spStickInfo>& Sticks() const { return m_sticks; }

private:
    void Setup(int rows, int columns, int resultWindow, int method, int scaleFactor);
    bool BuildSticks(int rows, int columns);
    void DeleteSticks();
    static void GetBresenhamLine(int x0, int y0, int x1, int y1, std::vector<int>& columnOffsets,
                                 std::vector<int>& rowOffsets, int& numPoints);

    int m_rows = 0;
    int m_columns = 0;
    int m_resultWindow = 0;
    int m_method = 0;
    int m_scaleFactor = 0;
    std::vector<spStickInfo> m_sticks;
    StickFilter<unsigned char> m_filter;
};
