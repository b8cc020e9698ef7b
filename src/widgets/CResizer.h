#pragma once

#include "platform/CRect.h"
#include "platform/Message.h"

#include <cstdint>
#include <vector>

class CWnd;

// Re-lays out the child controls of a dialog when it changes size, from a
// constant table that says how each edge of each control follows an edge of
// the parent (id 0) or of a control placed earlier in the table. Init records
// the controls' positions; each Move recomputes every rectangle and applies
// them in one batch, optionally giving an empty rectangle to a control that
// would overlap an earlier one. GUI thread only.
class CResizer {
public:
    enum ESize : std::int32_t {
        eLeft = 1,
        eTop = 2,
        eRight = 3,
        eBottom = 4,
        eXCenter = 5,
        eYCenter = 6,
    };

    enum EBorderType : std::int32_t {
        // Keeps its initial distance from the reference coordinate.
        eFixed = 1,
        // Keeps its initial offset from the reference coordinate, scaled by
        // the reference's size along the edge's axis.
        eProportional = 2,
        // Right edge: the new left plus the initial width.
        eWidth = 3,
        // Bottom edge: the new top plus the initial height.
        eHeight = 4,
    };

    struct CBorder {
        std::int32_t type;
        std::int32_t refId;
        std::int32_t refEdge;
    };

    // One row of a layout table; the table must outlive the resizer's use.
    struct CBorderInfo {
        std::int32_t id;
        CBorder left;
        CBorder top;
        CBorder right;
        CBorder bottom;
    };

    CResizer() = default;
    ~CResizer();
    CResizer(const CResizer&) = delete;
    CResizer& operator=(const CResizer&) = delete;

    // Starts afresh: records the parent, its initial client rectangle (a
    // copy of initialParent, or the current one when null) and the current
    // rectangle of every row's control. A table that names a control the
    // parent lacks, or whose reference is neither 0, the row's own control
    // nor an earlier row, is refused: false, and the resizer holds no rows.
    bool Init(HWND parent, const RECT* initialParent, const CBorderInfo* rows, int count, int hideOverlapped);
    // Moves every control to its place for the parent's current size.
    void Move() const;

protected:
    void Clear();
    int Find(int id) const;
    int FindCached(int id) const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItemRect(int id, RECT& rect) const;
    void GetInitialDlgItemRect(int id, RECT& rect) const;
    void GetCachedDlgItemRect(int id, RECT& rect) const;
    static int GetRectCoord(int size, const RECT& rect);
    static int GetRectSize(int size, const RECT& rect);
    int GetRelativeCoord(const CBorder& border) const;
    int GetCoordinate(int size, const RECT& initial, const CBorder& border, const RECT& current) const;
    void Move(int index) const;
    void MoveAndHideOverlapped() const;

private:
    struct Initial {
        CRect rect;
        const CBorderInfo* info = nullptr;
    };
    struct Placement {
        int id = 0;
        CRect rect;
        bool eligible = false;
        bool hidden = false;
    };

    bool TableIsSound() const;
    CWnd* Parent() const;

    HWND m_parent = nullptr;
    CRect m_initialParent;
    std::vector<Initial> m_initial;
    int m_count = 0;
    mutable std::vector<Placement> m_placement;
    mutable int m_filled = 0;
    int m_hideOverlapped = 1;
};
