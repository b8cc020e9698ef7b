/*
 * Constructs and moves collection items. A moved-from item keeps its path, check mark and status
 * but no longer refers to a load.
 */
#include "widgets/CollectionItem.h"

#include <utility>

CollectionItem::CollectionItem(CString itemPath, bool checked, eDcmStrStatus storeStatus)
    : path(std::move(itemPath)), check(checked), status(storeStatus)
{
}

CollectionItem::CollectionItem(CollectionItem&& other) noexcept
    : loader(std::exchange(other.loader, nullptr)),
      path(other.path),
      thumbnail(std::move(other.thumbnail)),
      check(other.check),
      status(other.status)
{
}

CollectionItem& CollectionItem::operator=(CollectionItem&& other) noexcept
{
    if (this != &other) {
        // The source's pointer is cleared in the same step, so the two items do not both refer to
        // one load.
        loader = std::exchange(other.loader, nullptr);
        path = other.path;
        thumbnail = std::move(other.thumbnail);
        check = other.check;
        status = other.status;
    }
    return *this;
}
