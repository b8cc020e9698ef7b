#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QBrush>
#include <QPainterPath>

#include <vector>

namespace Gdiplus {

class GraphicsPath;

enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3,
                WrapModeClamp = 4 };

enum LinearGradientMode { LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1,
                          LinearGradientModeForwardDiagonal = 2, LinearGradientModeBackwardDiagonal = 3 };

// The colour ramp that the gradient brushes share: two end colours or a
// preset list, blend factors at positions, gamma correction.
class GradientRamp {
public:
    GradientRamp(const Color& start, const Color& end) : m_start(start), m_end(end) {}

    // Factors and positions 0 to 1; the first position 0, the last 1.
    Status SetBlend(const float* factors, const float* positions, int count);
    // 0 at both ends, scale at focus, along a normal curve or straight lines.
    Status SetBlendBellShape(float focus, float scale);
    Status SetBlendTriangularShape(float focus, float scale);
    // Preset colours at positions replace the two colours and the blend.
    Status SetInterpolationColors(const Color* colors, const float* positions, int count);
    void SetGammaCorrection(bool on) { m_gamma = on; }
    bool GetGammaCorrection() const { return m_gamma; }

    // The colour at position t (clamped to 0 to 1), premultiplied-free ARGB.
    ARGB colorAt(float t) const;
    // The ramp as gradient stops: every factor and preset position, and
    // samples between them wherever gamma or a curved blend needs them.
    QGradientStops stops() const;

protected:
    void setStartColor(const Color& color) { m_start = color; }
    void setEndColor(const Color& color) { m_end = color; }

private:
    float factorAt(float t) const;

    Color m_start;
    Color m_end;
    std::vector<float> m_factors{0.0f, 1.0f};
    std::vector<float> m_positions{0.0f, 1.0f};
    std::vector<ARGB> m_presetColors;
    std::vector<float> m_presetPositions;
    bool m_curved = false;
    bool m_gamma = false;
};

// What Graphics fills with.
class Brush {
public:
    virtual ~Brush() = default;
    // Fills the path (in the painter's current transform).
    virtual void fill(QPainter& painter, const QPainterPath& path) const = 0;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}
    const Color& GetColor() const { return m_color; }
    void fill(QPainter& painter, const QPainterPath& path) const override;

private:
    Color m_color;
};

// A linear gradient over a rectangle. With a scalable angle the gradient is
// laid out in the rectangle as if it were a square and then stretched, so
// 45 degrees always runs corner to corner. Tiled by default.
class LinearGradientBrush : public Brush, public GradientRamp {
public:
    LinearGradientBrush(const Rect& rect, const Color& start, const Color& end, float angle,
                        bool isAngleScalable = false);
    LinearGradientBrush(const Rect& rect, const Color& start, const Color& end, LinearGradientMode mode);

    void SetWrapMode(WrapMode mode) { m_wrap = mode; }
    WrapMode GetWrapMode() const { return m_wrap; }
    // The gradient position of a point: 0 at the start edge, 1 at the end.
    float positionAt(float x, float y) const;
    void fill(QPainter& painter, const QPainterPath& path) const override;

private:
    void layOut(const Rect& rect, float angle, bool scalable);

    // position = m_a x + m_b y + m_c
    float m_a = 0;
    float m_b = 0;
    float m_c = 0;
    WrapMode m_wrap = WrapModeTile;
};

// A gradient from a path's outline (the surround colour) to its centre
// point (the centre colour). Inside the focus path, the outline scaled by
// the focus scales about the centre, the centre colour fills. Computed
// per pixel.
class PathGradientBrush : public Brush, public GradientRamp {
public:
    explicit PathGradientBrush(const GraphicsPath* path);

    Status SetCenterColor(const Color& color);
    // Only one surround colour is kept: the first.
    Status SetSurroundColors(const Color* colors, int* count);
    Status SetCenterPoint(const PointF& point);
    PointF GetCenterPoint() const { return m_center; }
    Status SetFocusScales(float xScale, float yScale);
    void SetWrapMode(WrapMode mode) { m_wrap = mode; }

    // The blend position of a point: 0 on the outline, 1 at the centre and
    // inside the focus path.
    float positionAt(float x, float y) const;
    void fill(QPainter& painter, const QPainterPath& path) const override;

private:
    void buildRadii();

    QPainterPath m_outline;
    PointF m_center;
    float m_focusX = 0;
    float m_focusY = 0;
    WrapMode m_wrap = WrapModeClamp;
    // Distance from the centre to the outline by direction, sampled over the
    // "diamond angle" (0 to 4) so that no trigonometry runs per pixel.
    std::vector<float> m_radii;
};

} // namespace Gdiplus
