/*
 * Paints the updater's side picture entirely in code on each paint event. A vertical gradient
 * fills the widget, a camera built from rounded rectangles and two circles sits at about a third
 * of the height, two arcs with triangular heads circle it, and two centred lines of text sit
 * below. Positions follow the widget's width and height, but the shapes keep fixed pixel sizes.
 */
#include "update/widgets/wizard_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace shutterhand {

WizardPicture::WizardPicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PictureUpdate"));
}

void WizardPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from y 0 to y height, so its two colours always sit at the top and bottom
    // edges whatever the size.
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, QColor(0x10, 0x2a, 0x5c));
    band.setColorAt(1, QColor(0x05, 0x0c, 0x20));
    painter.fillRect(rect(), band);

    // A camera: body, viewfinder hump and lens.
    const QPointF centre(width() / 2.0, height() * 0.36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe8, 0xec, 0xf4));
    painter.drawRoundedRect(QRectF(centre.x() - 46, centre.y() - 28, 92, 60), 8, 8);
    painter.drawRoundedRect(QRectF(centre.x() - 18, centre.y() - 40, 36, 16), 4, 4);
    painter.setBrush(QColor(0x10, 0x2a, 0x5c));
    // The lens is two circles 2 px below the centre: a ring of radius 21 with a disc of radius 13
    // over it, so the ring shows 8 px wide.
    painter.drawEllipse(QPointF(centre.x(), centre.y() + 2), 21, 21);
    painter.setBrush(QColor(0x4f, 0x8c, 0xe8));
    painter.drawEllipse(QPointF(centre.x(), centre.y() + 2), 13, 13);

    // Two arrows around it, the sign of an update.
    QPen arrow(QColor(0x7f, 0xc2, 0x4a), 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arrow);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(centre.x() - 62, centre.y() - 60, 124, 124);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock; each arc
    // spans 140°, from 20° to 160° and from 200° to 340°, leaving 40° gaps at left and right.
    painter.drawArc(ring, 20 * 16, 140 * 16);
    painter.drawArc(ring, 200 * 16, 140 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(arrow.color());
    for (const double angle : {20.0, 200.0}) {
        const double radians = qDegreesToRadians(angle);
        // Each head sits at the start of its arc on the 62 px radius, with y subtracted because
        // screen y grows downward; for 20° the tip is about (centre.x + 58.3, centre.y − 21.2).
        const QPointF tip(centre.x() + 62 * std::cos(radians), centre.y() - 62 * std::sin(radians));
        const double direction = angle == 20.0 ? 1 : -1;
        QPainterPath head;
        head.moveTo(tip + QPointF(-9, 0));
        head.lineTo(tip + QPointF(9, 0));
        // A flat base 18 px wide, pointing 11 px down at 20° and 11 px up at 200°.
        head.lineTo(tip + QPointF(0, 11 * direction));
        head.closeSubpath();
        painter.drawPath(head);
    }

    painter.setPen(QColor(0xe8, 0xec, 0xf4));
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    painter.setFont(title);
    // Both rows are placed from 66% of the height; the subtitle row starts 26 px lower.
    painter.drawText(QRectF(0, height() * 0.66, width(), 30), Qt::AlignCenter, QStringLiteral("Shutterhand"));
    painter.setFont(font());
    painter.drawText(QRectF(0, height() * 0.66 + 26, width(), 24), Qt::AlignCenter, QStringLiteral("Online Update"));
}

}  // namespace shutterhand
