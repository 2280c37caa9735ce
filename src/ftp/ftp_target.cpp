#include "ftp/ftp_target.h"

#include <QUrl>

namespace shutterhand {

namespace {

struct SchemePrefix {
    const char* prefix;
    FtpProtocol protocol;
};

// "ftp://" is accepted too, since users copy addresses from their browser.
const SchemePrefix kPrefixes[] = {
    {"ftps://", FtpProtocol::FtpTls},
    {"sftp://", FtpProtocol::Sftp},
    {"ftp://", FtpProtocol::Ftp},
};

int defaultPort(FtpProtocol protocol) { return protocol == FtpProtocol::Sftp ? 22 : 21; }

const char* urlScheme(FtpProtocol protocol) { return protocol == FtpProtocol::Sftp ? "sftp" : "ftp"; }

// One path segment, percent-encoded, so that blanks, '#', '?' and '%' in folder and file names reach the
// server as they are written.
QByteArray encodedSegment(const QString& segment) { return QUrl::toPercentEncoding(segment); }

// The folder as a URL path: every segment encoded, the separators kept. An absolute FTP folder starts
// with an encoded slash, which libcurl hands to the server as the leading "/" of the CWD argument; SFTP
// paths are absolute by nature, and "~/" makes a relative one start in the user's home.
QByteArray folderPath(FtpProtocol protocol, const QString& hostDir)
{
    QString dir = hostDir;
    const bool absolute = dir.startsWith(u'/');
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    QByteArray path = "/";
    if (absolute)
        path += protocol == FtpProtocol::Sftp ? "" : "%2F";
    else if (protocol == FtpProtocol::Sftp)
        path += "~/";
    const QStringList segments = dir.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            path += '/';
        path += encodedSegment(segments[i]);
    }
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// An IPv6 address goes between brackets; libcurl turns an international host name into its ASCII form.
QString hostInUrl(const QString& hostName) { return hostName.contains(u':') ? u'[' + hostName + u']' : hostName; }

}  // namespace

QByteArray FtpTarget::serverUrl() const
{
    return QByteArray(urlScheme(protocol)) + "://" + hostInUrl(hostName).toUtf8() + ':' + QByteArray::number(port)
        + '/';
}

QByteArray FtpTarget::folderUrl() const { return serverUrl().chopped(1) + folderPath(protocol, hostDir); }

QByteArray FtpTarget::fileUrl(const QString& fileName) const { return folderUrl() + encodedSegment(fileName); }

QString FtpTarget::displayName() const
{
    const char* scheme = protocol == FtpProtocol::FtpTls ? "ftps" : urlScheme(protocol);
    return QString::fromLatin1(scheme) + QStringLiteral("://") + hostInUrl(hostName) + u':' + QString::number(port);
}

Result<FtpTarget, QString> ParseFtpTarget(const FtpAccount& account)
{
    FtpTarget target;
    QString host = account.host.trimmed();
    for (const SchemePrefix& scheme : kPrefixes) {
        if (host.startsWith(QLatin1String(scheme.prefix), Qt::CaseInsensitive)) {
            target.protocol = scheme.protocol;
            host = host.mid(qsizetype(qstrlen(scheme.prefix)));
            break;
        }
    }
    // A path after the host (copied from an address) is not part of the server's name.
    if (const qsizetype slash = host.indexOf(u'/'); slash >= 0)
        host.truncate(slash);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        return QStringLiteral("Es ist kein FTP- Server eingestellt (ftphost).");
    for (const QChar c : host) {
        if (c.isSpace() || c.unicode() < 0x20 || QStringLiteral("@[]#?\\%").contains(c))
            return QStringLiteral("Der FTP- Server \"%1\" ist kein gültiger Host- Name.").arg(host);
    }
    // One colon is a port written into the host name; an IPv6 address has at least two.
    if (host.count(u':') == 1)
        return QStringLiteral("Der FTP- Server \"%1\" enthält einen Port; der Port gehört in ftpport.").arg(host);
    target.hostName = host;

    const QString port = account.port.trimmed();
    if (port.isEmpty()) {
        target.port = defaultPort(target.protocol);
    } else {
        bool ok = false;
        target.port = port.toInt(&ok, 10);
        if (!ok || target.port < 1 || target.port > 65535)
            return QStringLiteral("Der FTP- Port \"%1\" ist keine Portnummer (1 bis 65535).").arg(port);
    }
    target.hostDir = account.hostDir;
    return target;
}

}  // namespace shutterhand
