#pragma once

#include "platform/gui/CComboBox.h"

#include <cstdint>
#include <string>

class CImageList;

// Which members of a COMBOBOXEXITEMW hold something.
inline constexpr UINT CBEIF_TEXT = 0x01;
inline constexpr UINT CBEIF_IMAGE = 0x02;
inline constexpr UINT CBEIF_SELECTEDIMAGE = 0x04;
inline constexpr UINT CBEIF_LPARAM = 0x20;

// One item of an extended combo box. lParam is pointer-wide, so an item may
// hand over a pointer on a 64-bit system.
struct COMBOBOXEXITEMW {
    UINT mask = 0;
    std::intptr_t iItem = 0;
    const wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int iOverlay = 0;
    int iIndent = 0;
    LPARAM lParam = 0;
};

// A drop-down list whose items carry an image of its image list besides
// their text and data. The box keeps the image list's pointer; the caller
// keeps the list.
class CComboBoxEx : public CComboBox {
public:
    // The previous list, or null.
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_images; }
    // At iItem (-1 or past the end: at the end); the index, or -1 without
    // a window.
    int InsertItem(const COMBOBOXEXITEMW* item);
    // Fills what item->mask asks for of item iItem; false for no such item.
    // The text is what fits in cchTextMax characters with the terminator.
    BOOL GetItem(COMBOBOXEXITEMW* item) const;
    std::wstring GetItemText(int index) const;
    LPARAM GetItemData(int index) const;

private:
    CImageList* m_images = nullptr;
};
