/*
 * Accumulates operations in one QTransform, with combine placing each before or after what is
 * already held.
 */
#include "platform/gui/GdiplusMatrix.h"

namespace Gdiplus {

void Matrix::combine(const QTransform& operation, MatrixOrder order)
{
    // Qt maps row vectors: in a * b, a applies first.
    m_transform = order == MatrixOrderPrepend ? operation * m_transform : m_transform * operation;
}

void Matrix::Translate(float dx, float dy, MatrixOrder order)
{
    combine(QTransform::fromTranslate(dx, dy), order);
}

void Matrix::Rotate(float angle, MatrixOrder order)
{
    QTransform rotation;
    rotation.rotate(angle);
    combine(rotation, order);
}

// The last prepended step reaches points first. For 90 degrees about (10, 0), the point (11, 0)
// goes to (1, 0), then (0, 1), then (10, 1).
void Matrix::RotateAt(float angle, float x, float y)
{
    Translate(x, y);
    Rotate(angle);
    Translate(-x, -y);
}

void Matrix::TransformPoint(float& x, float& y) const
{
    const QPointF mapped = m_transform.map(QPointF(x, y));
    x = static_cast<float>(mapped.x());
    y = static_cast<float>(mapped.y());
}

} // namespace Gdiplus
