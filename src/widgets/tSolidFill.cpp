#include "widgets/tSolidFill.h"

#include "foundation/kvzXMLNode.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

void tSolidFill::Load(const kvzXMLNode& node)
{
    node.getAttributeInt(fill, L"fill");
}

void tSolidFill::Store(kvzXMLNode& node) const
{
    node.setAttributeInt(L"fill", fill);
}

void tSolidFill::Paint(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path,
                       std::uint32_t facePrimary) const
{
    const Gdiplus::SolidBrush brush(Gdiplus::Color(fill ? facePrimary : 0u));
    graphics.FillPath(&brush, &path);
}
