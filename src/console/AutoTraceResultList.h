#pragma once

#include "platform/gui/GdiTypes.h"

#include <string>
#include <vector>

class CDC;
class CFont;
class CMeasurementCollection;
namespace Gdiplus {
class Bitmap;
}

// The results of the visible measurements as a column of text at the lower
// right of the auto-trace B-image page, newest measurement lowest, and the
// instruction tip at its lower left. Drawn over the page, not zoomed.
class AutoTraceResultList {
public:
    static constexpr COLORREF kActiveColour = 0xFFFF;
    static constexpr COLORREF kOtherColour = 0xFFFFFF;
    static constexpr COLORREF kSharedColour = 0xD2D2;
    static constexpr COLORREF kTipColour = 0xC85015;

    struct Line {
        std::wstring key;
        std::wstring text;
        bool shared = false;
        bool indent = false;
    };
    struct Group {
        // In drawing order, from the bottom up: the heading first.
        std::vector<Line> lines;
        COLORREF colour = kOtherColour;
    };
    struct Groups {
        std::vector<Group> groups;
        int maxWidth = 0;
    };
    // One drawn text line or separator, in page coordinates.
    struct Placed {
        int x = 0;
        int y = 0;
        std::wstring text;
        COLORREF colour = 0;
        bool separator = false;
        int width = 0;
    };

    // The groups of the collection's measurements, newest first, with text
    // extents measured in the dc's current font.
    static Groups BuildGroups(const CMeasurementCollection& collection, const CDC& dc);
    // Where the lines and separators go on a page of that size.
    static std::vector<Placed> Layout(const Groups& groups, int lineHeight, int indent, int pageWidth,
                                      int pageHeight);
    static void Draw(CDC& dc, const CMeasurementCollection& collection, CFont& font, int pageWidth, int pageHeight);
    static void DrawTip(CDC& dc, CFont& font, const Gdiplus::Bitmap* icon, int pageHeight);
};
