#pragma once

#include "platform/gui/CEdit.h"

// The edit of the advanced combo box's editable style (child id 108). Once
// made, it brings its window to the foreground, so that typing reaches it.
class CAdvComboEdit : public CEdit {
public:
    CAdvComboEdit() = default;

protected:
    int OnCreate() override;
    void OnTimer(std::uintptr_t id) override;
};
