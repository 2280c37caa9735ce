#pragma once

#include "config/system_config.h"

#include <QString>

namespace shutterhand {

// The FTP account of the push, as text copies of its five system variables.
struct FtpAccount {
    QString host;      // ftphost: a host name or address; "ftps://" or "sftp://" in front choose the protocol
    QString port;      // ftpport: decimal text; empty gives the protocol's usual port
    QString userName;  // ftpusername
    QString password;  // ftppassword: never written to a log line or an error text
    QString hostDir;   // ftphostdir: the folder on the server that receives the pictures
};

// Reads the account from the system variables; a missing variable gives the empty text.
FtpAccount LoadFtpAccount(const TVarContainer& vars);

// The error entries of the push, one for each step that can fail.
namespace ftperror {
inline const QString Login = QStringLiteral("Fehler beim FTP- Login");
inline const QString ChangeDirectory = QStringLiteral("Fehler beim Wechsel in das Verzeichnis");
inline const QString BinaryMode = QStringLiteral("Fehler beim Wechsel in den Binary-Mode");
// "Fehler beim Hochladen der Datei " and the file name between double quotes.
QString upload(const QString& fileName);
}  // namespace ftperror

}  // namespace shutterhand
