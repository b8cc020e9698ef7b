#pragma once

#include "platform/gui/CHeaderCtrl.h"
#include "platform/gui/CImageList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The header of the patient lists: shows the sort arrow of the sorted
// column and keeps the column layout the customizers save in the profile.
//
// The layout is a 32-bit count n, then for each column its width and its
// display order, all little-endian 32-bit integers: 4 + 8n bytes.
class CSortHeaderCtrl : public CHeaderCtrl {
public:
    // The arrows of the image list.
    static constexpr int kAscendingImage = 0;
    static constexpr int kDescendingImage = 1;

    // image -1 removes the arrow. Either way the column's text becomes
    // left-aligned.
    void SetSortImage(int column, int image);
    // -1 when the column's format shows no image.
    int GetSortImage(int column) const;

    // Empty without a window.
    std::vector<std::uint8_t> StoreLayout() const;
    // Applies a layout only when it is exactly 4 + 8n bytes long and n is
    // the header's column count; a damaged or foreign layout changes
    // nothing. True when it was applied.
    bool LoadLayout(const std::uint8_t* data, std::size_t length);

protected:
    int OnCreate() override;
    void PreSubclassWindow() override;

private:
    void createImages();

    CImageList m_images;
};
