/*
 * Parses binding lines, reads the web server's text files as lines and writes the binding list
 * back to its file.
 */
#include "web/web_files.h"

#include "common/legacy_text.h"

#include <QFile>

namespace shutterhand {

WebBinding ParseBinding(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    // A line without a colon is all address, with an empty port.
    if (colon < 0)
        return {line, QString()};
    return {line.left(colon), line.mid(colon + 1)};
}

QStringList ReadWebFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return splitTextLines(decodeLegacyText(file.readAll()));
}

FileResult SaveBindings(const QString& path, const QStringList& bindings)
{
    QByteArray bytes;
    for (const QString& binding : bindings)
        bytes += binding.toUtf8() + "\r\n";
    return writeFileAtomically(path, bytes);
}

}  // namespace shutterhand
