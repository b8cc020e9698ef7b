#pragma once

#include <QTransform>

namespace Gdiplus {

enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

// An affine world transform. A prepended operation applies to points
// before the transform already held, an appended one after it.
class Matrix {
public:
    void Translate(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    // Degrees, clockwise on screen (y downwards).
    void Rotate(float angle, MatrixOrder order = MatrixOrderPrepend);
    // Rotation by the angle about the point, composed as the platform does:
    // translate by the point, rotate, translate back, each prepended.
    void RotateAt(float angle, float x, float y);
    void TransformPoint(float& x, float& y) const;

    const QTransform& transform() const { return m_transform; }

private:
    void combine(const QTransform& operation, MatrixOrder order);

    QTransform m_transform;
};

} // namespace Gdiplus
