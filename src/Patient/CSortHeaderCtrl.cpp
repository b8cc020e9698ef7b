#include "Patient/CSortHeaderCtrl.h"

#include "Patient/PatientBitmaps.h"

#include <algorithm>
#include <utility>


namespace {

void putSortHeaderInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::int32_t sortHeaderIntAt(const std::uint8_t* data)
{
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | data[i];
    return static_cast<std::int32_t>(bits);
}

} // namespace

int CSortHeaderCtrl::OnCreate()
{
    const int result = CHeaderCtrl::OnCreate();
    createImages();
    return result;
}

void CSortHeaderCtrl::PreSubclassWindow()
{
    createImages();
    CHeaderCtrl::PreSubclassWindow();
}

void CSortHeaderCtrl::createImages()
{
    if (m_images.GetImageCount() > 0)
        return;
    m_images.Create(16, 16, 0, 1, 1);
    AddMaskedBitmap(m_images, LoadPatientBitmap(PatientBitmap::SortArrows), RGB(255, 255, 255));
    SendMessage(HDM_SETIMAGELIST, HDSIL_NORMAL, reinterpret_cast<LPARAM>(&m_images));
}

void CSortHeaderCtrl::SetSortImage(int column, int image)
{
    HDITEMW item;
    item.mask = image == -1 ? HDI_FORMAT : HDI_FORMAT | HDI_IMAGE;
    item.fmt = image == -1 ? HDF_STRING : HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = image;
    SetItem(column, &item);
    Invalidate();
}

int CSortHeaderCtrl::GetSortImage(int column) const
{
    HDITEMW item;
    item.mask = HDI_FORMAT | HDI_IMAGE;
    if (!GetItem(column, &item))
        return -1;
    return (item.fmt & HDF_IMAGE) ? item.iImage : -1;
}

std::vector<std::uint8_t> CSortHeaderCtrl::StoreLayout() const
{
    std::vector<std::uint8_t> layout;
    if (!GetSafeHwnd())
        return layout;
    const int count = GetItemCount();
    putSortHeaderInt(layout, count);
    for (int i = 0; i < count; ++i) {
        HDITEMW item;
        item.mask = HDI_WIDTH | HDI_ORDER;
        GetItem(i, &item);
        putSortHeaderInt(layout, item.cxy);
        putSortHeaderInt(layout, item.iOrder);
    }
    return layout;
}

bool CSortHeaderCtrl::LoadLayout(const std::uint8_t* data, std::size_t length)
{
    if (!data || length < 4)
        return false;
    const std::int32_t count = sortHeaderIntAt(data);
    if (count != GetItemCount() || count < 0 || length != 4 + 8 * static_cast<std::size_t>(count))
        return false;
    std::vector<std::pair<std::int32_t, int>> orders;
    for (int i = 0; i < count; ++i) {
        HDITEMW item;
        item.mask = HDI_WIDTH;
        item.cxy = sortHeaderIntAt(data + 4 + 8 * i);
        SetItem(i, &item);
        orders.emplace_back(sortHeaderIntAt(data + 8 + 8 * i), i);
    }
    // Placed from the leftmost on, each column's move leaves the ones
    // already placed where they are.
    std::stable_sort(orders.begin(), orders.end());
    for (const auto& [order, column] : orders) {
        HDITEMW item;
        item.mask = HDI_ORDER;
        item.iOrder = order;
        SetItem(column, &item);
    }
    Invalidate();
    return true;
}
