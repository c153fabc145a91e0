/*
 * Draws each toolbar picture with QPainter shapes whose coordinates are fractions of the requested
 * width and height, so every size keeps the same proportions. PictureIcon paints each picture into
 * transparent pixmaps at scale 1 and scale 2, marks the second with a device pixel ratio of 2, and
 * puts both into one QIcon so that high-density screens use the sharper one. The colours are
 * shared constants.
 */
#include "toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantrel {
namespace {

const QColor Blue(0x1f, 0x6f, 0xeb);
const QColor Red(0xcf, 0x22, 0x2e);
const QColor Green(0x1a, 0x7f, 0x37);
const QColor Grey(0x57, 0x60, 0x6a);

// An arrow pointing left; the forward arrows are its mirror image.
void arrow(QPainter& p, double w, double h, bool left) {
    QPainterPath path;
    // The tip is at (0.1w, 0.5h), the head spans 0.15h to 0.85h, and the shaft runs from 0.5w to
    // 0.9w between 0.36h and 0.64h.
    path.moveTo(w * 0.1, h / 2);
    path.lineTo(w * 0.5, h * 0.15);
    path.lineTo(w * 0.5, h * 0.36);
    path.lineTo(w * 0.9, h * 0.36);
    path.lineTo(w * 0.9, h * 0.64);
    path.lineTo(w * 0.5, h * 0.64);
    path.lineTo(w * 0.5, h * 0.85);
    path.closeSubpath();
    p.save();
    if (!left) {
        // The translate and the scale map x to w − x, so the tip moves to 0.9w; save and restore
        // keep that transform from reaching later drawing.
        p.translate(w, 0);
        p.scale(-1, 1);
    }
    // Left arrows are blue and right ones green.
    p.fillPath(path, left ? Blue : Green);
    p.restore();
}

void draw(QPainter& p, Picture picture, double w, double h) {
    // Pen widths and the star's radii scale with the shorter side, so a wide picture does not get
    // thick strokes.
    const double s = std::min(w, h);
    switch (picture) {
    case Picture::Back:
        arrow(p, w, h, true);
        break;
    case Picture::Forward:
    // Go draws the same green arrow as Forward.
    case Picture::Go:
        arrow(p, w, h, false);
        break;
    case Picture::Refresh: {
        p.setPen(QPen(Green, s * 0.12, Qt::SolidLine, Qt::FlatCap));
        const QRectF ring(w * 0.2, h * 0.2, w * 0.6, h * 0.6);
        // Qt measures arcs in 1/16 of a degree: the ring starts at 60° and turns 290°
        // anticlockwise, leaving a 70° gap at the upper right where the arrow head is drawn.
        p.drawArc(ring, 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(w * 0.62, h * 0.05);
        head.lineTo(w * 0.9, h * 0.28);
        head.lineTo(w * 0.58, h * 0.38);
        head.closeSubpath();
        p.fillPath(head, Green);
        break;
    }
    case Picture::Stop: {
        p.setBrush(Red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
        // The white cross is drawn with round caps on top of the red disc.
        p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w * 0.35, h * 0.35), QPointF(w * 0.65, h * 0.65));
        p.drawLine(QPointF(w * 0.65, h * 0.35), QPointF(w * 0.35, h * 0.65));
        break;
    }
    case Picture::Home: {
        QPainterPath roof;
        roof.moveTo(w * 0.5, h * 0.1);
        roof.lineTo(w * 0.92, h * 0.5);
        roof.lineTo(w * 0.08, h * 0.5);
        roof.closeSubpath();
        p.fillPath(roof, Red);
        // The body overlaps the roof by 0.02h, so no gap shows between them.
        p.fillRect(QRectF(w * 0.2, h * 0.48, w * 0.6, h * 0.42), Blue);
        p.fillRect(QRectF(w * 0.42, h * 0.62, w * 0.16, h * 0.28), Qt::white);
        break;
    }
    case Picture::Rebrand: {
        QPainterPath star;
        // Ten points alternate between an outer radius of 0.45s and an inner one of 0.2s, 36°
        // apart, starting straight up at −90°; the first point opens the path.
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 ? 0.2 : 0.45) * s;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF point(w / 2 + radius * std::cos(angle), h / 2 + radius * std::sin(angle));
            i ? star.lineTo(point) : star.moveTo(point);
        }
        star.closeSubpath();
        p.fillPath(star, QColor(0xbf, 0x87, 0x00));
        break;
    }
    case Picture::Address: {
        p.setPen(QPen(Blue, s * 0.1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
        p.drawLine(QPointF(w * 0.1, h * 0.5), QPointF(w * 0.9, h * 0.5));
        // A narrower ellipse, 0.36w wide, draws the meridian over the globe's equator line.
        p.drawEllipse(QRectF(w * 0.32, h * 0.1, w * 0.36, h * 0.8));
        break;
    }
    case Picture::Menu: {
        QPainterPath down;
        // The menu triangle spans the full width and points down.
        down.moveTo(0, h * 0.42);
        down.lineTo(w, h * 0.42);
        down.lineTo(w * 0.5, h * 0.58);
        down.closeSubpath();
        p.fillPath(down, Grey);
        break;
    }
    }
}

} // namespace

QIcon PictureIcon(Picture picture, int width, int height) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        // A 16 by 16 picture is painted into a 32 by 32 pixmap at scale 2; the device pixel ratio
        // then gives it a logical size of 16 by 16.
        QPixmap pixmap(width * scale, height * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, picture, width * scale, height * scale);
        // Painting ends before the pixmap's ratio is changed and the pixmap is copied into the
        // icon.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vantrel
