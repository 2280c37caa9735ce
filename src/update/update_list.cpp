/*
 * Parses the updater's list answer into an UpdateList. Children of the root element are scanned:
 * requestdate is noted, each file element becomes an UpdateEntry through readFileElement, and
 * other elements are ignored. The first faulty file element makes the whole list an error, with a
 * German message.
 */
#include "update/update_list.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace shutterhand {

namespace {

const QString kListError = QStringLiteral("Die Liste der Updates ist fehlerhaft: ");

Result<UpdateEntry, QString> readFileElement(const QDomElement& element)
{
    UpdateEntry entry;
    // Maps each required attribute to its member. A missing one is an error that names it, and the
    // name check follows only once all three are present.
    for (const auto& [attribute, field] : {std::pair{"name", &UpdateEntry::name}, std::pair{"dest", &UpdateEntry::dest},
                                           std::pair{"ofile", &UpdateEntry::ofile}}) {
        const QString name = QLatin1String(attribute);
        if (!element.hasAttribute(name))
            return kListError + QStringLiteral("einem Eintrag „file“ fehlt das Attribut „%1“.").arg(name);
        entry.*field = element.attribute(name);
    }
    // The name is used for the download copy in tmp/ and appended to the destination folder: a path in it
    // would write outside both.
    if (!isBareFileName(entry.name))
        return kListError + QStringLiteral("der Dateiname „%1“ ist kein einfacher Dateiname.").arg(entry.name);
    // Lowercased before the check, so upper-case hex is accepted. A missing attribute leaves the
    // digest empty and passes.
    entry.sha256 = element.attribute(QStringLiteral("sha256")).toLower();
    static const QRegularExpression digest(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    if (element.hasAttribute(QStringLiteral("sha256")) && !digest.match(entry.sha256).hasMatch())
        return kListError + QStringLiteral("die Prüfsumme der Datei „%1“ ist keine SHA-256-Summe.").arg(entry.name);
    return entry;
}

}  // namespace

bool isBareFileName(const QString& name)
{
    // Both separators are refused on every platform, as are "." and "..".
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(u'\\');
}

Result<UpdateList, QString> ReadUpdateList(const QByteArray& answer)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // The parser's message comes with line and column, so a broken answer can be located.
    if (!document.setContent(answer, &message, &line, &column))
        return kListError + QStringLiteral("%1 (Zeile %2, Spalte %3)").arg(message).arg(line).arg(column);

    UpdateList list;
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("requestdate")) {
            list.hasRequestDate = true;
            // With several requestdate elements, the last one wins.
            list.requestdate = child.text();
        } else if (child.tagName() == QLatin1String("file")) {
            Result<UpdateEntry, QString> entry = readFileElement(child);
            if (!entry.ok())
                return entry.error();
            list.entries.append(std::move(entry).value());
        }
    }
    return list;
}

}  // namespace shutterhand
