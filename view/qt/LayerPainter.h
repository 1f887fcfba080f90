#pragma once
// Drawing into a strip layer under a strip's logical mapping. It keeps the
// parts it changed, in the layer's pixels, so that the view repaints only
// those parts of the screen.
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <span>

#include "platform/ColorRef.h"
#include "view/StripMarks.h"

// The columns [left, right) of a layer, in its (view) pixels, that hold
// nothing but the background, on the layer as on the screen. The erase bar
// runs ahead of the trace: most of what a sweep erases is already clear,
// and is not shown again. Known clear in `background` only: the colour can
// change under the layer, and then nothing is known clear.
struct ClearColumns {
    int left = 0;
    int right = 0;
    QColor background;
    bool IsEmpty() const { return right <= left; }
};

class CLayerPainter {
public:
    // `dirty` grows by what is changed, `clear` follows what is drawn.
    CLayerPainter(QImage& layer, const QTransform& mapping, QRegion& dirty, ClearColumns& clear);
    ~CLayerPainter() = default;
    CLayerPainter(const CLayerPainter&) = delete;
    CLayerPainter& operator=(const CLayerPainter&) = delete;

    // The background over x from..to, y top down to bottom.
    void Erase(double from, double to, double top, double bottom, const QColor& background);
    // A line `width` units wide (under the x scale) through the points.
    void Polyline(std::span<const StripPoint> points, COLORREF color, double width,
                  Qt::PenCapStyle cap = Qt::RoundCap);
    // A shape filled in `color` and outlined `width` units wide.
    void Polygon(std::span<const StripPoint> points, COLORREF color, double width);
    // The area between the trace and y = floor. Its two upright edges lie
    // on pixel boundaries, so that areas drawn side by side meet without a
    // seam.
    void FillUnder(std::span<const StripPoint> trace, double floor, COLORREF color);

private:
    QPen PenOf(COLORREF color, double width, Qt::PenCapStyle cap) const;
    // `logical` with `penPixels` of pen around it, in the layer's pixels.
    void Touch(const QRectF& logical, double penPixels);
    double SnapX(double x) const;
    // The layer's full height over columns [left, right).
    QRect Columns(int left, int right) const;

    QPainter m_painter;
    int m_height;
    QRegion& m_dirty;
    ClearColumns& m_clear;
};
