#pragma once

#include "common/atomic_file.h"
#include "common/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace shutterhand {

// One published file of the update server's catalog, updates.xml.
struct CatalogEntry {
    QString name;   // the file name at its destination
    QString dest;   // destination folder, usually "%WORKDIR%" + a folder of the program folder
    QString ofile;  // path below the folder "stuff/"
    QString date;   // when it was published: "yyyy-MM-dd HH:mm:ss", UTC
    bool operator==(const CatalogEntry&) const = default;
};

// The date format of the catalog, of `requestdate` and thus of UpdateVer. Dates in this form compare as text.
QString formatUpdateDate(const QDateTime& time);
// A date of that form, also with "_" in place of the blank (as the query sends it); an invalid date
// for any other text.
QDateTime parseUpdateDate(const QString& text);

// Reads updates.xml: `file` elements with name, dest, ofile and date below the root element.
Result<QList<CatalogEntry>, QString> readCatalog(const QByteArray& xml);
QByteArray formatCatalog(const QList<CatalogEntry>& entries);

// The catalog of every file below `root`/stuff/: its path there is `ofile`, its name the file name, its
// destination the same folder in the program folder, its date its modification time.
Result<QList<CatalogEntry>, QString> catalogOfStuff(const QString& root);
// Writes `root`/updates.xml from the files below `root`/stuff/; the number of files, or the error.
Result<qsizetype, QString> MakeUpdate(const QString& root);

// The answers of the update script. Files count as newer when their date is after `ldate`; an empty or
// unreadable `ldate` makes every file newer.
QList<CatalogEntry> entriesNewerThan(const QList<CatalogEntry>& catalog, const QString& ldate);
// The short answer: <resultcount value="N"/>.
QByteArray shortAnswer(qsizetype count);
// The list of files: `requestdate` (the newest date of the catalog, so that the next query asks for what is
// published after it), `resultcount` and one `file` element each, with the `sha256` of its bytes when known.
// `digestOf` gives the digest of an entry's file, or the empty text when the file cannot be read.
QByteArray listAnswer(const QList<CatalogEntry>& catalog, const QList<CatalogEntry>& newer,
                      const std::function<QString(const CatalogEntry&)>& digestOf);

}  // namespace shutterhand
