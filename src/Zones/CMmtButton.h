#pragma once

#include "Zones/MmtBtnColorInfo.h"

#include "platform/CRect.h"
#include "platform/CString.h"

#include <cstdint>

class CDC;

// One button of the measurement control zone: a tool of the package (its
// id holds the tool's descriptor) or a command (a negative id).
class CMmtButton {
public:
    CMmtButton(const CString& caption, std::intptr_t id, bool light) : m_light(light), m_caption(caption), m_id(id) {}
    virtual ~CMmtButton() = default;

    // Nothing while the button has no width.
    void Draw(CDC* dc) const;

    bool m_hover = false;
    bool m_active = false;
    bool m_marked = false;
    bool m_light = false;
    CRect m_rect;
    CString m_caption;
    // Wide enough for a descriptor's address.
    std::intptr_t m_id = 0;
    MmtBtnColorInfo m_colours;
};
