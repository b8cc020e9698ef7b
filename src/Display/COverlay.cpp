/*
 * Stacks the registered elements into one image and one mask, where each element's cached bitmaps
 * hold the result of all elements up to and including it. A change lowers m_firstDirty to the
 * first stale index; DrawMask and Draw rebuild from there, and Paint then moves it past the end.
 * Draw reads the masks that DrawMask composes, so these must be current when it runs. Paint also
 * publishes a private copy of the inverse mask, which other threads fetch under a mutex.
 */
#include "Display/COverlay.h"

#include "Display/IOverlayed.h"
#include "platform/gui/CClientDC.h"

#include <algorithm>

namespace {

// A MaskBlt code whose two halves act by mask bit: the source is copied where the mask is 0, and
// the destination is kept where it is 1.
constexpr DWORD kOverlayMaskedCopy = 0xCCAA0000u;
// On a one-bit bitmap white is stored as 1 and black as 0, which is why the masks can be filled
// with colours.
constexpr COLORREF kOne = RGB(255, 255, 255);
constexpr COLORREF kZero = RGB(0, 0, 0);

// A memory context over one bitmap.
class BitmapDC : public CDC {
public:
    // A bitmap can be selected into only one device context at a time, so these objects should
    // live no longer than the drawing step that needs them.
    BitmapDC(CDC* like, CBitmap& bitmap)
    {
        CreateCompatibleDC(like);
        SelectObject(&bitmap);
    }
};

} // namespace

COverlay::COverlay() = default;

COverlay::~COverlay()
{
    for (auto& entry : m_elements)
        if (entry->element)
            entry->element->DeregisterOverlay(this);
}

int COverlay::Create(DWORD style, CWnd* parent, const CRect& rect, UINT id)
{
    return CBufferedWnd::Create(style, WS_EX_TRANSPARENT, parent, rect, id, L"");
}

LRESULT COverlay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Reporting the window as transparent lets mouse input through to the windows of the same
    // thread beneath it.
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    return CBufferedWnd::WindowProc(message, wParam, lParam);
}

void COverlay::PostNcDestroy()
{
    // The overlay owns itself, so it must be created with new, and nothing may touch it once its
    // window is destroyed.
    delete this;
}

void COverlay::AddOverlayed(IOverlayed* window)
{
    if (std::find(m_overlayed.begin(), m_overlayed.end(), window) == m_overlayed.end())
        m_overlayed.push_back(window);
    // The windows' rectangles go into the mask of element 0, on which every later mask builds, so
    // the whole cache becomes stale.
    m_firstDirty = 0;
}

void COverlay::RemoveOverlayed(IOverlayed* window)
{
    auto found = std::find(m_overlayed.begin(), m_overlayed.end(), window);
    if (found == m_overlayed.end())
        return;
    m_overlayed.erase(found);
    m_firstDirty = 0;
}

void COverlay::makeBitmaps(ElementEntry& entry)
{
    CRect client;
    GetClientRect(&client);
    entry.mask.DeleteObject();
    entry.mask.CreateBitmap(client.Width(), client.Height(), 1, 1, nullptr);
    CClientDC dc(this);
    entry.image.DeleteObject();
    entry.image.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
}

void COverlay::RegisterOverlay(CBufferedWnd* element)
{
    for (const auto& entry : m_elements)
        if (entry->element == element)
            return;
    auto entry = std::make_unique<ElementEntry>();
    entry->element = element;
    // Before the window exists there is no client size to go by; OnSize makes the bitmaps later.
    if (GetSafeHwnd())
        makeBitmaps(*entry);
    // The new entry needs no dirty mark: m_firstDirty never exceeds the old element count, so the
    // added index is already stale.
    m_elements.push_back(std::move(entry));
}

void COverlay::DeregisterOverlay(CBufferedWnd* element)
{
    for (unsigned i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i]->element == element) {
            m_firstDirty = std::min(m_firstDirty, i);
            m_elements.erase(m_elements.begin() + i);
            return;
        }
    }
}

void COverlay::InvalidateFromChild(CBufferedWnd* element)
{
    int total = 0;
    for (unsigned i = 0; i < m_elements.size(); ++i) {
        ElementEntry& entry = *m_elements[i];
        if (entry.element == element) {
            m_firstDirty = std::min(m_firstDirty, i);
            Invalidate();
            ++entry.count;
        }
        total += entry.count;
    }
    const auto byCount = [](const auto& a, const auto& b) { return a->count < b->count; };
    // At every twentieth counted change the elements are sorted so that the busiest come last.
    // With five elements, a change to the last redoes one composition, a change to the first all
    // five. Reordering invalidates every cached prefix, hence the reset to 0.
    if (total > 0 && total % 20 == 0 && !std::is_sorted(m_elements.begin(), m_elements.end(), byCount)) {
        std::sort(m_elements.begin(), m_elements.end(), byCount);
        m_firstDirty = 0;
    }
}

// Converts from screen to overlay client coordinates: an element at 500 over a client origin at
// 300 lands at 200.
CRect COverlay::elementRect(CBufferedWnd* element) const
{
    CRect window;
    element->GetWindowRect(&window);
    POINT origin{0, 0};
    ClientToScreen(&origin);
    window.OffsetRect(-origin.x, -origin.y);
    return window;
}

