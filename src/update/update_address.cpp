#include "update/update_address.h"

namespace shutterhand {

QString ldateParameter(const QString& UpdateVer)
{
    QString ldate = UpdateVer;
    return ldate.replace(u' ', u'_');
}

QUrl shortQueryUrl(const QString& UpdateURL, const QString& UpdateVer)
{
    return QUrl(UpdateURL + QStringLiteral("?ldate=") + ldateParameter(UpdateVer) + QStringLiteral("&short=1"),
                QUrl::TolerantMode);
}

QUrl listQueryUrl(const QString& UpdateURL, const QString& UpdateVer)
{
    return QUrl(UpdateURL + QStringLiteral("?ldate=") + ldateParameter(UpdateVer), QUrl::TolerantMode);
}

UpdateFileLocation fileLocationFromUpdateUrl(const QString& UpdateURL)
{
    UpdateFileLocation location;
    QString rest = UpdateURL;
    location.scheme = QStringLiteral("http");
    if (rest.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        location.scheme = QStringLiteral("https");
        rest.remove(0, 8);
    }
    rest.remove(QStringLiteral("http://"), Qt::CaseInsensitive);

    const qsizetype slash = rest.indexOf(u'/');
    location.host = slash < 0 ? rest : rest.left(slash);
    const QString scriptPath = slash < 0 ? QString() : rest.mid(slash + 1);
    // Only the last segment is the script. (Removing every occurrence of the script's name from the path
    // would also cut it out of folder names: "update/up" would give the folder "date/".)
    const QString folder = scriptPath.left(scriptPath.lastIndexOf(u'/') + 1);
    location.basePath = u'/' + folder + QStringLiteral("stuff/");
    return location;
}

QUrl fileDownloadUrl(const UpdateFileLocation& location, const QString& ofile)
{
    QUrl url;
    url.setScheme(location.scheme);
    url.setAuthority(location.host, QUrl::TolerantMode);
    url.setPath(location.basePath + ofile);
    return url;
}

}  // namespace shutterhand
