#pragma once

#include "web/qr_code.h"

#include <QWidget>

namespace shutterhand {

// Shows a QR code as dark modules on white, with the quiet zone scanners need, scaled to whole pixels
// per module and centred. Empty when given no text.
class QrCodeView : public QWidget {
    Q_OBJECT

public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    const QrCode& code() const { return m_code; }

    QSize sizeHint() const override { return {220, 220}; }
    QSize minimumSizeHint() const override { return {180, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QrCode m_code;
};

}  // namespace shutterhand
