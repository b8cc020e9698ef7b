#pragma once

#include <cstdint>
#include <string>

// One entry of the advanced combo box, copied whole into its drop-down window.
struct ComboItem {
    std::wstring text;
    // Nonzero: skipped by the keys and not to be chosen in the drop-down list.
    std::int32_t disabled = 0;
    // Kept for the caller; the box does not read it.
    std::int32_t flag = 0;
    // The caller's item data, wide enough for a pointer (64-bit callers keep
    // pointers here through SetItemDataPtr).
    std::uintptr_t data = 0;
};
