#include "widgets/CResizer.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DeferredWindowPos.h"

#include <algorithm>

namespace {

// The original computes in 32-bit integers; the wide sum or product is
// wrapped back to 32 bits so that an overflow behaves the same, without
// undefined behaviour.
std::int32_t wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}

const CResizer::CBorder& resizerBorderOf(const CResizer::CBorderInfo& info, int edge)
{
    switch (edge) {
    case CResizer::eLeft:
        return info.left;
    case CResizer::eTop:
        return info.top;
    case CResizer::eRight:
        return info.right;
    default:
        return info.bottom;
    }
}

void setResizerEdge(RECT& rect, int edge, int value)
{
    switch (edge) {
    case CResizer::eLeft:
        rect.left = value;
        break;
    case CResizer::eTop:
        rect.top = value;
        break;
    case CResizer::eRight:
        rect.right = value;
        break;
    default:
        rect.bottom = value;
        break;
    }
}

} // namespace

CResizer::~CResizer()
{
    Clear();
}

bool CResizer::Init(HWND parent, const RECT* initialParent, const CBorderInfo* rows, int count, int hideOverlapped)
{
    Clear();
    const int rowCount = rows ? std::max(count, 0) : 0;
    m_initial.resize(static_cast<std::size_t>(rowCount));
    m_hideOverlapped = hideOverlapped;
    m_count = rowCount;
    m_parent = parent;
    if (initialParent)
        m_initialParent = *initialParent;
    else
        GetDlgItemRect(0, m_initialParent);
    for (int i = 0; i < m_count; ++i) {
        m_initial[i].info = &rows[i];
        GetDlgItemRect(rows[i].id, m_initial[i].rect);
    }
    if (TableIsSound())
        return true;
    Clear();
    return false;
}

bool CResizer::TableIsSound() const
{
    for (int i = 0; i < m_count; ++i) {
        const CBorderInfo& row = *m_initial[i].info;
        if (!GetDlgItem(row.id))
            return false;
        for (int edge = eLeft; edge <= eBottom; ++edge) {
            const int ref = resizerBorderOf(row, edge).refId;
            const int at = Find(ref);
            if (ref != 0 && ref != row.id && (at < 0 || at >= i))
                return false;
        }
    }
    return true;
}

void CResizer::Clear()
{
    m_initial.clear();
    m_initial.shrink_to_fit();
    m_placement.clear();
    m_placement.shrink_to_fit();
    m_count = 0;
    m_filled = 0;
}

CWnd* CResizer::Parent() const
{
    return CWnd::FromHandle(m_parent);
}

int CResizer::Find(int id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_initial[i].info->id == id)
            return i;
    return -1;
}

int CResizer::FindCached(int id) const
{
    for (int i = 0; i < m_filled; ++i)
        if (m_placement[i].id == id)
            return i;
    return -1;
}

CWnd* CResizer::GetDlgItem(int id) const
{
    CWnd* parent = Parent();
    return parent ? parent->GetDlgItem(id) : nullptr;
}

void CResizer::GetDlgItemRect(int id, RECT& rect) const
{
    rect = CRect();
    CWnd* parent = Parent();
    if (!parent)
        return;
    if (id == 0) {
        parent->GetClientRect(&rect);
        return;
    }
    if (CWnd* item = parent->GetDlgItem(id)) {
        item->GetWindowRect(&rect);
        parent->ScreenToClient(&rect);
    }
}

void CResizer::GetInitialDlgItemRect(int id, RECT& rect) const
{
    if (id == 0) {
        rect = m_initialParent;
        return;
    }
    const int at = Find(id);
    rect = at < 0 ? CRect() : m_initial[at].rect;
}

void CResizer::GetCachedDlgItemRect(int id, RECT& rect) const
{
    if (id == 0) {
        GetDlgItemRect(0, rect);
        return;
    }
    const int at = FindCached(id);
    rect = at < 0 ? CRect() : m_placement[at].rect;
}

