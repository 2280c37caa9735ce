/*
 * Names the series pictures and checks a target folder before a series writes into it.
 */
#include "series/series_target.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace shutterhand {

QString SeriesPictureName(const QString& target, int number)
{
    QString name = target;
    if (!name.endsWith(u'/'))
        name += u'/';
    // For example, "/pics" with 7 gives "/pics/Serie_7.jpg". Without padding, a plain text sort
    // puts Serie_10 before Serie_2.
    return name + QStringLiteral("Serie_") + QString::number(number) + QStringLiteral(".jpg");
}

bool HoldsEarlierSeries(const QString& target)
{
    const QDir folder(target);
    // The pattern matches case-sensitively, so "serie_1.JPG" does not count, but hidden files do.
    return folder.exists()
        && !folder.entryList({QStringLiteral("Serie_*.jpg")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive)
                .isEmpty();
}

FileResult PrepareSeriesTarget(const QString& target)
{
    if (target.trimmed().isEmpty())
        return FileResult::failure(QStringLiteral("Es ist kein Zielordner für die Serie angegeben."));
    const QFileInfo info(target);
    if (info.exists() && !info.isDir())
        return FileResult::failure(QStringLiteral("Das Ziel %1 ist kein Ordner.").arg(target));
    // mkpath also creates any missing parent folders.
    if (!info.exists() && !QDir().mkpath(target))
        return FileResult::failure(QStringLiteral("Der Zielordner %1 kann nicht angelegt werden.").arg(target));
    // A folder may exist and still refuse new files (read-only, a full or read-only medium); the only
    // sure test is to write one.
    QTemporaryFile probe(QDir(target).filePath(QStringLiteral(".shutterhand-XXXXXX")));
    // The probe is removed when it goes out of scope, because QTemporaryFile deletes its file by
    // default.
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return FileResult::failure(QStringLiteral("In den Zielordner %1 kann nicht geschrieben werden.").arg(target));
    return FileResult::success();
}

}  // namespace shutterhand
