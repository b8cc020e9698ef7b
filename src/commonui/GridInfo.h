#pragma once

#include <cstdint>

class kvzXMLNode;

// Where a button sits on a touch-screen panel's grid: its cell, its size in
// cells and a fractional shift. Kept as the attributes of a "Grid" element.
struct GridInfo {
    GridInfo() = default;

    void Reset() { *this = GridInfo(); }
    bool IsValid() const { return row != -1 && column != -1; }

    // The cell must match; the sizes and shifts need only agree to within
    // a thousandth.
    bool operator==(const GridInfo& other) const;
    bool operator!=(const GridInfo& other) const { return !(*this == other); }

    // Every field from its attribute, a missing one as its default; an
    // invalid node changes nothing.
    void Load(const kvzXMLNode& node);
    // The cell always; a size or shift only where it differs from its
    // default, its attribute removed otherwise.
    void Save(kvzXMLNode node) const;

    int32_t row = -1;
    int32_t column = -1;
    double height = 1.0;
    double span = 1.0;
    double offset = 0.0;
    double displacement = 0.0;
};
