#include "view/qt/LayerPainter.h"

#include <cmath>

#include "view/qt/ColorStatic.h"
#include "view/qt/ViewMapping.h"

namespace {

QPolygonF ToPolygon(std::span<const StripPoint> points)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const StripPoint& p : points)
        polygon.append(QPointF(p.x, p.y));
    return polygon;
}

}  // namespace

CLayerPainter::CLayerPainter(QImage& layer, const QTransform& mapping, QRegion& dirty, ClearColumns& clear)
    : m_painter(&layer), m_height(int(std::ceil(layer.deviceIndependentSize().height()))), m_dirty(dirty), m_clear(clear)
{
    m_painter.setTransform(mapping);
    m_painter.setRenderHint(QPainter::Antialiasing);
}

QRect CLayerPainter::Columns(int left, int right) const
{
    return QRect(left, 0, right - left, m_height);
}

QPen CLayerPainter::PenOf(COLORREF color, double width, Qt::PenCapStyle cap) const
{
    return LogicalPen(color, width, m_painter.deviceTransform(), cap);
}

void CLayerPainter::Touch(const QRectF& logical, double penPixels)
{
    const double ratio = m_painter.device()->devicePixelRatio();
    // A partly covered pixel on each side of what was drawn.
    const double half = penPixels / ratio / 2 + 1;
    const QRect drawn = m_painter.transform().mapRect(logical).normalized().adjusted(-half, -half, half, half).toAlignedRect();
    if (drawn.isEmpty())
        return;
    // Whole columns: the repaint stays a few tall rectangles per strip,
    // not bands cut wherever two drawings' heights differ.
    m_dirty |= Columns(drawn.left(), drawn.right() + 1);
    // What stays clear: the wider side of the clear columns left beside it.
    if (drawn.left() < m_clear.right && drawn.right() + 1 > m_clear.left) {
        const ClearColumns before{m_clear.left, drawn.left(), m_clear.background};
        const ClearColumns after{drawn.right() + 1, m_clear.right, m_clear.background};
        m_clear = before.right - before.left >= after.right - after.left ? before : after;
    }
}

double CLayerPainter::SnapX(double x) const
{
    const QTransform& device = m_painter.deviceTransform();
    return (std::round(device.m11() * x + device.dx()) - device.dx()) / device.m11();
}

void CLayerPainter::Erase(double from, double to, double top, double bottom, const QColor& background)
{
    const QRectF area(QPointF(from, top), QPointF(to, bottom));
    const QRectF pixels = m_painter.transform().mapRect(area).normalized();
    // With a partly covered pixel on each side; the columns between are the
    // background alone once this is done.
    const int left = int(std::floor(pixels.left())) - 1;
    const int right = int(std::ceil(pixels.right())) + 1;
    const ClearColumns covered{int(std::ceil(pixels.left())) + 1, int(std::floor(pixels.right())) - 1, background};
    // Columns clear in another colour show that colour until they are
    // shown again.
    if (m_clear.background != background)
        m_clear = {};
    // One fill: the background over clear columns changes nothing, and
    // costs less than the fill's own set-up twice over.
    m_painter.fillRect(area, background);
    const bool overlaps = !m_clear.IsEmpty() && m_clear.left < right && left < m_clear.right;
    if (!overlaps) {
        m_dirty |= Columns(left, right);
    } else {
        // Only the columns on either side of the clear ones change.
        for (const ClearColumns& side :
             {ClearColumns{left, m_clear.left, background}, ClearColumns{m_clear.right, right, background}})
            if (!side.IsEmpty())
                m_dirty |= Columns(side.left, side.right);
    }
    if (covered.IsEmpty())
        return;
    if (!m_clear.IsEmpty() && m_clear.left <= covered.right && covered.left <= m_clear.right)
        m_clear = {std::min(m_clear.left, covered.left), std::max(m_clear.right, covered.right), background};
    else
        m_clear = covered;
}

void CLayerPainter::Polyline(std::span<const StripPoint> points, COLORREF color, double width, Qt::PenCapStyle cap)
{
    const QPolygonF line = ToPolygon(points);
    const QPen pen = PenOf(color, width, cap);
    m_painter.setPen(pen);
    m_painter.drawPolyline(line);
    Touch(line.boundingRect(), pen.widthF());
}

void CLayerPainter::Polygon(std::span<const StripPoint> points, COLORREF color, double width)
{
    const QPolygonF shape = ToPolygon(points);
    const QPen pen = PenOf(color, width, Qt::RoundCap);
    m_painter.setPen(pen);
    m_painter.setBrush(ToQColor(color));
    m_painter.drawPolygon(shape);
    m_painter.setBrush(Qt::NoBrush);
    Touch(shape.boundingRect(), pen.widthF());
}

void CLayerPainter::FillUnder(std::span<const StripPoint> trace, double floor, COLORREF color)
{
    QPolygonF area = ToPolygon(trace);
    if (area.isEmpty())
        return;
    // The edges shared with the areas before and after: a partly covered
    // pixel there would be blended twice and show as a dark seam.
    area.front().setX(SnapX(area.front().x()));
    area.back().setX(SnapX(area.back().x()));
    area.append(QPointF(area.back().x(), floor));
    area.append(QPointF(area.front().x(), floor));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ToQColor(color));
    m_painter.drawPolygon(area);
    m_painter.setBrush(Qt::NoBrush);
    Touch(area.boundingRect(), 0);
}
