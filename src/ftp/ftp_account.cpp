/*
 * Copies the five FTP system variables into an FtpAccount as text, and builds the upload error
 * entry around a file name.
 */
#include "ftp/ftp_account.h"

namespace shutterhand {

FtpAccount LoadFtpAccount(const TVarContainer& vars)
{
    FtpAccount account;
    account.host = vars.GetValueByName(QStringLiteral("ftphost"));
    account.port = vars.GetValueByName(QStringLiteral("ftpport"));
    account.userName = vars.GetValueByName(QStringLiteral("ftpusername"));
    account.password = vars.GetValueByName(QStringLiteral("ftppassword"));
    account.hostDir = vars.GetValueByName(QStringLiteral("ftphostdir"));
    return account;
}

QString ftperror::upload(const QString& fileName)
{
    // The name is appended as given, so quotes inside it are not escaped.
    return QStringLiteral("Fehler beim Hochladen der Datei \"") + fileName + u'"';
}

}  // namespace shutterhand
