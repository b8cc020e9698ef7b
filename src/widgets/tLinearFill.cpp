#include "widgets/tLinearFill.h"

#include "widgets/FaceBlend.h"

#include "foundation/kvzXMLNode.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

bool tLinearFill::operator==(const tLinearFill& other) const
{
    return angle == other.angle && focus == other.focus && scale == other.scale && shapeBell == other.shapeBell &&
           gamma == other.gamma && shapeTriangle == other.shapeTriangle;
}

void tLinearFill::Reset()
{
    angle = 90;
    focus = 0;
    scale = 1;
    shapeBell = 0;
    gamma = 0;
    shapeTriangle = 1;
}

void tLinearFill::Load(const kvzXMLNode& node)
{
    angle = static_cast<float>(node.getAttributeInt(L"rotate", 90));
    scale = static_cast<float>(node.getAttributeDouble(L"scale", 1.0));
    focus = static_cast<float>(node.getAttributeDouble(L"focus", 0.0));
    node.getAttributeInt(gamma, L"gamma");
    node.getAttributeInt(shapeBell, L"shapeBell");
    node.getAttributeInt(shapeTriangle, L"shapeTriangle");
}

void tLinearFill::Store(kvzXMLNode& node) const
{
    node.setAttributeInt(L"rotate", static_cast<int>(angle));
    node.setAttributeDouble(L"scale", scale, 2);
    node.setAttributeDouble(L"focus", focus, 2);
    node.setAttributeInt(L"gamma", gamma);
    node.setAttributeInt(L"shapeBell", shapeBell);
    node.setAttributeInt(L"shapeTriangle", shapeTriangle);
}

void tLinearFill::Paint(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rect, const Gdiplus::GraphicsPath& path,
                        std::uint32_t facePrimary, std::uint32_t faceSeconday) const
{
    Gdiplus::LinearGradientBrush brush(rect, Gdiplus::Color(facePrimary), Gdiplus::Color(faceSeconday), angle, true);
    brush.SetWrapMode(Gdiplus::WrapModeTile);
    applyFaceBlend(brush, {focus, scale, shapeBell != 0, shapeTriangle != 0, gamma != 0});
    graphics.FillPath(&brush, &path);
}
