#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace shutterhand {

// A QR code as a square of dark and light modules, made with libqrencode.
class QrCode {
public:
    // Encodes the text (UTF-8, 8-bit mode, error correction M); an empty code when it cannot.
    static QrCode encode(const QString& text);

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    bool dark(int x, int y) const { return m_modules[y * m_size + x]; }

    // The code in a terminal's block characters, two module rows per text line, with the quiet zone of
    // four light modules around it that scanners need. Light modules are drawn in the terminal's text
    // colour and dark ones as blanks, which reads right on the usual light-on-dark terminal.
    QString terminalText() const;

private:
    int m_size = 0;
    QList<bool> m_modules;
};

}  // namespace shutterhand
