#include "actions/photo_event.h"

#include "common/legacy_text.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace shutterhand {

namespace {

// A field is one CDATA section, unless it contains "]]>", which would end the section early: then the
// sequence is split across two sections ("]]" ends one, ">" starts the next) and reads back whole.
QString cdata(const QString& text)
{
    QString body = text;
    body.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
}

// The file's lines end in CR LF, and so do the lines inside a field.
QString withCrLf(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    result.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return result;
}

// XML carries no control characters other than tab and line ends, neither U+FFFE nor U+FFFF, and no
// half of a surrogate pair; not even as a character reference. Returns the position of the first such
// character, or -1.
qsizetype firstCharacterXmlCannotHold(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

}  // namespace

QString decodeActionFile(const QByteArray& bytes)
{
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']+)["'])"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(200)));
    if (match.hasMatch()) {
        const QString encoding = match.captured(1).toLower();
        if (encoding == QLatin1String("iso-8859-1") || encoding == QLatin1String("latin1")
            || encoding == QLatin1String("windows-1252") || encoding == QLatin1String("cp1252"))
            return decodeWindows1252(bytes);
    }
    return decodeLegacyText(bytes);
}

TPhotoEvent::ReadResult TPhotoEvent::LoadFromXML(const QString& text)
{
    if (trimBlanks(text).isEmpty()) {
        // No root element at all: nothing to read, and nothing wrong either.
        Name.clear();
        Description.clear();
        Code.clear();
        Source = text;
        return {};
    }
    // The text is already decoded, so the declaration's encoding must not be applied a second time.
    QString body = text;
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*<\?xml[^>]*\?>)"));
    body.remove(declaration);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(body, &message, &line, &column))
        return {QStringLiteral("XML-Fehler in Zeile %1, Spalte %2: %3").arg(line).arg(column).arg(message)};
    const QDomElement root = document.documentElement();
    if (!root.isNull() && root.hasChildNodes()) {
        const QDomElement name = root.firstChildElement(QStringLiteral("name"));
        if (!name.isNull())
            Name = name.text();
    }
    Description = root.firstChildElement(QStringLiteral("description")).text();
    Code = root.firstChildElement(QStringLiteral("code")).text();
    Source = text;
    return {};
}

TPhotoEvent::ReadResult TPhotoEvent::LoadFromBytes(const QByteArray& bytes)
{
    return LoadFromXML(decodeActionFile(bytes));
}

QByteArray TPhotoEvent::toFileBytes() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)") + crlf;
    text += QStringLiteral("<xml>") + crlf;
    text += QStringLiteral("<name>") + cdata(withCrLf(Name)) + QStringLiteral("</name>") + crlf;
    text += QStringLiteral("<description>") + cdata(withCrLf(Description)) + QStringLiteral("</description>") + crlf;
    text += QStringLiteral("<code>") + cdata(withCrLf(Code)) + QStringLiteral("</code>") + crlf;
    text += QStringLiteral("</xml>") + crlf;
    return text.toUtf8();
}

FileResult TPhotoEvent::WriteToFile() const
{
    // A file with a character XML cannot hold would be written without complaint and then refused by every
    // reader, the editor included: the action would be lost. Refusing to save keeps the old file and says
    // where the character is, so that the user can remove it.
    const std::pair<const QString*, const char*> fields[]
        = {{&Name, "der Name"}, {&Description, "die Beschreibung"}, {&Code, "der Code"}};
    for (const auto& [text, label] : fields) {
        const qsizetype at = firstCharacterXmlCannotHold(*text);
        if (at < 0)
            continue;
        const qsizetype lineStart = at == 0 ? 0 : text->lastIndexOf(u'\n', at - 1) + 1;
        const QString character
            = QString::number(text->at(at).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        return FileResult::failure(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2 enthält in Zeile %3, Spalte %4 das Zeichen "
                           "U+%5, das eine Aktionsdatei nicht aufnehmen kann.")
                .arg(FileName, QString::fromLatin1(label))
                .arg(text->left(at).count(u'\n') + 1)
                .arg(at - lineStart + 1)
                .arg(character));
    }
    return writeFileAtomically(FileName, toFileBytes());
}

}  // namespace shutterhand
