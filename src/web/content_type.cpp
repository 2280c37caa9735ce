/*
 * Maps a file path to a Content-Type value by its extension alone. A fixed table of common web and
 * image types answers first, case-insensitively; anything else goes to Qt's MIME database matched
 * by file name only, never by content.
 */
#include "web/content_type.h"

#include <QHash>
#include <QMimeDatabase>

namespace shutterhand {

QByteArray ContentTypeFor(const QString& path)
{
    // The gallery's own files first, without asking the MIME database on every request.
    static const QHash<QString, QByteArray> common{
        {QStringLiteral("jpg"), "image/jpeg"},        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},         {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},       {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("ico"), "image/x-icon"},      {QStringLiteral("css"), "text/css"},
        {QStringLiteral("html"), "text/html"},        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("js"), "text/javascript"},    {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("json"), "application/json"}, {QStringLiteral("avi"), "video/x-msvideo"},
    };
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // The dot must come after the last slash, so "/a.b/file" has no extension while "/photo.JPG"
    // looks up "jpg" and gets image/jpeg; with neither character both indexes are -1 and the table
    // is skipped.
    if (dot > slash) {
        const auto known = common.constFind(path.mid(dot + 1).toLower());
        if (known != common.constEnd())
            return *known;
    }
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Both an invalid type and the database's default type, which it gives for unknown extensions,
    // become application/octet-stream.
    return type.isValid() && !type.isDefault() ? type.name().toLatin1() : QByteArrayLiteral("application/octet-stream");
}

}  // namespace shutterhand
