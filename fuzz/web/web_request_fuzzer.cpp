// Any bytes as the parts of a request: the input is split at NUL bytes into the path, the query, the
// Host and the User-Agent header. Resolving the path never climbs above the root and never hands out a
// path with a backslash, a NUL byte or a dot segment; the log line is one line, whatever the client sent;
// escaped page text holds no character that could open markup or end an attribute.

#include "web/access_log.h"
#include "web/gallery_page.h"
#include "web/request_path.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace shutterhand;

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "%s: %s\n", what, detail.constData());
    std::abort();
}

void checkPath(const QByteArray& path)
{
    const RequestTarget target = ResolveRequestPath(path);
    if (!target.uriStem.startsWith(u'/'))
        fail("log stem without leading slash", target.uriStem.toUtf8());
    if (target.refused)
        return;
    const QString& relative = target.relativePath;
    if (!relative.startsWith(u'/') || relative.endsWith(u'/'))
        fail("relative path not below the root", relative.toUtf8());
    if (relative.contains(u'\\') || relative.contains(QChar(0)) || relative.contains(QStringLiteral("//")))
        fail("unsafe relative path", relative.toUtf8());
    for (const QStringView segment : QStringView(relative).mid(1).split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            fail("dot or empty segment left in", relative.toUtf8());
    }
    const bool gallery = relative.section(u'/', -1).compare(kDefaultDocument, Qt::CaseInsensitive) == 0;
    if (gallery != target.galleryPage)
        fail("gallery page decided wrongly", relative.toUtf8());
}

void checkLogLine(const QList<QByteArray>& parts)
{
    AccessLogEntry entry;
    entry.siteName = QStringLiteral("Shutterhand");
    entry.uriStem = DecodeUrlPath(parts.value(0));
    entry.uriQuery = QString::fromUtf8(parts.value(1));
    entry.serverAddress = QString::fromUtf8(parts.value(2));
    entry.userAgent = QString::fromUtf8(parts.value(3));
    entry.method = QStringLiteral("GET");
    entry.status = QStringLiteral("200");
    entry.time = QDateTime(QDate(2024, 12, 9), QTime(12, 0));
    const QByteArray line = FormatAccessLogLine(entry);
    if (!line.endsWith("\r\n"))
        fail("log line without its end", line);
    const QByteArray body = line.chopped(2);
    if (body.contains('\r') || body.contains('\n') || body.contains('\0'))
        fail("log line broken", line);
    for (const char c : body) {
        if (static_cast<unsigned char>(c) < 0x20)
            fail("control character in the log", line);
    }
}

void checkEscaping(const QByteArray& text)
{
    const QString decoded = QString::fromUtf8(text);
    const QByteArray html = HtmlEscape(decoded);
    for (const char c : html) {
        if (c == '<' || c == '>' || c == '"' || c == '\'' || static_cast<unsigned char>(c) >= 0x80
            || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            fail("unescaped character in page text", html);
    }
    for (const char c : UrlEscapeName(decoded)) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '%';
        if (!safe)
            fail("unsafe character in a link", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    checkPath(parts.value(0));
    checkLogLine(parts);
    checkEscaping(parts.value(0));
    return 0;
}
