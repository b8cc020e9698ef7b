#pragma once

#include "commonui/IStatusItem.h"

#include <memory>
#include <vector>

// The status bar's items in layout order: the first at the right edge.
namespace CStatusFactory {

void addItem(std::unique_ptr<IStatusItem> item);
const std::vector<std::unique_ptr<IStatusItem>>& getItems();
// Lets every item start its work, in list order.
void login();
// Deletes the items from the first to the last.
void destroyInstance();

} // namespace CStatusFactory