void COverlay::DrawMask(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    for (unsigned i = m_firstDirty; i < m_elements.size(); ++i) {
        ElementEntry& entry = *m_elements[i];
        BitmapDC target(dc, entry.mask);
        // Only the first element builds the base from the overlaid windows; the others continue
        // from their predecessor's mask and clear their own opaque area in it.
        if (i > 0) {
            BitmapDC previous(dc, m_elements[i - 1]->mask);
            target.BitBlt(0, 0, client.Width(), client.Height(), &previous, 0, 0, SRCCOPY);
        } else {
            target.FillSolidRect(client, kZero);
            POINT origin{0, 0};
            ClientToScreen(&origin);
            for (IOverlayed* window : m_overlayed) {
                if (!window)
                    continue;
                CRect carrier;
                window->GetWindRect(&carrier);
                carrier.OffsetRect(-origin.x, -origin.y);
                target.FillSolidRect(carrier, kOne);
            }
        }
        const CRect rect = elementRect(entry.element);
        if (entry.element->IsRectMask()) {
            target.FillSolidRect(rect, kZero);
        } else {
            BitmapDC own(dc, entry.element->MaskBitmap());
            target.MaskBlt(rect.left, rect.top, rect.Width(), rect.Height(), &own, 0, 0,
                           entry.element->MaskBitmap(), 0, 0, kOverlayMaskedCopy);
        }
    }
    if (!m_elements.empty()) {
        BitmapDC last(dc, m_elements.back()->mask);
        dc->BitBlt(0, 0, client.Width(), client.Height(), &last, 0, 0, SRCCOPY);
    }
}

void COverlay::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    for (unsigned i = m_firstDirty; i < m_elements.size(); ++i) {
        ElementEntry& entry = *m_elements[i];
        BitmapDC target(dc, entry.image);
        if (i > 0) {
            ElementEntry& previous = *m_elements[i - 1];
            BitmapDC previousDC(dc, previous.image);
            // Where the previous mask is 1 the target keeps old pixels, which does no harm because
            // the final blit skips the same places unless an element covers them.
            target.MaskBlt(0, 0, client.Width(), client.Height(), &previousDC, 0, 0, previous.mask, 0, 0,
                           kOverlayMaskedCopy);
        } else {
            target.FillSolidRect(client, kZero);
        }
        const CRect rect = elementRect(entry.element);
        BitmapDC own(dc, entry.element->ImageBitmap());
        if (entry.element->IsRectMask())
            target.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &own, 0, 0, SRCCOPY);
        else
            target.MaskBlt(rect.left, rect.top, rect.Width(), rect.Height(), &own, 0, 0,
                           entry.element->MaskBitmap(), 0, 0, kOverlayMaskedCopy);
    }
    if (!m_elements.empty()) {
        ElementEntry& last = *m_elements.back();
        BitmapDC lastDC(dc, last.image);
        dc->MaskBlt(0, 0, client.Width(), client.Height(), &lastDC, 0, 0, last.mask, 0, 0, kOverlayMaskedCopy);
    }
}

void COverlay::Paint(CDC* target, CDC* source)
{
    publishMask();
    CBufferedWnd::Paint(target, source);
    for (IOverlayed* window : m_overlayed)
        if (window)
            window->MarkForRedraw();
    // This has to come last, since DrawMask and Draw begin at m_firstDirty and would find nothing
    // to rebuild.
    m_firstDirty = static_cast<unsigned>(m_elements.size());
}

void COverlay::publishMask()
{
    // A new object is made for each paint, so a thread still holding the previous snapshot keeps
    // it unchanged.
    auto snapshot = std::make_shared<MaskSnapshot>();
    BITMAP info{};
    if (m_inverseMask.GetBitmap(&info)) {
        // The row size comes from the bitmap because rows are padded to 16 bits: 801 one-bit
        // pixels take 102 bytes. Without an inverse mask the snapshot still goes out, with an
        // origin but no bitmap.
        std::vector<unsigned char> bits(static_cast<std::size_t>(info.bmWidthBytes) * info.bmHeight);
        m_inverseMask.GetBitmapBits(bits.size(), bits.data());
        snapshot->mask.CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, bits.data());
    }
    ClientToScreen(&snapshot->origin);
    std::lock_guard lock(m_snapshotMutex);
    m_snapshot = std::move(snapshot);
}

std::shared_ptr<const COverlay::MaskSnapshot> COverlay::GetMaskSnapshot() const
{
    std::lock_guard lock(m_snapshotMutex);
    return m_snapshot;
}

void COverlay::OnSize(UINT type, int cx, int cy)
{
    CBufferedWnd::OnSize(type, cx, cy);
    // The new bitmaps have the new client size and no composed content, so everything must be
    // rebuilt.
    for (auto& entry : m_elements)
        makeBitmaps(*entry);
    m_firstDirty = 0;
}

// Draws the elements allowed on AVI straight onto the target, without the cache, and sets their
// pixels to 1 in the mask. The mask is not cleared first, so bits the caller left set remain.
void COverlay::GenerateCineMask(CDC* target, CBitmap* mask)
{
    if (!target || !mask)
        return;
    BitmapDC maskDC(target, *mask);
    for (auto& entry : m_elements) {
        CBufferedWnd* element = entry->element;
        if (!element->CanDrawOnAVI())
            continue;
        const CRect rect = elementRect(element);
        BitmapDC own(target, element->ImageBitmap());
        if (element->IsRectMask()) {
            target->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &own, 0, 0, SRCCOPY);
            maskDC.FillSolidRect(rect, kOne);
        } else {
            target->MaskBlt(rect.left, rect.top, rect.Width(), rect.Height(), &own, 0, 0, element->MaskBitmap(), 0,
                            0, kOverlayMaskedCopy);
            BitmapDC inverse(target, element->InverseMaskBitmap());
            // Combining with OR keeps the bits of elements already added where two of them
            // overlap.
            maskDC.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &inverse, 0, 0, SRCPAINT);
        }
    }
}
