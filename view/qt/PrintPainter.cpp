/*
 * Prepares and paints printed report pages. MakePrintResources builds the fonts, loads a logo and,
 * in demo mode, draws the demo picture. PrintTextWidthOf gives the page builder text widths in
 * those same fonts. PaintPrintPage then draws each laid-out item, scaling the page's
 * hundredth-millimetre units to the device, and skips a logo or picture that did not load.
 */
#include "view/qt/PrintPainter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>

#include "view/qt/ColorStatic.h"

namespace {

QFont PrintFontOf(PrintFont id)
{
    QFont font(QStringLiteral("Arial"));
    // Sizes are in page units, so the text scales with the page rather than with the device.
    font.setPixelSize(kPrintFontHeights[id]);
    // The text and event fonts are normal weight and the others bold; only the seconds font is
    // italic.
    font.setWeight(id == kPrintFontText || id == kPrintFontEvent ? QFont::Normal : QFont::Bold);
    font.setItalic(id == kPrintFontSeconds);
    return font;
}

QPolygon PolygonOf(const std::vector<PrintPoint>& points)
{
    QPolygon polygon;
    polygon.reserve(int(points.size()));
    for (const PrintPoint& p : points)
        polygon.append(QPoint(p.x, p.y));
    return polygon;
}

QRectF RectOf(const PrintItem& item)
{
    // Image items give two opposite corners in their first two points.
    return QRectF(QPointF(item.points[0].x, item.points[0].y), QPointF(item.points[1].x, item.points[1].y));
}

}  // namespace

PrintResources MakePrintResources(bool demoMode, const ProgramFolders& folders)
{
    PrintResources r;
    for (int i = 0; i < kPrintFontCount; ++i)
        r.fonts[std::size_t(i)] = PrintFontOf(PrintFont(i));
    // The practice's own logo may be the user's copy; the maker's ships.
    for (const std::filesystem::path& path :
         {FindUserOrProgramFile(folders, "customlogo.bmp"), FindProgramFile(folders, "logo.bmp")}) {
        // The custom logo is tried first, and the first file that loads wins. An empty path is
        // skipped, and if neither file loads the logo stays null.
        if (!path.empty() && r.logo.load(QString::fromStdString(path.string())))
            break;
    }
    if (demoMode)
        r.demoPicture = MakeDemoPicture();
    return r;
}

QImage MakeDemoPicture()
{
    QImage image(1000, 1300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(330);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xE4, 0xE4, 0xE4));
    painter.translate(500, 650);
    painter.rotate(-52);
    // The text is drawn centred on the picture's middle after the axes are turned, so it runs
    // diagonally across a transparent picture.
    painter.drawText(QRectF(-700, -250, 1400, 500), Qt::AlignCenter, QStringLiteral("DEMO"));
    return image;
}

PrintTextWidth PrintTextWidthOf(const PrintResources& resources)
{
    // QFontMetricsF has no default constructor, so one entry is spelled out for each font.
    std::array<QFontMetricsF, kPrintFontCount> metrics = {
        QFontMetricsF(resources.fonts[0]), QFontMetricsF(resources.fonts[1]), QFontMetricsF(resources.fonts[2]),
        QFontMetricsF(resources.fonts[3]), QFontMetricsF(resources.fonts[4]),
    };
    return [metrics](PrintFont font, const std::string& text) {
        // Widths round up to whole page units.
        return int32_t(std::ceil(metrics[font].horizontalAdvance(QString::fromStdString(text))));
    };
}

void PaintPrintPage(QPainter& painter, const PrintPage& page, const PrintResources& resources, double dotsPerInch)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An inch is 2540 hundredths of a millimetre, so at 600 dpi one page unit is 600 / 2540, about
    // 0.24 device pixels.
    painter.scale(dotsPerInch / 2540.0, dotsPerInch / 2540.0);
    // The page origin moves before the page's own scale applies, so the origin is in unscaled page
    // units.
    painter.translate(page.origin.x, page.origin.y);
    painter.scale(page.scale, page.scale);
    for (const PrintItem& item : page.items) {
        const QColor color = ToQColor(item.color);
        switch (item.kind) {
        case PrintItemKind::kText: {
            const QFont& font = resources.fonts[item.font];
            painter.setFont(font);
            painter.setPen(color);
            const PrintPoint at = item.points.front();
            // drawText puts the baseline at the point given; adding the ascent makes the item's
            // point the top of the text.
            painter.drawText(QPointF(at.x, at.y + QFontMetricsF(font).ascent()), QString::fromStdString(item.text));
            break;
        }
        case PrintItemKind::kLine: {
            QPen pen(color);
            pen.setWidth(item.pen);
            // Flat caps end each line exactly at its points.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(PolygonOf(item.points));
            break;
        }
        case PrintItemKind::kPolygon:
            // A zero-width pen draws a one-device-pixel outline at any scale.
            painter.setPen(QPen(color, 0));
            painter.setBrush(color);
            painter.drawPolygon(PolygonOf(item.points));
            break;
        case PrintItemKind::kLogo:
            if (!resources.logo.isNull())
                painter.drawImage(RectOf(item), resources.logo);
            break;
        case PrintItemKind::kDemoPicture:
            if (!resources.demoPicture.isNull())
                painter.drawImage(RectOf(item), resources.demoPicture);
            break;
        }
    }
    // Restoring hands the caller back its own transform and render hints.
    painter.restore();
}
