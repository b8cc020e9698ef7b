#pragma once

#include "widgets/CXCheckbox.h"

// A radio button drawn into a list cell: a check box drawn round, created
// unchecked; the list keeps one of a group checked.
class CXRadioButton : public CXCheckbox {
public:
    explicit CXRadioButton(CWnd* owner);
    ~CXRadioButton() override;

protected:
    int themePart() const override;
    void drawFlat(CDC& dc, const CRect& box) const override;
};