int CResizer::GetRectCoord(int size, const RECT& rect)
{
    switch (size) {
    case eLeft:
        return rect.left;
    case eTop:
        return rect.top;
    case eRight:
        return rect.right;
    case eBottom:
        return rect.bottom;
    case eXCenter:
        return wrap32(std::int64_t{rect.left} + rect.right) / 2;
    case eYCenter:
        return wrap32(std::int64_t{rect.top} + rect.bottom) / 2;
    default:
        return 0;
    }
}

int CResizer::GetRectSize(int size, const RECT& rect)
{
    switch (size) {
    case eLeft:
    case eRight:
    case eXCenter:
        return wrap32(std::int64_t{rect.right} - rect.left);
    case eTop:
    case eBottom:
    case eYCenter:
        return wrap32(std::int64_t{rect.bottom} - rect.top);
    default:
        return 0;
    }
}

int CResizer::GetRelativeCoord(const CBorder& border) const
{
    RECT current;
    GetCachedDlgItemRect(border.refId, current);
    return GetRectCoord(border.refEdge, current);
}

int CResizer::GetCoordinate(int size, const RECT& initial, const CBorder& border, const RECT& current) const
{
    const int x0 = GetRectCoord(size, initial);
    switch (border.type) {
    case eFixed: {
        RECT referenceInitial;
        GetInitialDlgItemRect(border.refId, referenceInitial);
        return wrap32(std::int64_t{GetRelativeCoord(border)} + x0 - GetRectCoord(border.refEdge, referenceInitial));
    }
    case eProportional: {
        RECT referenceInitial;
        RECT referenceCurrent;
        GetInitialDlgItemRect(border.refId, referenceInitial);
        GetCachedDlgItemRect(border.refId, referenceCurrent);
        const int s0 = GetRectSize(size, referenceInitial);
        const int s1 = GetRectSize(size, referenceCurrent);
        const int r0 = GetRectCoord(border.refEdge, referenceInitial);
        const int r1 = GetRectCoord(border.refEdge, referenceCurrent);
        const std::int32_t product = wrap32(std::int64_t{s1} * wrap32(std::int64_t{x0} - r0));
        return wrap32(std::int64_t{product / (s0 > 0 ? s0 : 1)} + r1);
    }
    case eWidth:
        return wrap32(std::int64_t{current.left} + initial.right - initial.left);
    case eHeight:
        return wrap32(std::int64_t{current.top} + initial.bottom - initial.top);
    default:
        return 0;
    }
}

void CResizer::Move() const
{
    if (m_count > 0 && m_placement.empty())
        m_placement.resize(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        Move(i);
    MoveAndHideOverlapped();
}

void CResizer::Move(int index) const
{
    const Initial& initial = m_initial[index];
    Placement& placement = m_placement[index];
    m_filled = index + 1;
    placement.id = initial.info->id;
    for (int edge = eLeft; edge <= eBottom; ++edge) {
        const int value = GetCoordinate(edge, initial.rect, resizerBorderOf(*initial.info, edge), placement.rect);
        setResizerEdge(placement.rect, edge, value);
    }
    const CWnd* control = GetDlgItem(placement.id);
    placement.eligible = control && control->IsWindowVisible() && !(control->GetStyle() & WS_CLIPSIBLINGS);
    placement.hidden = false;
}

void CResizer::MoveAndHideOverlapped() const
{
    DeferredWindowPos batch(0);
    for (int i = 0; i < m_filled; ++i) {
        Placement& row = m_placement[i];
        for (int k = 0; m_hideOverlapped && k < i && !row.hidden; ++k) {
            CRect overlap;
            row.hidden =
                m_placement[k].eligible && row.eligible && overlap.IntersectRect(m_placement[k].rect, row.rect);
        }
        if (row.hidden)
            row.rect = CRect();
        batch.Defer(GetDlgItem(row.id), row.rect.left, row.rect.top, row.rect.Width(), row.rect.Height());
    }
    batch.End();
}
