#include "commonui/CStatusFactory.h"

namespace {

std::vector<std::unique_ptr<IStatusItem>>& items()
{
    static std::vector<std::unique_ptr<IStatusItem>> list;
    return list;
}

} // namespace

void CStatusFactory::addItem(std::unique_ptr<IStatusItem> item)
{
    items().push_back(std::move(item));
}

const std::vector<std::unique_ptr<IStatusItem>>& CStatusFactory::getItems()
{
    return items();
}

void CStatusFactory::login()
{
    for (const auto& item : items())
        item->login();
}

void CStatusFactory::destroyInstance()
{
    std::vector<std::unique_ptr<IStatusItem>>& list = items();
    for (auto& item : list)
        item.reset();
    list.clear();
}
