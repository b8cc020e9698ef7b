#pragma once

#include "platform/gui/CListCtrl.h"

// The review's patient and study lists. They are made with the transparent
// extended style, which on the platform only changes when the list paints
// and never lets the pointer through to what lies beneath.
class ReviewListCtrl : public CListCtrl {
protected:
    bool PassesPointerThrough() const override { return false; }
};
