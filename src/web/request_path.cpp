#include "web/request_path.h"

#include "common/legacy_text.h"

#include <QFileInfo>
#include <QStringList>

namespace shutterhand {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

QString DecodeUrlPath(QByteArrayView encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 && hexValue(encoded[i + 2]) >= 0) {
            bytes.append(static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    return decodeLegacyText(bytes);
}

RequestTarget ResolveRequestPath(QByteArrayView encodedPath)
{
    RequestTarget target;
    QString decoded = DecodeUrlPath(encodedPath);
    if (!decoded.startsWith(u'/'))
        decoded.prepend(u'/');
    if (decoded.endsWith(u'/'))
        decoded += kDefaultDocument;
    target.uriStem = decoded;
    // A backslash is a path separator to Windows clients and to anyone who copies the folder there; a NUL
    // byte would cut the name short in the C library. Neither belongs in a name the gallery hands out.
    if (decoded.contains(u'\\') || decoded.contains(QChar(0)))
        return target;

    // Dot segments are resolved on the text alone, so that no ".." can climb above the root however the
    // file system looks; a path that would climb above it is refused, not clamped.
    QStringList segments;
    for (const QStringView segment : QStringView(decoded).split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (segments.isEmpty())
                return target;
            segments.removeLast();
            continue;
        }
        segments.append(segment.toString());
    }
    // A request that ended in "/." or "/.." names a folder, which gets the default document.
    const bool folder = decoded.endsWith(u"/.") || decoded.endsWith(u"/..");
    if (segments.isEmpty() || folder)
        segments.append(kDefaultDocument);
    target.relativePath = u'/' + segments.join(u'/');
    target.galleryPage = segments.last().compare(kDefaultDocument, Qt::CaseInsensitive) == 0;
    target.refused = false;
    return target;
}

bool IsInsideRoot(const QString& canonicalRoot, const QString& filePath)
{
    if (canonicalRoot.isEmpty())
        return false;
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    return canonical.startsWith(prefix);
}

}  // namespace shutterhand
