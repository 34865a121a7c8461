// Build tool: makes the icon resources of the GUI programs from icons.map.
//   wpqg_icons <icons.map> <theme folder> <output folder> <resource file>
// For every line it writes <output>/<name> at the size the name gives and
// <output>/<name without .png>@2x.png at twice that size, then the Qt
// resource file listing both under the prefix "/images". Any line that
// cannot be made fails the build with a message naming it.
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace
{

QString g_theme;

// The size is the number before "px.png" at the end of the name: chart_32px.png gives 32. A name
// without that ending gives 16.
int SizeOf(const QString& name)
{
    QRegularExpressionMatch m = QRegularExpression("_(\\d+)px\\.png$").match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 16;
}

// The theme's PNG of exactly that size, else its SVG rendered to size.
QImage ThemeImage(const QString& icon, int size)
{
    // Both %2 places take the size, so "folder" at 32 is sought as 32x32/folder.png in the theme.
    QString png = QString("%1/%2x%2/%3.png").arg(g_theme).arg(size).arg(icon);
    QImage image;
    if (QFileInfo::exists(png) && image.load(png) && image.width() == size) return image;
    QSvgRenderer svg(QString("%1/scalable/%2.svg").arg(g_theme, icon));
    if (!svg.isValid()) return QImage();
    image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, size, size));
    return image;
}

// Simple drawn pictures for what the theme lacks, in a Tango-like style: a
// dark outline around a colour fill.
QImage Drawn(const QString& shape, const QColor& color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Every shape is drawn on a 16 by 16 grid and scaled: at size 32 the factor is 2 and the
    // outline becomes 2 pixels wide. An edge at 1.5 with a pen of 1 covers 1 to 2, a whole pixel
    // at size 16.
    p.scale(size / 16.0, size / 16.0);
    QPen outline(color.darker(160), 1.0);
    p.setPen(outline);
    if (shape == "pie") {
        QRectF r(1.5, 1.5, 13, 13);
        p.setBrush(QColor("#edd400"));
        p.drawEllipse(r);
        p.setBrush(color);
        // drawPie counts in sixteenths of a degree, counterclockwise from three o'clock. This
        // slice runs from 90 to 290, the red one from there to 360, and the last quarter shows the
        // yellow ellipse.
        p.drawPie(r, 90 * 16, 200 * 16);
        p.setBrush(QColor("#cc0000"));
        p.drawPie(r, 290 * 16, 70 * 16);
    } else if (shape == "bars") {
        const double heights[] = {5, 9, 13};
        for (int i = 0; i < 3; ++i) {
            // The bars darken towards the given colour: lighter(170), lighter(150), then the
            // colour itself.
            p.setBrush(i == 2 ? color : color.lighter(130 + 20 * (2 - i)));
            // All bars stand on y 14.5; the second, 9 high, starts at x 6 and y 5.5.
            p.drawRect(QRectF(1.5 + i * 4.5, 14.5 - heights[i], 3.5, heights[i]));
        }
    } else if (shape == "database") {
        p.setBrush(color.lighter(140));
        QPainterPath body;
        body.moveTo(2.5, 3.5);
        body.lineTo(2.5, 12.5);
        // arcTo takes whole degrees, unlike drawArc below. Half a turn from 180 follows the lower
        // rim from the left side to 13.5, 12.5.
        body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
        body.lineTo(13.5, 3.5);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(color);
        // Drawn after the body to cover the straight edge that closeSubpath left at y 3.5.
        p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2.5, 6.5, 11, 4), 180 * 16, 180 * 16);
    } else if (shape == "filter") {
        QPainterPath funnel;
        funnel.moveTo(1.5, 2.5);
        funnel.lineTo(14.5, 2.5);
        funnel.lineTo(9.5, 8.5);
        funnel.lineTo(9.5, 13.5);
        funnel.lineTo(6.5, 14.5);
        funnel.lineTo(6.5, 8.5);
        funnel.closeSubpath();
        p.setBrush(color);
        p.drawPath(funnel);
    } else if (shape == "check") {
        QPainterPath tick;
        tick.moveTo(1.5, 8.5);
        tick.lineTo(4.5, 5.5);
        tick.lineTo(6.5, 8.0);
        tick.lineTo(12.0, 1.5);
        tick.lineTo(14.5, 4.0);
        tick.lineTo(6.5, 14.0);
        tick.closeSubpath();
        p.setBrush(color);
        p.drawPath(tick);
    } else if (shape == "play") {
        QPainterPath triangle;
        triangle.moveTo(3.5, 1.5);
        triangle.lineTo(14.0, 8.0);
        triangle.lineTo(3.5, 14.5);
        triangle.closeSubpath();
        p.setBrush(color);
        p.drawPath(triangle);
    } else if (shape == "pause") {
        p.setBrush(color);
        p.drawRoundedRect(QRectF(3.5, 2.5, 3.5, 11), 1, 1);
        p.drawRoundedRect(QRectF(9.0, 2.5, 3.5, 11), 1, 1);
    } else if (shape == "stop") {
        p.setBrush(color);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
    } else if (shape == "arrow-up" || shape == "arrow-right") {
        // The right arrow is the up arrow turned: a point x, y lands at 16 - y, x, so the tip at
        // 8, 1.5 moves to 14.5, 8.
        if (shape == "arrow-right") {
            p.translate(16, 0);
            p.rotate(90);
        }
        QPainterPath arrow;
        arrow.moveTo(8, 1.5);
        arrow.lineTo(14.5, 8);
        arrow.lineTo(10.5, 8);
        arrow.lineTo(10.5, 14.5);
        arrow.lineTo(5.5, 14.5);
        arrow.lineTo(5.5, 8);
        arrow.lineTo(1.5, 8);
        arrow.closeSubpath();
        p.setBrush(color);
        p.drawPath(arrow);
    } else {
        // A null image marks an unknown shape, which Make reports as an error.
        return QImage();
    }
    return image;
}

