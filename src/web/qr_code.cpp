#include "web/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace shutterhand {

namespace {

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

constexpr int kQuietZone = 4;

}  // namespace

QrCode QrCode::encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QrCode code;
    if (bytes.isEmpty())
        return code;
    const std::unique_ptr<QRcode, QrFree> encoded(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M));
    if (!encoded || encoded->width <= 0)
        return code;
    code.m_size = encoded->width;
    code.m_modules.resize(static_cast<qsizetype>(code.m_size) * code.m_size);
    for (qsizetype i = 0; i < code.m_modules.size(); ++i)
        code.m_modules[i] = (encoded->data[i] & 1) != 0;  // bit 0 of each byte is the module's colour
    return code;
}

QString QrCode::terminalText() const
{
    if (isEmpty())
        return {};
    // Light modules are printed as full blocks (the terminal's text colour, light on the usual dark
    // terminal) and dark modules as blanks, so that a phone sees dark modules on a light square.
    const auto light = [this](int x, int y) {
        if (x < 0 || y < 0 || x >= m_size || y >= m_size)
            return true;
        return !dark(x, y);
    };
    QString text;
    for (int y = -kQuietZone; y < m_size + kQuietZone; y += 2) {
        for (int x = -kQuietZone; x < m_size + kQuietZone; ++x) {
            const bool upper = light(x, y);
            const bool lower = y + 1 < m_size + kQuietZone ? light(x, y + 1) : false;
            if (upper && lower)
                text += QChar(0x2588);  // full block
            else if (upper)
                text += QChar(0x2580);  // upper half block
            else if (lower)
                text += QChar(0x2584);  // lower half block
            else
                text += u' ';
        }
        text += u'\n';
    }
    return text;
}

}  // namespace shutterhand
