/*
 * Keeps each item's text, image numbers and data inside the Qt combo box itself, under item roles
 * of its own, so there is no second list to keep in step. InsertItem writes the roles and GetItem
 * reads them back, with the mask deciding which members take part. Without a QComboBox behind the
 * window, the calls that read or insert items return their failure value.
 */
#include "platform/gui/CComboBoxEx.h"

#include "platform/gui/CImageList.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kDataRole = Qt::UserRole + 3;

QComboBox* comboOf(QWidget* widget)
{
    return qobject_cast<QComboBox*>(widget);
}

} // namespace

CImageList* CComboBoxEx::SetImageList(CImageList* images)
{
    return std::exchange(m_images, images);
}

int CComboBoxEx::InsertItem(const COMBOBOXEXITEMW* item)
{
    QComboBox* box = comboOf(widget());
    if (!box || !item)
        return -1;
    const int count = box->count();
    // With three items, iItem -1 or 7 becomes 3 and appends, while 1 inserts and moves the later
    // items down.
    const int index = item->iItem < 0 || item->iItem > count ? count : static_cast<int>(item->iItem);
    const QString text = (item->mask & CBEIF_TEXT) && item->pszText ? QString::fromWCharArray(item->pszText) : QString();
    box->insertItem(index, text);
    const int image = item->mask & CBEIF_IMAGE ? item->iImage : -1;
    box->setItemData(index, image, kImageRole);
    box->setItemData(index, item->mask & CBEIF_SELECTEDIMAGE ? item->iSelectedImage : -1, kSelectedImageRole);
    box->setItemData(index, QVariant::fromValue<qlonglong>(item->mask & CBEIF_LPARAM ? item->lParam : 0), kDataRole);
    // The icon is taken from the list at insertion, so SetImageList has to come before the items
    // that need pictures.
    if (m_images)
        if (const QImage* picture = m_images->image(image))
            box->setItemIcon(index, QIcon(QPixmap::fromImage(*picture)));
    return index;
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEMW* item) const
{
    QComboBox* box = comboOf(widget());
    if (!box || !item || item->iItem < 0 || item->iItem >= box->count())
        return false;
    const int index = static_cast<int>(item->iItem);
    if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::wstring text = box->itemText(index).toStdWString();
        // One place is kept for the terminator: with cchTextMax 4, "Hello" is copied as "Hel" and
        // a null. pszText must point to writable memory although its type is const.
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        auto* buffer = const_cast<wchar_t*>(item->pszText);
        std::copy_n(text.begin(), length, buffer);
        buffer[length] = L'\0';
    }
    if (item->mask & CBEIF_IMAGE)
        item->iImage = box->itemData(index, kImageRole).toInt();
    if (item->mask & CBEIF_SELECTEDIMAGE)
        item->iSelectedImage = box->itemData(index, kSelectedImageRole).toInt();
    if (item->mask & CBEIF_LPARAM)
        item->lParam = static_cast<LPARAM>(box->itemData(index, kDataRole).toLongLong());
    return true;
}

std::wstring CComboBoxEx::GetItemText(int index) const
{
    QComboBox* box = comboOf(widget());
    return box && index >= 0 && index < box->count() ? box->itemText(index).toStdWString() : std::wstring();
}

LPARAM CComboBoxEx::GetItemData(int index) const
{
    // Only the data is asked for, so no text buffer is needed; a bad index gives 0.
    COMBOBOXEXITEMW item;
    item.mask = CBEIF_LPARAM;
    item.iItem = index;
    return GetItem(&item) ? item.lParam : 0;
}
