// The pieces of the gallery without a server: where a request path leads, the cell and size texts of the
// page, the placeholders, the access log's line, the guests' addresses and their QR code.

#include "web/access_log.h"
#include "web/gallery_addresses.h"
#include "web/gallery_page.h"
#include "web/qr_code.h"
#include "web/request_path.h"

#include <QtTest>

using namespace shutterhand;

class GalleryPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a raw request path, the expected relative file path (empty when refused), the
    // decoded URI stem kept for the log, and whether the request counts as the gallery page.
    void requestPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("relative");  // empty: refused
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("gallery");
        // "/" and a folder path both lead to its index.html. The capitals row shows that the
        // gallery page is recognised regardless of case while the path keeps its case.
        QTest::newRow("root") << QByteArray("/") << "/index.html"
                              << "/index.html" << true;
        QTest::newRow("capitals") << QByteArray("/INDEX.HTML") << "/INDEX.HTML"
                                  << "/INDEX.HTML" << true;
        QTest::newRow("folder") << QByteArray("/sub/") << "/sub/index.html"
                                << "/sub/index.html" << true;
        QTest::newRow("blank") << QByteArray("/a%20b.jpg") << "/a b.jpg"
                               << "/a b.jpg" << false;
        QTest::newRow("utf-8") << QByteArray("/%C3%A4.jpg") << QString::fromUtf8("/\xC3\xA4.jpg")
                               << QString::fromUtf8("/\xC3\xA4.jpg") << false;
        // A percent sequence that is not valid UTF-8 is read as Windows-1252, which here gives the
        // same name as the UTF-8 row.
        QTest::newRow("windows-1252") << QByteArray("/%E4.jpg") << QString::fromUtf8("/\xC3\xA4.jpg")
                                      << QString::fromUtf8("/\xC3\xA4.jpg") << false;
        // A percent sign without two hex digits after it stays literal, so "100%" is still a file
        // name.
        QTest::newRow("stray percent") << QByteArray("/100%.jpg") << "/100%.jpg"
                                       << "/100%.jpg" << false;
        // Dot segments and doubled slashes are resolved in the relative path but kept as sent in
        // the stem.
        QTest::newRow("dots inside") << QByteArray("/a/./b/../c.jpg") << "/a/c.jpg"
                                     << "/a/./b/../c.jpg" << false;
        QTest::newRow("double slashes") << QByteArray("//style//x.css") << "/style/x.css"
                                        << "//style//x.css" << false;
        QTest::newRow("three dots is a name") << QByteArray("/...") << "/..."
                                              << "/..." << false;
        // ".." that climbs back exactly to the root is allowed and becomes the gallery page.
        // Climbing above the root is refused.
        QTest::newRow("up to the root") << QByteArray("/a/..") << "/index.html"
                                        << "/a/.." << true;
        QTest::newRow("above the root") << QByteArray("/../x") << ""
                                        << "/../x" << false;
        // Decoding comes before the dot check, so an encoded ".." is refused like a plain one and
        // the stem shows it decoded.
        QTest::newRow("encoded dots") << QByteArray("/%2e%2E/x") << ""
                                      << "/../x" << false;
        // Encoded slashes turn into separators after decoding, so "/a/../../x" climbs above the
        // root and is refused.
        QTest::newRow("encoded slash") << QByteArray("/a/..%2F..%2fx") << ""
                                       << "/a/../../x" << false;
        // A backslash is refused whether sent literally or encoded.
        QTest::newRow("backslash") << QByteArray("/a\\x") << ""
                                   << "/a\\x" << false;
        QTest::newRow("encoded backslash") << QByteArray("/%5C..%5Cx") << ""
                                           << "/\\..\\x" << false;
        // A decoded NUL refuses the request, and the stem keeps the NUL character.
        QTest::newRow("NUL byte") << QByteArray("/x%00.jpg") << "" << QStringLiteral("/x") + QChar(0) + ".jpg" << false;
        QTest::newRow("no leading slash") << QByteArray("x.jpg") << "/x.jpg"
                                          << "/x.jpg" << false;
    }
    // refused must agree with the expected empty relative path on every row.
    void requestPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, relative);
        QFETCH(QString, stem);
        QFETCH(bool, gallery);
        const RequestTarget target = ResolveRequestPath(path);
        QCOMPARE(target.refused, relative.isEmpty());
        QCOMPARE(target.relativePath, relative);
        QCOMPARE(target.uriStem, stem);
        QCOMPARE(target.galleryPage, gallery);
    }

    // Below 1024 a size is shown in bytes. From 1024 it is divided by 1024 with two decimals, and
    // from 1024 × 1000 by 1024 × 1000 as MB: 1023999 / 1024 = 999.999 shows as 1000,00 KBytes, and
    // 12345678 / 1024000 = 12.056 shows as 12,06 MB.
    void fileSizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::newRow("empty") << qint64(0) << "0 Bytes"
                               << "0 Bytes";
        QTest::newRow("below 1024") << qint64(1023) << "1023 Bytes"
                                    << "1023 Bytes";
        QTest::newRow("1024") << qint64(1024) << "1,00 KBytes"
                              << "1.00 KBytes";
        QTest::newRow("20 KB") << qint64(20480) << "20,00 KBytes"
                               << "20.00 KBytes";
        QTest::newRow("just below a MB") << qint64(1024 * 1000 - 1) << "1000,00 KBytes"
                                         << "1000.00 KBytes";
        QTest::newRow("a MB") << qint64(1024 * 1000) << "1,00 MB"
                              << "1.00 MB";
        QTest::newRow("24 MP picture") << qint64(12345678) << "12,06 MB"
                                       << "12.06 MB";
    }
    void fileSizes()
    {
        QFETCH(qint64, size);
        QFETCH(QString, german);
        QFETCH(QString, english);
        // Only the decimal separator follows the locale: a comma for German, a point for US
        // English.
        QCOMPARE(FormatFileSize(size, QLocale(QLocale::German, QLocale::Germany)), german);
        QCOMPARE(FormatFileSize(size, QLocale(QLocale::English, QLocale::UnitedStates)), english);
    }

    // Without EXIF data the cell still shows every label with an empty value, and the flash as 0
    // with empty parentheses. The thumbnail is fixed at width 250 and the popup opens at 800 ×
    // 600.
    void cellOfAPictureWithoutExif()
    {
        GalleryPicture picture;
        picture.fileName = QStringLiteral("12_Image.jpg");
        picture.thumbnailName = QStringLiteral("12_Image_thumb.jpg");
        picture.size = 2048;
        QCOMPARE(
            GalleryCell(picture, QLocale(QLocale::German)),
            QByteArray("<td class=\"item\"><a href=\"javascript:void(window.open('12_Image.jpg','popup','width=800,"
                       "height=600,scrollbars=yes'));\"><img src=\"12_Image_thumb.jpg\" border=\"0\" width=\"250\">"
                       "</a><br/><font color=\"#ffffff\">12_Image.jpg<br>2,00 KBytes<br><br>Belichtung: <br>Blitz:  "
                       "0 ()<br>Blendenzahl: <br>Max. Blende: </font></td>"));
    }

    // With a non-ASCII name the popup argument is percent-encoded twice (%C3 becomes %25C3), the
    // thumbnail src once, and the visible name as a numeric character reference.
    void cellWithExif()
    {
        GalleryPicture picture;
        picture.fileName = QString::fromUtf8("M\xC3\xBC"
                                             "de.jpg");
        picture.thumbnailName = QString::fromUtf8("M\xC3\xBC"
                                                  "de_thumb.jpg");
        picture.size = 10;
        picture.model = QStringLiteral("NIKON D70");
        picture.exposureTime = QStringLiteral("1/200 seconds");
        picture.flash = 16;
        picture.flashText = QStringLiteral("No Flash");
        picture.fNumber = QStringLiteral("9.0");
        picture.maxApertureValue = QStringLiteral("3.3");
        // No locale is passed here, and a size of 10 stays "10 Bytes" in any locale.
        const QByteArray cell = GalleryCell(picture);
        QVERIFY(cell.contains("window.open('M%25C3%25BCde.jpg'"));
        QVERIFY(cell.contains("<img src=\"M%C3%BCde_thumb.jpg\""));
        QVERIFY(cell.contains(">M&#252;de.jpg<br>10 Bytes<br>NIKON D70<br>Belichtung: 1/200 seconds<br>Blitz:  16 (No "
                              "Flash)<br>Blendenzahl: 9.0<br>Max. Blende: 3.3</font></td>"));
    }

    // Keys from the list match regardless of case, but a placeholder is replaced only in upper
    // case. A line without a colon has an empty key and counts whole as the value, and "title:a:b"
    // splits at its first colon into the value "a:b". Every occurrence is replaced.
    void placeholders()
    {
        const QByteArray page = "<!--WEBVAR-WEBREFRESH-->|<!--WEBVAR-WEBREFRESH-->|<!--WEBVAR-webrefresh-->|<!--WEBVAR-"
                                "-->|<!--WEBVAR-TITLE-->";
        QCOMPARE(
            ApplyWebVars(
                page, {QStringLiteral("WebRefresh:10"), QStringLiteral("no colon here"), QStringLiteral("title:a:b")}),
            QByteArray("10|10|<!--WEBVAR-webrefresh-->|no colon here|a:b"));
    }

    // Fields are space-separated in a fixed order: time, site, host, method, stem, query, port,
    // "-" for the user, client, agent, status and "0 0". An empty or blank field becomes "-".
    void logLines_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QByteArray>("line");
        const QByteArray start = "2024-12-09 08:05:03 Shutterhand ";
        QTest::newRow("browser") << " example.org:8080 "
                                 << "/index.html"
                                 << ""
                                 << "Mozilla/5.0 (X11; Linux)"
                                 << start
                + "example.org:8080 GET /index.html - 8080 - 10.0.0.2 Mozilla/5.0+(X11;+Linux) "
                  "200 0 0\r\n";
        // The host and query are trimmed to nothing and show as "-", while the stem keeps its
        // inner blank.
        QTest::newRow("blanks only") << "   "
                                     << "/a b.jpg"
                                     << " "
                                     << "" << start + "- GET /a b.jpg - 8080 - 10.0.0.2 - 200 0 0\r\n";
        // The query is written as received, without decoding.
        QTest::newRow("query") << "h"
                               << "/x"
                               << "a=1&b=%20"
                               << "ua" << start + "h GET /x a=1&b=%20 8080 - 10.0.0.2 ua 200 0 0\r\n";
        // CR, LF, tab and other control characters are dropped from every field, so no value can
        // split an entry into two log lines. Blanks in the agent become "+".
        QTest::newRow("forged line") << "h\r\n2024-01-01 00:00:00 fake"
                                     << "/x\n"
                                     << "q\r"
                                     << "a\tb\x1b"
                                     << start + "h2024-01-01 00:00:00 fake GET /x q 8080 - 10.0.0.2 ab 200 0 0\r\n";
    }
    void logLines()
    {
        QFETCH(QString, host);
        QFETCH(QString, stem);
        QFETCH(QString, query);
        QFETCH(QString, agent);
        QFETCH(QByteArray, line);
        AccessLogEntry entry;
        entry.siteName = QStringLiteral("Shutterhand");
        entry.serverAddress = host;
        entry.method = QStringLiteral("GET");
        entry.uriStem = stem;
        entry.uriQuery = query;
        entry.serverPort = QStringLiteral("8080");
        entry.clientAddress = QStringLiteral("10.0.0.2");
        entry.userAgent = agent;
        entry.status = QStringLiteral("200");
        entry.time = QDateTime(QDate(2024, 12, 9), QTime(8, 5, 3));
        QCOMPARE(FormatAccessLogLine(entry), line);
    }

    // The log file is named by day, month and four-digit year, each zero-padded, and the header
    // follows the W3C extended log format, with its #Date in day.month.year order.
    void logFileNames()
    {
        QCOMPARE(AccessLogFileName(QStringLiteral("/p/logs/"), QDate(2024, 12, 9)),
                 QStringLiteral("/p/logs/09122024.log"));
        QCOMPARE(AccessLogHeader(QStringLiteral("1.0.0.0"), QDateTime(QDate(2024, 12, 9), QTime(7, 6, 5))),
                 QByteArray("#Software: Shutterhand 1.0.0.0\r\n#Version: 1.0\r\n#Date: 09.12.2024 07:06:05\r\n"
                            "#Fields: date time s-sitename s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username "
                            "c-ip cs(User-Agent) sc-status sc-substatus sc-win32-status\r\n"));
    }

    void guestAddresses_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QStringList>("addresses");
        const QStringList interfaces{QStringLiteral("192.168.1.20"), QStringLiteral("10.1.2.3")};
        QTest::newRow("one address") << "192.168.1.20:8080" << QStringList{QStringLiteral("http://192.168.1.20:8080/")};
        QTest::newRow("port 80") << "10.1.2.3:80" << QStringList{QStringLiteral("http://10.1.2.3/")};
        QTest::newRow("all addresses") << " 0.0.0.0:8000 "
                                       << QStringList{QStringLiteral("http://192.168.1.20:8000/"),
                                                      QStringLiteral("http://10.1.2.3:8000/")};
        QTest::newRow("no port") << "127.0.0.1:" << QStringList{};
        QTest::newRow("no address") << "somewhere:80" << QStringList{};
    }
    void guestAddresses()
    {
        QFETCH(QString, binding);
        QFETCH(QStringList, addresses);
        QCOMPARE(GalleryAddresses(binding, {QStringLiteral("192.168.1.20"), QStringLiteral("10.1.2.3")}), addresses);
    }

    void qrCodes()
    {
        const QrCode code = QrCode::encode(QStringLiteral("http://192.168.1.20:8080/"));
        QVERIFY(!code.isEmpty());
        // A QR code of version v has 17 + 4v modules per side, so a valid size leaves no
        // remainder.
        QCOMPARE((code.size() - 17) % 4, 0);  // sizes of QR versions: 21, 25, 29, ...
        // The three finder patterns: a dark ring of 7 × 7 around a light ring around a dark 3 × 3 core.
        for (const auto& [left, top] : {std::pair{0, 0}, {code.size() - 7, 0}, {0, code.size() - 7}}) {
            for (int i = 0; i < 7; ++i) {
                QVERIFY(code.dark(left + i, top) && code.dark(left + i, top + 6));
                QVERIFY(code.dark(left, top + i) && code.dark(left + 6, top + i));
            }
            // Module (1,1) lies in the light ring and (3,3) in the dark core.
            QVERIFY(!code.dark(left + 1, top + 1) && code.dark(left + 3, top + 3));
        }
        const QStringList lines = code.terminalText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), (code.size() + 8 + 1) / 2);
        for (const QString& line : lines)
            QCOMPARE(line.size(), code.size() + 8);
        // Empty text gives an empty code rather than a symbol.
        QVERIFY(QrCode::encode(QString()).isEmpty());
        // A shorter text must not need a larger symbol than the longer address.
        QVERIFY(QrCode::encode(QStringLiteral("http://a/")).size() < code.size() + 1);
    }
};

QTEST_GUILESS_MAIN(GalleryPartsTest)
#include "test_gallery_parts.moc"
