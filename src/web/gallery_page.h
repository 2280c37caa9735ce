#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace shutterhand {

// The product's web address, behind the title picture in the head of the gallery page.
inline const QString kGallerySiteAddress = QStringLiteral("https://shutterhand.example.org/");

// What one cell of the gallery shows of a picture. Texts are as the picture holds them; the cell escapes.
struct GalleryPicture {
    QString fileName;       // without folder
    QString thumbnailName;  // without folder
    qint64 size = 0;
    QString model;
    QString exposureTime;
    int flash = 0;
    QString flashText;
    QString fNumber;
    QString maxApertureValue;
};

// The page head, up to and including the opening of the pictures' table. It holds the placeholder of the
// reload time, which ApplyWebVars fills.
QByteArray GalleryPageHead();
// "</tr></table>", the body's and the page's end.
QByteArray GalleryPageEnd();
// Closes a row of five pictures and opens the next.
inline constexpr char kGalleryRowBreak[] = "</tr><tr>";

// One table cell: the thumbnail linking to the picture in a popup window, then name, size and EXIF lines.
// Names and EXIF texts are escaped for HTML, and the names in links for the URL (and, in the popup link,
// for the JavaScript string), so that no file name or camera text can add markup or script to the page.
QByteArray GalleryCell(const GalleryPicture& picture, const QLocale& locale = QLocale());

// Replaces every "<!--WEBVAR-" + NAME + "-->" of the page by the value of the http.dat line NAME:value
// (the name before the first ":" in ASCII capitals, the value after it, raw: it is the page author's HTML).
QByteArray ApplyWebVars(QByteArray page, const QStringList& webVars);

// The size text of a cell: "N Bytes" below 1024 bytes, "x,xx KBytes" (size ÷ 1024) below 1024 × 1000
// bytes, "x,xx MB" (size ÷ 1024 ÷ 1000) above, with the locale's decimal separator.
QString FormatFileSize(qint64 size, const QLocale& locale = QLocale());

// Text for an HTML text or attribute value: & < > " ' escaped, characters outside ASCII as numeric
// references (the page declares no character set), control characters dropped.
QByteArray HtmlEscape(const QString& text);

// A file name as a relative URL: its UTF-8 bytes percent-encoded except the unreserved characters.
QByteArray UrlEscapeName(const QString& name);

}  // namespace shutterhand