// The prefix picks the maker: "tango:folder" asks the theme for "folder", and "draw:play:#00ff00"
// draws that shape in that colour. Any other form gives a null image.
QImage Picture(const QString& source, int size)
{
    if (source.startsWith("tango:")) return ThemeImage(source.mid(6), size);
    QStringList parts = source.split(':');
    if (parts.size() == 3 && parts[0] == "draw") return Drawn(parts[1], QColor(parts[2]), size);
    return QImage();
}

QImage Gray(const QImage& source)
{
    // A premultiplied pixel may not hold a colour above its alpha, so the lightening below needs
    // plain ARGB32.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int g = qGray(row[x]);
            // Goes a third of the way to white: 0 becomes 85, 120 becomes 165, and 255 stays.
            g = g + (255 - g) / 3; // lighter, as a disabled picture
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    }
    return image;
}

// The fields are name, picture, emblem and "gray", the last two optional; "-" holds the emblem's
// place when only gray is wanted. A null result comes with a text in error, which main needs to
// tell it from a failed save.
QImage Make(const QStringList& fields, int size, QString* error)
{
    QImage image = Picture(fields[1], size);
    if (image.isNull()) {
        *error = "no picture " + fields[1];
        return image;
    }
    // Done before the emblem is laid on, so the emblem keeps its colours.
    if (fields.size() > 3 && fields[3] == "gray") image = Gray(image);
    if (fields.size() > 2 && fields[2] != "-") {
        // Half the picture, 2 more from size 32 up, and at least 8: 16 gives 8, 32 gives 18, 48
        // gives 26. At 32 the emblem starts at 14, 14 and ends in the lower right corner.
        int small = qMax(8, size / 2 + (size >= 32 ? 2 : 0));
        QImage emblem = Picture(fields[2], small);
        if (emblem.isNull()) {
            *error = "no emblem " + fields[2];
            return QImage();
        }
        QPainter p(&image);
        p.drawImage(size - small, size - small, emblem);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which reads it when built; the tool then runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after the application object is made, since that takes Qt's own options out of argc.
    if (argc != 5) {
        fprintf(stderr, "usage: wpqg_icons <icons.map> <theme folder> <output folder> <resource file>\n");
        return 2;
    }
    g_theme = argv[2];
    QString out = argv[3];
    QFile map(argv[1]);
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fprintf(stderr, "wpqg_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    QString qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n";
    int line = 0;
    while (!map.atEnd()) {
        // Counted before blank and comment lines are skipped, so messages give the line number of
        // the map itself.
        ++line;
        QString text = QString::fromUtf8(map.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith('#')) continue;
        QStringList fields = text.split(QRegularExpression("\\s+"));
        if (fields.size() < 2) {
            fprintf(stderr, "%s:%d: a name and a picture are needed\n", argv[1], line);
            return 1;
        }
        int size = SizeOf(fields[0]);
        QString twice = QString(fields[0]).replace(QRegularExpression("\\.png$"), "@2x.png");
        for (auto [name, pixels] : {std::pair{fields[0], size}, std::pair{twice, size * 2}}) {
            QString error;
            QImage image = Make(fields, pixels, &error);
            if (image.isNull() || !image.save(out + "/" + name, "PNG")) {
                fprintf(stderr, "%s:%d: cannot make %s: %s\n", argv[1], line, qPrintable(name),
                        qPrintable(error.isEmpty() ? "cannot write" : error));
                return 1;
            }
            // Qt's resource compiler resolves these names from the folder of the resource file, so
            // that file belongs in the output folder.
            qrc += QString("  <file>%1</file>\n").arg(name);
        }
    }
    qrc += "</qresource>\n</RCC>\n";
    // Opened only once every picture is made, so a line that fails leaves an existing resource
    // file unchanged.
    QFile resource(argv[4]);
    if (!resource.open(QIODevice::WriteOnly | QIODevice::Text) || resource.write(qrc.toUtf8()) < 0) {
        fprintf(stderr, "wpqg_icons: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
