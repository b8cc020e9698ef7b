#pragma once

#include "commonui/ButtonAction.h"
#include "commonui/GridInfo.h"
#include "platform/CString.h"
#include "platform/WinGeometry.h"

#include <map>
#include <memory>
#include <vector>

// A light description of a button that a panel distributes over the pages
// of its grid: only the items of the page shown become real buttons.
class ButtonItem {
public:
    // The repository's actions of that name, or an empty set by that name.
    ButtonItem(int type, int style, const CString& caption, const CString& bitmap, const CString& actionName);
    ButtonItem(int type, int style, const CString& caption, const CString& bitmap, const ButtonAction& action);

    COLORREF iconColorKey = 0xFFFFFF;
    GridInfo cell;
    int page = 0;
    CString caption;
    CString bitmap;
    ButtonAction action;
    bool check = false;
    bool visible = true;
    bool gray = false;
    int style = 0;
    int type = 0;
};

// Cells by row, column, displacement and offset; shifts closer than a
// thousandth are one. Height and span do not count.
struct GridInfoOrder {
    bool operator()(const GridInfo& a, const GridInfo& b) const;
};

using ButtonItemPage = std::map<GridInfo, std::unique_ptr<ButtonItem>, GridInfoOrder>;
using ButtonItemList = std::vector<std::unique_ptr<ButtonItem>>;
