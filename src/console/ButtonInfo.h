#pragma once

#include "commonui/GridInfo.h"
#include "platform/CString.h"
#include "widgets/CRoundButton2.h"

class kvzXMLNode;

// One touch button as its element in the layout file describes it.
struct ButtonInfo {
    ButtonInfo() = default;
    ButtonInfo(const ButtonInfo&) = default;
    ButtonInfo& operator=(const ButtonInfo&) = default;

    // Every field but the type, which only Load sets.
    void Reset();
    // The attributes, with the panel's default type and style for absent
    // ones, then the Grid child.
    // Nothing is read from an invalid element.
    void Load(const kvzXMLNode& element, CRoundButton2::ButtonType defaultType, int defaultStyle);
    // Caption, name, visibility, the two icons and a new Grid child. The
    // checked icon goes under "bitmapcheck", a name Load does not read.
    void Save(kvzXMLNode element) const;

    CRoundButton2::ButtonType type = CRoundButton2::Radio;
    int style = 0;
    int radioGroup = -1;
    // The button starts checked when this is exactly 1.
    int check = 0;
    int visible = 1;
    int enabled = 1;
    CString caption;
    CString name;
    GridInfo cell;
    CString bitmap;
    CString bitmapCheck;
};
