#pragma once

#include <QByteArrayView>
#include <QString>

namespace shutterhand {

// The file name every request path ending in "/" asks for, and the name that gets the gallery page.
inline const QString kDefaultDocument = QStringLiteral("index.html");

// Where a request path leads below the document root.
struct RequestTarget {
    // The path would leave the document root (".." above it), holds a backslash or a NUL byte, or is
    // empty: it is answered with 404 and never touches the file system.
    bool refused = true;
    // The URL-decoded path as the log shows it: below the root, starting with "/", the default document
    // appended when it ends in "/". Control characters are left in; the log writer removes them.
    QString uriStem;
    // For an accepted path: the normalised path below the root ("/" + segments, no "." or ".." or empty
    // segments), the default document appended when the request ended in "/".
    QString relativePath;
    // Whether the request asks for the gallery page: its last segment is "index.html" in any letter case.
    bool galleryPage = false;
};

// Decodes %XX escapes into bytes and the bytes as UTF-8 (bytes that are no valid UTF-8 as Windows-1252,
// like the program's old text files). A "%" without two hex digits stays as it is.
QString DecodeUrlPath(QByteArrayView encoded);

// Resolves a request's path, percent-encoded as it came in, to a path below the document root.
RequestTarget ResolveRequestPath(QByteArrayView encodedPath);

// Whether `filePath` (an existing file) really lies below `rootDir` once symbolic links are followed. The
// canonical root is passed in so that a server resolves it once per start, not once per request.
bool IsInsideRoot(const QString& canonicalRoot, const QString& filePath);

}  // namespace shutterhand
