/*
 * Builds the HTML pieces of the gallery page: the head with its reload placeholder, one table cell
 * per picture, and the page end, plus the size text shown in a cell. HtmlEscape and UrlEscapeName
 * turn file names and EXIF texts into page text and link targets. ApplyWebVars fills the
 * "<!--WEBVAR-NAME-->" placeholders from http.dat lines, such as the reload time in the head.
 */
#include "web/gallery_page.h"

namespace shutterhand {

namespace {

QByteArray fragment(const char* text) { return QByteArray(text); }

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

}  // namespace

QByteArray GalleryPageHead()
{
    QByteArray head;
    // The refresh content is the placeholder until ApplyWebVars replaces it with the WEBREFRESH
    // line's value.
    head += "<HTML><HEAD><TITLE>Shutterhand Imagestore</TITLE><meta http-equiv=\"refresh\" "
            "content=\"<!--WEBVAR-WEBREFRESH-->; url=index.html\"> <meta http-equiv=\"imagetoolbar\" "
            "content=\"no\"><link href=\"/style/shutterhand.css\" rel=\"stylesheet\" type=\"text/css\" media=\"all\" "
            "/></HEAD>";
    head += "\r\n";
    head += "<BODY bgcolor=\"#000000\"><table width=\"100%\"><tr><td align=\"right\">";
    head += "<a href=\"" + kGallerySiteAddress.toUtf8() + "\" target=\"_blank\">";
    head += "<img src=\"/style/titel.jpg\" border=\"0\"></a></td></tr></table>";
    head += "\r\n";
    // The table and its first row stay open for the cells; GalleryPageEnd closes both.
    head += "<table><tr>";
    return head;
}

QByteArray GalleryPageEnd() { return fragment("</tr></table>\r\n</BODY></HTML>\r\n"); }

QByteArray HtmlEscape(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        // A surrogate pair is joined into one code point so it becomes a single reference: U+1F600
        // gives "&#128512;". A high surrogate without its partner stays as it is and is dropped
        // below.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        switch (code) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // C0 controls, DEL, C1 controls and lone surrogates are dropped before the ASCII
            // branch could copy them.
            if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || QChar::isSurrogate(code))
                break;  // control characters and lone surrogates have no place in a page
            if (code < 0x80)
                out += static_cast<char>(code);
            else
                out += "&#" + QByteArray::number(static_cast<quint32>(code)) + ';';
        }
    }
    return out;
}

QByteArray UrlEscapeName(const QString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = name.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    // Works on UTF-8 bytes, so "ä" (C3 A4) becomes "%C3%A4" and a space becomes "%20".
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

QByteArray GalleryCell(const GalleryPicture& picture, const QLocale& locale)
{
    const QByteArray name = HtmlEscape(picture.fileName);
    // The popup's address is a javascript: URL, which the browser percent-decodes before it runs the
    // script: the name's own escapes are escaped once more, so that the script sees "%27", never a quote
    // that would end its string. What is left is letters, digits, "-._~" and "%", safe in the attribute.
    QByteArray popupName = UrlEscapeName(picture.fileName);
    // For "a b.jpg": "a%20b.jpg" becomes "a%2520b.jpg", which the browser decodes back to
    // "a%20b.jpg" for the script.
    popupName.replace('%', "%25");

    QByteArray cell;
    cell.reserve(512 + 2 * name.size());
    cell += "<td class=\"item\"><a href=\"javascript:void(window.open('";
    cell += popupName;
    cell += "','popup','width=800,height=600,scrollbars=yes'));\"><img src=\"";
    cell += UrlEscapeName(picture.thumbnailName);
    cell += "\" border=\"0\" width=\"250\"></a><br/><font color=\"#ffffff\">";
    cell += name;
    cell += "<br>";
    cell += HtmlEscape(FormatFileSize(picture.size, locale));
    cell += "<br>";
    cell += HtmlEscape(picture.model);
    cell += "<br>Belichtung: ";
    cell += HtmlEscape(picture.exposureTime);
    cell += "<br>Blitz: ";
    // The flash number is followed by its text in parentheses, after an extra space: "Blitz:  1
    // (text)".
    cell += ' ' + QByteArray::number(picture.flash) + " (" + HtmlEscape(picture.flashText) + ')';
    cell += "<br>Blendenzahl: ";
    cell += HtmlEscape(picture.fNumber);
    cell += "<br>Max. Blende: ";
    cell += HtmlEscape(picture.maxApertureValue);
    cell += "</font></td>";
    return cell;
}

QByteArray ApplyWebVars(QByteArray page, const QStringList& webVars)
{
    for (const QString& line : webVars) {
        // A line without a colon has an empty name, so it fills "<!--WEBVAR--->" with the whole
        // line.
        const qsizetype colon = line.indexOf(u':');
        QByteArray name = (colon < 0 ? QString() : line.left(colon)).toUtf8();
        for (char& c : name)
            c = asciiUpper(c);
        const QByteArray value = (colon < 0 ? line : line.mid(colon + 1)).toUtf8();
        // Every occurrence is replaced, and in line order: a value that holds a placeholder is
        // filled by a later line of the same name.
        page.replace("<!--WEBVAR-" + name + "-->", value);
    }
    return page;
}

QString FormatFileSize(qint64 size, const QLocale& locale)
{
    QString text;
    QString unit;
    // Negative sizes also take this branch.
    if (size < 1024) {
        return QString::number(size) + QStringLiteral(" Bytes");
    } else if (size < 1024 * 1000) {
        text = QString::number(static_cast<double>(size) / 1024.0, 'f', 2);
        unit = QStringLiteral(" KBytes");
    } else {
        // 1048576 bytes gives 1048576 / 1024 / 1000 = 1.024, shown as "1,02 MB".
        text = QString::number(static_cast<double>(size) / 1024.0 / 1000.0, 'f', 2);
        unit = QStringLiteral(" MB");
    }
    // The number is formatted with "." and only then swapped for the locale's separator; no group
    // separators are added.
    text.replace(u'.', locale.decimalPoint());
    return text + unit;
}

}  // namespace shutterhand
