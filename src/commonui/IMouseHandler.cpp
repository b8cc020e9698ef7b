/*
 * Counts the automatic methods by collecting their points, so count and points come from one
 * source.
 */
#include "commonui/IMouseHandler.h"

#include "commonui/MouseCapture.h"

int IMouseHandler::GetAutoCount()
{
    std::vector<POINT> points;
    GetAutoPoints(points);
    return static_cast<int>(points.size());
}

IMouseHandler::~IMouseHandler()
{
    MouseCapture::Forget(this);
}
