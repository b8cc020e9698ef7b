#include "widgets/tPathFill.h"

#include "widgets/FaceBlend.h"

#include "foundation/kvzXMLNode.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

bool tPathFill::operator==(const tPathFill& other) const
{
    return angle == other.angle && focus == other.focus && focusx == other.focusx && focusy == other.focusy &&
           centerx == other.centerx && centery == other.centery && scale == other.scale && gamma == other.gamma &&
           shapeBell == other.shapeBell && shapeTriangle == other.shapeTriangle;
}

void tPathFill::Reset()
{
    angle = 0;
    focus = 1;
    focusx = focusy = 0.5f;
    centerx = centery = 0.5f;
    scale = 1;
    gamma = 0;
    shapeBell = 0;
    shapeTriangle = 1;
}

void tPathFill::Load(const kvzXMLNode& node)
{
    const auto number = [&](const wchar_t* name, double fallback) {
        return static_cast<float>(node.getAttributeDouble(name, fallback));
    };
    angle = static_cast<float>(node.getAttributeInt(L"rotate", 0));
    scale = number(L"scale", 1.0);
    focus = number(L"focus", 1.0);
    focusx = number(L"focusx", 0.5);
    focusy = number(L"focusy", 0.5);
    centerx = number(L"centerx", 0.5);
    centery = number(L"centery", 0.5);
    node.getAttributeInt(shapeBell, L"shapeBell");
    node.getAttributeInt(shapeTriangle, L"shapeTriangle");
}

void tPathFill::Store(kvzXMLNode& node) const
{
    node.setAttributeInt(L"rotate", static_cast<int>(angle));
    node.setAttributeDouble(L"scale", scale, 2);
    node.setAttributeDouble(L"focus", focus, 2);
    node.setAttributeDouble(L"focusx", focusx, 2);
    node.setAttributeDouble(L"focusy", focusy, 2);
    node.setAttributeDouble(L"centerx", centerx, 2);
    node.setAttributeDouble(L"centery", centery, 2);
    node.setAttributeInt(L"shapeBell", shapeBell);
    node.setAttributeInt(L"shapeTriangle", shapeTriangle);
}

void tPathFill::Paint(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, std::uint32_t facePrimary,
                      std::uint32_t faceSeconday) const
{
    Gdiplus::PathGradientBrush brush(&path);
    brush.SetCenterColor(Gdiplus::Color(faceSeconday));
    const Gdiplus::Color surround(facePrimary);
    int count = 1;
    brush.SetSurroundColors(&surround, &count);
    Gdiplus::Rect bounds;
    path.GetBounds(&bounds);
    brush.SetCenterPoint({bounds.X + bounds.Width * centerx, bounds.Y + bounds.Height * centery});
    applyFaceBlend(brush, {focus, scale, shapeBell != 0, shapeTriangle != 0, gamma != 0});
    brush.SetFocusScales(focusx, focusy);
    graphics.FillPath(&brush, &path);
}
