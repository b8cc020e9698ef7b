#pragma once

#include "platform/gui/CTreeCtrl.h"

#include <string>
#include <vector>

// The texts of an item's children in order; the top level for null.
inline std::vector<std::wstring> childTexts(CTreeCtrl& tree, HTREEITEM under)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM child = under ? tree.GetChildItem(under) : tree.GetRootItem(); child;
         child = tree.GetNextSiblingItem(child))
        texts.push_back(tree.GetItemText(child));
    return texts;
}
