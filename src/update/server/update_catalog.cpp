/*
 * Builds and reads updates.xml, the catalog of update files, and writes the server's answers from
 * it. make-update walks DIR/stuff into entries, serializes them and writes the file atomically;
 * readCatalog parses such a file back and rejects it whole when any element lacks an attribute or
 * a valid date. The server side filters entries by date and answers with either a bare count or a
 * list. All dates pass through formatUpdateDate and parseUpdateDate, which read and write them as
 * UTC in yyyy-MM-dd HH:mm:ss.
 */
#include "update/server/update_catalog.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFileInfo>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <algorithm>

namespace shutterhand {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString newestDate(const QList<CatalogEntry>& entries)
{
    QString newest;
    for (const CatalogEntry& entry : entries) {
        const QDateTime date = parseUpdateDate(entry.date);
        if (date.isValid())
            newest = std::max(newest, formatUpdateDate(date));
    }
    return newest;
}

}  // namespace

QString formatUpdateDate(const QDateTime& time) { return time.toUTC().toString(kDateFormat); }

QDateTime parseUpdateDate(const QString& text)
{
    QString normal = text.trimmed();
    // A "_" between day and time is accepted in place of the blank.
    normal.replace(u'_', u' ');
    QDateTime date = QDateTime::fromString(normal, kDateFormat);
    // The text is parsed as local wall-clock time, and setTimeZone then keeps the same digits but
    // reads them as UTC.
    if (date.isValid())
        date.setTimeZone(QTimeZone::utc());
    return date;
}

Result<QList<CatalogEntry>, QString> readCatalog(const QByteArray& xml)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(xml, &message, &line, &column))
        return QStringLiteral("updates.xml: %1 (line %2, column %3)").arg(message).arg(line).arg(column);
    QList<CatalogEntry> entries;
    for (QDomElement file = document.documentElement().firstChildElement(QStringLiteral("file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("file"))) {
        CatalogEntry entry{file.attribute(QStringLiteral("name")), file.attribute(QStringLiteral("dest")),
                           file.attribute(QStringLiteral("ofile")), file.attribute(QStringLiteral("date"))};
        // The entry is already built, but a single missing attribute rejects the whole catalog
        // with the element's line number.
        for (const char* attribute : {"name", "dest", "ofile", "date"}) {
            if (!file.hasAttribute(QLatin1String(attribute)))
                return QStringLiteral("updates.xml: a file element has no attribute \"%1\" (line %2)")
                    .arg(QLatin1String(attribute))
                    .arg(file.lineNumber());
        }
        // An unparsable date likewise rejects the whole catalog, not just this entry.
        if (!parseUpdateDate(entry.date).isValid())
            return QStringLiteral("updates.xml: the date \"%1\" of %2 is not of the form yyyy-MM-dd HH:mm:ss")
                .arg(entry.date, entry.ofile);
        entries.append(entry);
    }
    return entries;
}

QByteArray formatCatalog(const QList<CatalogEntry>& entries)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("updates"));
    for (const CatalogEntry& entry : entries) {
        writer.writeEmptyElement(QStringLiteral("file"));
        writer.writeAttribute(QStringLiteral("name"), entry.name);
        writer.writeAttribute(QStringLiteral("dest"), entry.dest);
        writer.writeAttribute(QStringLiteral("ofile"), entry.ofile);
        writer.writeAttribute(QStringLiteral("date"), entry.date);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

Result<QList<CatalogEntry>, QString> catalogOfStuff(const QString& root)
{
    // The path is made absolute so that relativeFilePath gives each file's path below stuff.
    const QDir stuff(QFileInfo(QDir(root).filePath(QStringLiteral("stuff"))).absoluteFilePath());
    if (!stuff.exists())
        return QStringLiteral("%1 does not exist; put the files of the update there").arg(stuff.path());
    QList<CatalogEntry> entries;
    // Hidden files are included, and subfolders are walked recursively.
    QDirIterator it(stuff.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString ofile = stuff.relativeFilePath(info.filePath());
        const QString folder = QFileInfo(ofile).path();
        // stuff/lib/x.so gives ofile "lib/x.so" and dest "%WORKDIR%lib/". A file directly in stuff
        // has folder ".", so its dest is just "%WORKDIR%".
        entries.append({info.fileName(),
                        QStringLiteral("%WORKDIR%") + (folder == QLatin1String(".") ? QString() : folder + u'/'), ofile,
                        formatUpdateDate(info.lastModified())});
    }
    // A stable order: the same folder gives the same file.
    std::sort(entries.begin(), entries.end(),
              [](const CatalogEntry& a, const CatalogEntry& b) { return a.ofile < b.ofile; });
    return entries;
}

Result<qsizetype, QString> MakeUpdate(const QString& root)
{
    const Result<QList<CatalogEntry>, QString> entries = catalogOfStuff(root);
    if (!entries.ok())
        return entries.error();
    const FileResult written
        = writeFileAtomically(QDir(root).filePath(QStringLiteral("updates.xml")), formatCatalog(entries.value()));
    if (!written.ok())
        return written.error;
    return entries.value().size();
}

QList<CatalogEntry> entriesNewerThan(const QList<CatalogEntry>& catalog, const QString& ldate)
{
    const QDateTime since = parseUpdateDate(ldate);
    QList<CatalogEntry> newer;
    for (const CatalogEntry& entry : catalog) {
        // An empty or unparsable ldate selects every entry. Otherwise only strictly newer entries
        // are selected, so an entry dated exactly ldate is left out.
        if (!since.isValid() || parseUpdateDate(entry.date) > since)
            newer.append(entry);
    }
    return newer;
}

// This is the element that "update --check" searches for and prints the number of.
QByteArray shortAnswer(qsizetype count) { return "<resultcount value=\"" + QByteArray::number(count) + "\"/>"; }

QByteArray listAnswer(const QList<CatalogEntry>& catalog, const QList<CatalogEntry>& newer,
                      const std::function<QString(const CatalogEntry&)>& digestOf)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("updates"));
    // The request date is the newest valid date of the whole catalog, not only of the newer
    // entries, so it is the same whatever ldate was asked for; it is empty when no date is valid.
    writer.writeTextElement(QStringLiteral("requestdate"), newestDate(catalog));
    writer.writeEmptyElement(QStringLiteral("resultcount"));
    writer.writeAttribute(QStringLiteral("value"), QString::number(newer.size()));
    for (const CatalogEntry& entry : newer) {
        writer.writeEmptyElement(QStringLiteral("file"));
        writer.writeAttribute(QStringLiteral("name"), entry.name);
        writer.writeAttribute(QStringLiteral("dest"), entry.dest);
        writer.writeAttribute(QStringLiteral("ofile"), entry.ofile);
        const QString digest = digestOf(entry);
        // The sha256 attribute is written only when digestOf returns a non-empty digest for the
        // entry.
        if (!digest.isEmpty())
            writer.writeAttribute(QStringLiteral("sha256"), digest);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

}  // namespace shutterhand
