/*
 * Draws the QrCode made from the text set with setText, centred on a white square that includes a
 * four-module quiet zone, using a whole-pixel scale per module.
 */
#include "web/widgets/qr_code_view.h"

#include <QPainter>

namespace shutterhand {

namespace {

constexpr int kQuietZone = 4;

}  // namespace

QrCodeView::QrCodeView(QWidget* parent)
    : QWidget(parent)
{
    // Without this the layout could shrink the view below 180×180, where the scale would fall to
    // one pixel per module.
    setMinimumSize(minimumSizeHint());
}

void QrCodeView::setText(const QString& text)
{
    m_text = text;
    m_code = QrCode::encode(text);
    setToolTip(text);
    update();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    // With no code, nothing is painted, not even the white square, so the widget's own background
    // shows.
    if (m_code.isEmpty())
        return;
    QPainter painter(this);
    // Worked example: a 21-module code gives 29 modules. In a 220×200 widget the scale is 200/29 =
    // 6, the side is 174 and the origin is (23, 13).
    const int modules = m_code.size() + 2 * kQuietZone;
    // Whole pixels per module keep the edges sharp, which phones read far more reliably.
    const int scale = std::max(1, std::min(width(), height()) / modules);
    const int side = scale * modules;
    const QPoint origin((width() - side) / 2, (height() - side) / 2);
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    for (int y = 0; y < m_code.size(); ++y) {
        for (int x = 0; x < m_code.size(); ++x) {
            if (m_code.dark(x, y))
                painter.fillRect(origin.x() + (x + kQuietZone) * scale, origin.y() + (y + kQuietZone) * scale, scale,
                                 scale, Qt::black);
        }
    }
}

}  // namespace shutterhand
