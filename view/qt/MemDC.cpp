/*
 * Gives double-buffered drawing. The constructor makes an image of the rectangle at the target's
 * pixel ratio, fills it, and opens a painter whose origin is the rectangle's corner. The
 * destructor ends that painter and then draws the image onto the target. With a scratch image, the
 * buffer shares the scratch's memory, so the scratch must outlive this object and must not be
 * replaced meanwhile.
 */
#include "view/qt/MemDC.h"

#include <cmath>

#include "view/qt/ViewMapping.h"

CMemDC::CMemDC(QPainter& target, const QRect& rect, const QColor& background, QImage* scratch)
    : m_target(target), m_rect(rect)
{
    // A painter with no device counts as ratio 1.
    const double ratio = m_target.device() != nullptr ? m_target.device()->devicePixelRatio() : 1.0;
    // Sizes round up: a 101 by 50 rectangle at ratio 1.5 needs 152 by 75 pixels.
    const QSize size(int(std::ceil(m_rect.width() * ratio)), int(std::ceil(m_rect.height() * ratio)));
    if (scratch == nullptr) {
        m_image = QImage(size, QImage::Format_RGB32);
    } else {
        // The scratch only grows, because expandedTo keeps the larger of each side.
        if (scratch->width() < size.width() || scratch->height() < size.height())
            *scratch = QImage(size.expandedTo(scratch->size()), QImage::Format_RGB32);
        // The scratch's own pixels, rows as long as its own.
        m_image = QImage(scratch->bits(), size.width(), size.height(), scratch->bytesPerLine(), QImage::Format_RGB32);
    }
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(background);
    m_painter.emplace(&m_image);
    // The rectangle's corner is the image's origin.
    m_painter->translate(-m_rect.topLeft());
}

CMemDC::~CMemDC()
{
    // The painter on the image is ended before the image is drawn onto the target.
    m_painter.reset();
    m_target.drawImage(m_rect.topLeft(), m_image);
}

void CMemDC::PaintOr(const QPoint& at, const QImage& layer, const QRect& source)
{
    QPainter& painter = Painter();
    const double ratio = m_image.devicePixelRatio();
    // The direct path needs the same pixel format and ratio, at most a translation, no clip and
    // plain source-over. Anything else goes through the painter.
    const bool direct = layer.format() == m_image.format() && layer.devicePixelRatio() == ratio &&
                        painter.transform().type() <= QTransform::TxTranslate && !painter.hasClipping() &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!direct) {
        ::PaintOr(painter, at, layer, source);
        return;
    }
    // Everything in the image's own pixels.
    const QPointF origin = painter.transform().map(QPointF(at)) * ratio;
    const QRectF pixels = ImagePixels(layer, source);
    QRect target(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))), pixels.size().toSize());
    QPoint from = pixels.topLeft().toPoint();
    // The target is cut down to the buffer and to the part of the layer that exists from the
    // source's corner on.
    const QRect clipped = target & m_image.rect() & QRect(target.topLeft() - from, layer.size());
    if (clipped.isEmpty())
        return;
    // The source start moves by as much as the clip trimmed off the target's top and left.
    from += clipped.topLeft() - target.topLeft();
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    for (int y = 0; y < clipped.height(); ++y) {
        quint32* __restrict to = reinterpret_cast<quint32*>(bits + (clipped.top() + y) * stride) + clipped.left();
        const quint32* __restrict in = reinterpret_cast<const quint32*>(layer.constScanLine(from.y() + y)) + from.x();
        for (int x = 0; x < clipped.width(); ++x)
            to[x] |= in[x];
    }
}
