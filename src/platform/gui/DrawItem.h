#pragma once

#include "platform/CRect.h"
#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

#include <cstdint>

class CDC;

// Item states of an owner-drawn item.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

// What an owner-drawn list or button hands its DrawItem: the item, its
// state and rectangle, and the context to draw it into.
inline constexpr UINT ODT_BUTTON = 4;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemState = 0;
    // The control drawn; null for an item of a list.
    HWND hwndItem = nullptr;
    CDC* pDC = nullptr;
    CRect rcItem;
    // Wide enough for a pointer: the item data of 64-bit callers.
    std::uintptr_t itemData = 0;
};
