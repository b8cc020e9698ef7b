#pragma once

#include "console/TouchPanel.h"

namespace Gdiplus {
class Bitmap;
}

// A generic panel with a picture of the active protocol behind its buttons:
// the picture shows wherever the panel has its plain background colour.
class CTouchPanelMedia : public CTouchPanel {
public:
    CTouchPanelMedia() = default;
    ~CTouchPanelMedia() override = default;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Draw(CDC* dc) override;

    // Borrowed from the image repository; null without one.
    const Gdiplus::Bitmap* GetPicture() const { return m_picture; }

private:
    Gdiplus::Bitmap* m_picture = nullptr;
};
