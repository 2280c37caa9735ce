// The web server through a real HTTP client on loopback: which paths get the gallery page, the page's
// rows, the placeholders of http.dat, files below the document root and the rule that keeps every
// request inside it, the access log, and the bindings that start or are skipped.

#include "exif/exif_builder.h"
#include "web/gallery_page.h"
#include "web/web_server_module.h"
#include "web/web_test_support.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <sys/stat.h>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// The fixed end of every gallery page after the last cell. The tests cut it off to look at the
// cells alone.
const QByteArray kPageEnd = "</tr></table>\r\n</BODY></HTML>\r\n";

// A program folder with a www folder, a log folder and one binding on a free port.
struct Served {
    ProgramFolder folder;
    // The tests read what the module reported through host.events, host.log and
    // host.waitCursorDepth.
    FakeWebHost host{folder};
    quint16 port = freePort();
    // Created only by start(), so a test can prepare the folder first. A later start() replaces
    // the earlier module.
    std::unique_ptr<WebServerModule> module;

    Served()
    {
        folder.writeFile(QStringLiteral("data/httpbindings.dat"), "127.0.0.1:" + QByteArray::number(port) + "\r\n");
        // Sets the default refresh of 30, which pageHead("30") expects.
        folder.writeFile(QStringLiteral("data/http.dat"), "WEBREFRESH:30\r\n");
        // www/style and logs exist by default, and tests that need one of them missing delete it.
        QDir().mkpath(folder.filePath(QStringLiteral("www/style")));
        QDir().mkpath(folder.filePath(QStringLiteral("logs")));
    }
    bool start()
    {
        module = std::make_unique<WebServerModule>(host);
        // The tests expect true when at least one binding listens and false when none does.
        return module->StartServers();
    }
    void picture(const QString& name, int width = 8, int height = 8) const
    {
        // Writes real JPEG data of the given size, since whether a thumbnail gets made depends on
        // the picture.
        folder.writeFile(QStringLiteral("www/") + name, jpegPicture(width, height));
    }
    QStringList logLines() const
    {
        // Today's log file is named by day, month and four-digit year with no separators, followed
        // by .log.
        const QString name = QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log");
        // Splitting on CR LF leaves one empty last element after the final line break, and the
        // line counts below include it.
        return QString::fromUtf8(folder.readFile(QStringLiteral("logs/") + name)).split(QStringLiteral("\r\n"));
    }
};

// The page head the server should send: GalleryPageHead with its refresh placeholder replaced by
// the given value.
QByteArray pageHead(const QByteArray& refresh)
{
    QByteArray head = GalleryPageHead();
    return head.replace("<!--WEBVAR-WEBREFRESH-->", refresh);
}

int count(const QByteArray& text, const QByteArray& part) { return static_cast<int>(text.count(part)); }

}  // namespace

class WebServerTest : public QObject {
    Q_OBJECT

private slots:
    void everyIndexPathGetsTheGallery_data()
    {
        QTest::addColumn<QByteArray>("path");
        // The index is matched regardless of case and in any folder, and a path ending in a slash
        // counts as the index.
        for (const char* path : {"/", "/index.html", "/INDEX.HTML", "/Index.Html", "/sub/index.html", "/sub/"})
            QTest::newRow(path) << QByteArray(path);
    }
    void everyIndexPathGetsTheGallery()
    {
        QFETCH(QByteArray, path);
        Served served;
        QVERIFY(served.start());
        const HttpResponse response = get(served.port, path);
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 200 OK"));
        // Nothing but the type and the length goes into the header of the page.
        QCOMPARE(response.headerBlock,
                 "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n");
        QCOMPARE(response.body, pageHead("30") + kPageEnd);
        // StartWebserver comes from the start, then exactly one WebserverIndexrequest for this
        // request. There are no pictures, so no thumbnail events follow.
        QCOMPARE(served.host.events,
                 QStringList({QStringLiteral("StartWebserver"), QStringLiteral("WebserverIndexrequest")}));
    }

    void pageAnswersInTheRequestsVersion()
    {
        Served served;
        QVERIFY(served.start());
        // exchange sends raw bytes, and an HTTP/1.0 request must be answered with an HTTP/1.0
        // status line.
        const QList<HttpResponse> responses = exchange(served.port, "GET /index.html HTTP/1.0\r\n\r\n");
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.0 200 OK"));
    }

    void rowsOfFivePictures_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QByteArray>("shape");  // c: a cell, |: "</tr><tr>"
        QTest::newRow("none") << 0 << QByteArray("");
        // Five pictures still end with a row break although no sixth follows. No pictures give
        // neither cells nor breaks.
        QTest::newRow("five") << 5 << QByteArray("ccccc|");
        QTest::newRow("six") << 6 << QByteArray("ccccc|c");
        QTest::newRow("eleven") << 11 << QByteArray("ccccc|ccccc|c");
    }
    void rowsOfFivePictures()
    {
        QFETCH(int, pictures);
        QFETCH(QByteArray, shape);
        Served served;
        for (int i = 0; i < pictures; ++i)
            served.picture(QStringLiteral("%1_Image.jpg").arg(i + 1));
        QVERIFY(served.start());
        const QByteArray body = get(served.port, "/").body;
        QVERIFY(body.startsWith(pageHead("30")));
        QVERIFY(body.endsWith(kPageEnd));
        // Cuts off the head and the end, so only cells and row breaks remain.
        QByteArray cells = body.mid(pageHead("30").size());
        cells.chop(kPageEnd.size());
        cells.replace("</tr><tr>", "|");
        QByteArray seen;
        // Walks the cells: each row break becomes "|" and each cell, from its opening tag to its
        // </td>, becomes "c". Six pictures, for example, give ccccc|c.
        for (qsizetype at = 0; at < cells.size();) {
            if (cells.mid(at).startsWith("|")) {
                seen += '|';
                ++at;
            } else if (cells.mid(at).startsWith("<td class=\"item\">")) {
                seen += 'c';
                // Adding 5 skips "</td>". Any other text between cells fails the test and shows
                // the next 40 bytes.
                at = cells.indexOf("</td>", at) + 5;
            } else {
                QFAIL(qPrintable("unexpected text in the table: " + cells.mid(at, 40)));
            }
        }
        QCOMPARE(seen, shape);
    }

    void thumbnailsAreNoPicturesAndMissingOnesAreMade()
    {
        Served served;
        served.picture(QStringLiteral("a.jpg"), 400, 300);
        served.picture(QStringLiteral("b.jpg"), 300, 400);
        served.picture(QStringLiteral("c_thumb.jpg"));  // a thumbnail without its picture
        served.picture(QStringLiteral("D_THUMB.JPG"));  // upper case: a picture of its own
        served.folder.writeFile(QStringLiteral("www/notes.txt"), "not a picture");
        QVERIFY(served.start());

        const QByteArray body = get(served.port, "/").body;
        // Three cells: a.jpg, b.jpg and D_THUMB.JPG. notes.txt is no picture, and c_thumb.jpg
        // counts as a thumbnail.
        QCOMPARE(count(body, "<td class=\"item\">"), 3);
        QVERIFY(body.contains(">a.jpg<br>"));
        QVERIFY(body.contains(">b.jpg<br>"));
        QVERIFY(body.contains(">D_THUMB.JPG<br>"));
        QVERIFY(!body.contains(">c_thumb.jpg<br>"));
        QVERIFY(body.contains("<img src=\"a_thumb.jpg\""));
        QVERIFY(QFile::exists(served.folder.filePath(QStringLiteral("www/a_thumb.jpg"))));
        QVERIFY(QFile::exists(served.folder.filePath(QStringLiteral("www/b_thumb.jpg"))));
        // The event comes for each thumbnail that was missing (and for the small picture, which never
        // gets one), after the page request's own event.
        QCOMPARE(served.host.events.mid(1, 1), QStringList{QStringLiteral("WebserverIndexrequest")});
        // Three thumbnail events: one each for a and b, which had none, and one for the 8x8
        // D_THUMB.JPG.
        QCOMPARE(served.host.events.count(QStringLiteral("CreateThumbnail")), 3);

        // On a second request only the small picture raises the event again, because a and b now
        // have their thumbnails.
        served.host.events.clear();
        get(served.port, "/");
        QCOMPARE(served.host.events,
                 QStringList({QStringLiteral("WebserverIndexrequest"), QStringLiteral("CreateThumbnail")}));
    }

    void refreshTimeFromHttpDat_data()
    {
        QTest::addColumn<QByteArray>("httpDat");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("capitals") << QByteArray("WEBREFRESH:5\r\n") << QByteArray("5");
        QTest::newRow("small letters") << QByteArray("webrefresh:5\r\n") << QByteArray("5");
        QTest::newRow("mixed, LF") << QByteArray("other:1\nWebRefresh:5\n") << QByteArray("5");
        // Only the first colon separates the name from the value.
        QTest::newRow("colon in value") << QByteArray("WEBREFRESH:5:x\r\n") << QByteArray("5:x");
        // The value goes into the page without escaping.
        QTest::newRow("value stays raw") << QByteArray("WEBREFRESH:<b>5</b>\r\n") << QByteArray("<b>5</b>");
        // Without a WEBREFRESH line the placeholder stays in the page unchanged.
        QTest::newRow("no such line") << QByteArray("OTHER:5\r\n") << QByteArray("<!--WEBVAR-WEBREFRESH-->");
        QTest::newRow("no file") << QByteArray() << QByteArray("<!--WEBVAR-WEBREFRESH-->");
    }
    void refreshTimeFromHttpDat()
    {
        QFETCH(QByteArray, httpDat);
        QFETCH(QByteArray, content);
        Served served;
        // The fixture's http.dat is deleted first so the "no file" row really has none. An empty
        // httpDat means no file is written.
        QFile::remove(served.folder.filePath(QStringLiteral("data/http.dat")));
        if (!httpDat.isEmpty())
            served.folder.writeFile(QStringLiteral("data/http.dat"), httpDat);
        QVERIFY(served.start());
        QVERIFY(get(served.port, "/").body.contains("content=\"" + content + "; url=index.html\""));
    }

    // http.dat is read when the servers start, not on each request, so a change shows only after a
    // stop and a new start.
    void httpDatIsReadAgainAtEachStart()
    {
        Served served;
        QVERIFY(served.start());
        served.folder.writeFile(QStringLiteral("data/http.dat"), "WEBREFRESH:7\r\n");
        QVERIFY(get(served.port, "/").body.contains("content=\"30; url"));
        served.module->StopServers();
        QVERIFY(served.module->StartServers());
        QVERIFY(get(served.port, "/").body.contains("content=\"7; url"));
    }

    void namesAndExifTextsAreEscaped()
    {
        Served served;
        const QString name = QStringLiteral("it's <b>\"x\" & y.jpg");
        served.picture(name, 300, 200);
        ExifBuilder exif(false);
        // The EXIF text is a script tag, which the page must show escaped.
        exif.text(0x0110, "<script>alert(1)</script>");
        served.folder.writeFile(QStringLiteral("www/exif.jpg"), exif.jpeg());
        QVERIFY(served.start());
        const QByteArray body = get(served.port, "/").body;
        QVERIFY(!body.contains("<script>"));
        QVERIFY(!body.contains("<b>"));
        // The EXIF text appears between <br> tags as HTML entities, followed by the exposure line.
        QVERIFY(body.contains("<br>&lt;script&gt;alert(1)&lt;/script&gt;<br>Belichtung: "));
        // The shown name escapes the apostrophe as &#39;, along with the quotes, angle brackets
        // and ampersand.
        QVERIFY(body.contains(">it&#39;s &lt;b&gt;&quot;x&quot; &amp; y.jpg<br>"));
        // The popup's javascript: address is percent-decoded once before the script runs: the script then
        // sees the name's URL escapes, never a quote.
        QVERIFY(body.contains("window.open('it%2527s%2520%253Cb%253E%2522x%2522%2520%2526%2520y.jpg','popup'"));
        // The thumbnail's src is the picture's base name plus _thumb.jpg, percent-encoded once: a
        // space becomes %20 and an apostrophe %27.
        QVERIFY(body.contains("<img src=\"it%27s%20%3Cb%3E%22x%22%20%26%20y_thumb.jpg\""));
        // And the link leads to the file.
        const HttpResponse thumbnail = get(served.port, "/it%27s%20%3Cb%3E%22x%22%20%26%20y_thumb.jpg");
        QCOMPARE(thumbnail.status, 200);
        QCOMPARE(thumbnail.headers.value("content-type"), QByteArray("image/jpeg"));
    }

    // Each cell is built from the file as it is at request time, so nothing from the first request
    // remains.
    void cellsFollowChangedPictures()
    {
        Served served;
        ExifBuilder first(false);
        first.text(0x0110, "Camera One");
        served.folder.writeFile(QStringLiteral("www/p.jpg"), first.jpeg());
        QVERIFY(served.start());
        QVERIFY(get(served.port, "/").body.contains("<br>Camera One<br>"));
        ExifBuilder second(false);
        second.text(0x0110, "Camera Number Two");
        served.folder.writeFile(QStringLiteral("www/p.jpg"), second.jpeg());
        const QByteArray body = get(served.port, "/").body;
        QVERIFY(body.contains("<br>Camera Number Two<br>"));
        QVERIFY(!body.contains("Camera One"));
    }

    void everyRequestSeesTheFolderAsItIsNow()
    {
        Served served;
        served.picture(QStringLiteral("1_Image.jpg"));
        // elsewhere.jpg lies outside www, so it is not in the gallery until it is linked in below.
        served.folder.writeFile(QStringLiteral("elsewhere.jpg"), jpegPicture(8, 8));
        QVERIFY(served.start());
        // Returns which of four names appear as cells, in the order of this list rather than the
        // page's order.
        const auto names = [&] {
            const QByteArray body = get(served.port, "/").body;
            QStringList found;
            for (const char* name : {"1_Image.jpg", "2_Image.jpg", "3_Image.jpg", "link.jpg"}) {
                if (body.contains(QByteArray(">") + name + "<br>"))
                    found.append(QString::fromLatin1(name));
            }
            return found;
        };
        QCOMPARE(names(), QStringList{"1_Image.jpg"});
        served.picture(QStringLiteral("2_Image.jpg"));
        QCOMPARE(names(), (QStringList{"1_Image.jpg", "2_Image.jpg"}));
        QVERIFY(QFile::rename(served.folder.filePath(QStringLiteral("www/2_Image.jpg")),
                              served.folder.filePath(QStringLiteral("www/3_Image.jpg"))));
        QCOMPARE(names(), (QStringList{"1_Image.jpg", "3_Image.jpg"}));
        QVERIFY(QFile::remove(served.folder.filePath(QStringLiteral("www/1_Image.jpg"))));
        QCOMPARE(names(), QStringList{"3_Image.jpg"});
        // A picture that is a link: its target changes without a word in the folder.
        QVERIFY(QFile::link(served.folder.filePath(QStringLiteral("elsewhere.jpg")),
                            served.folder.filePath(QStringLiteral("www/link.jpg"))));
        // The cell shows the target's size through FormatFileSize, so the link is followed each
        // time the page is built.
        QVERIFY(
            get(served.port, "/").body.contains(">link.jpg<br>" + FormatFileSize(jpegPicture(8, 8).size()).toUtf8()));
        // Only the target changes, while the link inside www stays as it was.
        served.folder.writeFile(QStringLiteral("elsewhere.jpg"), QByteArray(5000, 'x'));
        QVERIFY(get(served.port, "/").body.contains(">link.jpg<br>" + FormatFileSize(5000).toUtf8()));
    }

    void escapesLeadNowhere_data()
    {
        QTest::addColumn<QByteArray>("path");
        // Each path tries to reach secret.txt above www: plain or percent-encoded dot segments,
        // double encoding, backslashes, a NUL, an empty segment, or links that point outside.
        for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2e%2Fsecret.txt", "/..%2fsecret.txt",
                                 "/style/../../secret.txt", "/style/..%2f..%2fsecret.txt", "/style/..\\..\\secret.txt",
                                 "/style/%5c..%5c..%5csecret.txt", "/%5csecret.txt", "/link.txt", "/linkdir/secret.txt",
                                 "/./../secret.txt", "/style/./../../secret.txt", "/secret.txt%00.jpg",
                                 "//../secret.txt", "/%252e%252e/secret.txt"})
            QTest::newRow(path) << QByteArray(path);
    }
    void escapesLeadNowhere()
    {
        QFETCH(QByteArray, path);
        Served served;
        served.folder.writeFile(QStringLiteral("secret.txt"), "the secret");
        QVERIFY(QFile::link(served.folder.filePath(QStringLiteral("secret.txt")),
                            served.folder.filePath(QStringLiteral("www/link.txt"))));
        // linkdir points at the whole program folder, so linkdir/secret.txt would lead outside the
        // root.
        QVERIFY(QFile::link(served.folder.path(), served.folder.filePath(QStringLiteral("www/linkdir"))));
        QVERIFY(served.start());
        const HttpResponse response = get(served.port, path);
        QCOMPARE(response.status, 404);
        QVERIFY(!response.body.contains("the secret"));
        // The refused request is still logged, on exactly one line with status 404 0 0.
        QVERIFY(served.logLines().filter(QStringLiteral(" 404 0 0")).size() == 1);
    }

    void specialFilesAreNoDocuments()
    {
        Served served;
        QDir().mkpath(served.folder.filePath(QStringLiteral("www/folder.jpg")));
        // mkfifo must return 0, otherwise the pipe case would test nothing.
        QCOMPARE(::mkfifo(QFile::encodeName(served.folder.filePath(QStringLiteral("www/pipe.jpg"))).constData(), 0644),
                 0);
        QVERIFY(served.start());
        // A named pipe would block whoever opens it for reading until a writer comes.
        QCOMPARE(get(served.port, "/pipe.jpg").status, 404);
        QCOMPARE(get(served.port, "/folder.jpg").status, 404);
        // Neither is a picture of the gallery either.
        QCOMPARE(count(get(served.port, "/").body, "<td class=\"item\">"), 0);
    }

    void linksInsideTheRootAreFollowed()
    {
        Served served;
        served.folder.writeFile(QStringLiteral("www/style/real.css"), "body {}");
        // A link to a file inside www is served with its target's content, unlike the links above
        // that point outside.
        QVERIFY(QFile::link(served.folder.filePath(QStringLiteral("www/style/real.css")),
                            served.folder.filePath(QStringLiteral("www/alias.css"))));
        QVERIFY(served.start());
        const HttpResponse response = get(served.port, "/alias.css");
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("body {}"));
    }

    void filesAreServedWithTypeDateAndConditions()
    {
        Served served;
        served.folder.writeFile(QStringLiteral("www/style/shutterhand.css"), "td { color: white; }");
        served.picture(QStringLiteral("a b.jpg"));
        QVERIFY(served.start());

        const HttpResponse css = get(served.port, "/style/shutterhand.css");
        QCOMPARE(css.status, 200);
        QCOMPARE(css.headers.value("content-type"), QByteArray("text/css"));
        QCOMPARE(css.body, QByteArray("td { color: white; }"));
        // Last-Modified is an HTTP date in GMT, and it is sent back below as If-Modified-Since.
        const QByteArray modified = css.headers.value("last-modified");
        QVERIFY(modified.endsWith(" GMT"));

        served.folder.writeFile(QStringLiteral("www/empty.txt"), "");
        const HttpResponse empty = get(served.port, "/empty.txt");
        QCOMPARE(empty.status, 200);
        QCOMPARE(empty.headers.value("content-length"), QByteArray("0"));
        // complete means the whole announced length arrived, which here is zero bytes.
        QVERIFY(empty.complete);

        // A file changed after it was served is served as it is now.
        served.folder.writeFile(QStringLiteral("www/style/shutterhand.css"), "td { color: black; }");
        QCOMPARE(get(served.port, "/style/shutterhand.css").body, QByteArray("td { color: black; }"));
        // Restores the original 20 bytes, which the HEAD request below expects as its length.
        served.folder.writeFile(QStringLiteral("www/style/shutterhand.css"), "td { color: white; }");

        const HttpResponse picture = get(served.port, "/a%20b.jpg");
        QCOMPARE(picture.headers.value("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(picture.body, jpegPicture(8, 8));

        // The date from the first response gives 304. A date long past and an unreadable date both
        // give a full 200.
        QCOMPARE(get(served.port, "/style/shutterhand.css", "If-Modified-Since: " + modified + "\r\n").status, 304);
        QCOMPARE(
            get(served.port, "/style/shutterhand.css", "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n").status,
            200);
        QCOMPARE(get(served.port, "/style/shutterhand.css", "If-Modified-Since: yesterday\r\n").status, 200);

        // A HEAD request gets the headers, with Content-Length set to the file's 20 bytes, and no
        // body.
        const QList<HttpResponse> head = exchange(
            served.port, "HEAD /style/shutterhand.css HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", 1, true);
        QCOMPARE(head.value(0).status, 200);
        QCOMPARE(head.value(0).headers.value("content-length"), QByteArray("20"));
        QVERIFY(head.value(0).body.isEmpty());

        const QList<HttpResponse> post
            = exchange(served.port, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Other methods get 405, with Allow naming GET and HEAD.
        QCOMPARE(post.value(0).status, 405);
        QCOMPARE(post.value(0).headers.value("allow"), QByteArray("GET, HEAD"));

        // Only the GET requests reach the log: four files, three conditional requests.
        QCOMPARE(served.logLines().filter(QStringLiteral(" GET ")).size(), 7);
        QCOMPARE(served.logLines().filter(QStringLiteral("HEAD")).size(), 0);
        QCOMPARE(served.logLines().filter(QStringLiteral("POST")).size(), 0);
        // None of these requests was for the index, so the index event never fired.
        QCOMPARE(served.host.events.count(QStringLiteral("WebserverIndexrequest")), 0);
    }

    void connectionsAreKeptAlive()
    {
        Served served;
        served.folder.writeFile(QStringLiteral("www/style/a.css"), "a");
        QVERIFY(served.start());
        // Two requests without Connection: close on one connection, then a third that closes it.
        // All three must be answered, in order.
        const QByteArray one = "GET /style/a.css HTTP/1.1\r\nHost: h\r\n\r\n";
        const QList<HttpResponse> responses
            = exchange(served.port, one + one + "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", 3);
        QCOMPARE(responses.size(), 3);
        QCOMPARE(responses[0].body, QByteArray("a"));
        QCOMPARE(responses[1].body, QByteArray("a"));
        QVERIFY(responses[2].body.startsWith("<HTML>"));
    }

    void bigFilesArriveWhole()
    {
        Served served;
        // 20 MiB filled by a formula rather than zeros, so a chunk that is lost, repeated or
        // misplaced changes the hash.
        QByteArray big(20 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 7919) >> 8);
        served.folder.writeFile(QStringLiteral("www/big.jpg"), big);
        QVERIFY(served.start());
        const HttpResponse response = get(served.port, "/big.jpg");
        QCOMPARE(response.status, 200);
        QCOMPARE(response.headers.value("content-length"), QByteArray::number(big.size()));
        QVERIFY(response.complete);
        QCOMPARE(QCryptographicHash::hash(response.body, QCryptographicHash::Sha256),
                 QCryptographicHash::hash(big, QCryptographicHash::Sha256));
    }

    void theDaysLogGetsItsHeaderThenLines()
    {
        Served served;
        QVERIFY(served.start());
        const QDateTime before = QDateTime::currentDateTime();
        // The query is logged apart from the stem, and the blanks of the User-Agent become "+" in
        // the log.
        QCOMPARE(get(served.port, "/missing.jpg?a=1&b=2", "User-Agent: Mozilla/5.0 (X11; Linux)\r\n").status, 404);
        get(served.port, "/a%20b.jpg", "User-Agent: \r\n");
        get(served.port, "/");

        const QStringList lines = served.logLines();
        QCOMPARE(lines.size(), 8);  // four header lines, three requests, the empty rest after the last CR LF
        QCOMPARE(lines[0], QStringLiteral("#Software: Shutterhand 1.2.3.4"));
        QCOMPARE(lines[1], QStringLiteral("#Version: 1.0"));
        QVERIFY(QRegularExpression(QStringLiteral("^#Date: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(lines[2])
                    .hasMatch());
        QCOMPARE(lines[3],
                 QStringLiteral("#Fields: date time s-sitename s-ip cs-method cs-uri-stem cs-uri-query "
                                "s-port cs-username c-ip cs(User-Agent) sc-status sc-substatus "
                                "sc-win32-status"));
        const QString port = QString::number(served.port);
        // Each request line starts with 19 characters of date and time and a blank. The rest of
        // the line is compared below.
        const QString stamp = lines[4].left(19);
        QVERIFY(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        // One second of slack, because before keeps milliseconds while the log stamp has whole
        // seconds only.
        QVERIFY(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss")) >= before.addSecs(-1));
        QCOMPARE(lines[4].mid(20),
                 QStringLiteral("Shutterhand 127.0.0.1 GET /missing.jpg a=1&b=2 %1 - 127.0.0.1 "
                                "Mozilla/5.0+(X11;+Linux) 404 0 0")
                     .arg(port));
        // The stem is logged percent-decoded, and an empty query or empty User-Agent is written as
        // "-".
        QCOMPARE(lines[5].mid(20),
                 QStringLiteral("Shutterhand 127.0.0.1 GET /a b.jpg - %1 - 127.0.0.1 - 404 0 0").arg(port));
        // A request for / is logged as /index.html.
        QCOMPARE(lines[6].mid(20),
                 QStringLiteral("Shutterhand 127.0.0.1 GET /index.html - %1 - 127.0.0.1 - 200 0 0").arg(port));
    }

    void aLogRemovedMeanwhileStartsAgainWithItsHeader()
    {
        Served served;
        QVERIFY(served.start());
        get(served.port, "/a.jpg");
        const QString name = QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log");
        // Moving today's log away makes the next request create the file again.
        QVERIFY(QFile::rename(served.folder.filePath(QStringLiteral("logs/") + name),
                              served.folder.filePath(QStringLiteral("logs/old.log"))));
        get(served.port, "/b.jpg");
        const QStringList lines = served.logLines();
        // Four header lines, one request line and the empty tail: the new file starts over with
        // its header.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].startsWith(QStringLiteral("#Software: ")));
        QVERIFY(lines[4].contains(QStringLiteral(" GET /b.jpg ")));
        QCOMPARE(
            QString::fromUtf8(served.folder.readFile(QStringLiteral("logs/old.log"))).count(QStringLiteral(" GET ")),
            1);
    }

    void headerValuesCannotForgeLogLines()
    {
        Served served;
        // The request's User-Agent holds an escape character, a bare CR and a tab, followed by a
        // real line end and a second header.
        QVERIFY(served.start());
        get(served.port, "/x.jpg", "User-Agent: a\x1b[31m\rb\tc\r\nHost2: y\r\n");
        const QStringList lines = served.logLines();
        QCOMPARE(lines.size(), 6);
        // The control characters are dropped, so the value stays on one line as "a[31mbc", and the
        // next header does not get into the line.
        QVERIFY(lines[4].endsWith(QStringLiteral(" a[31mbc 404 0 0")));
    }

    void twoBindingsServeTheSamePage()
    {
        Served served;
        const quint16 second = freePort();
        served.folder.writeFile(QStringLiteral("data/httpbindings.dat"),
                                "127.0.0.1:" + QByteArray::number(served.port)
                                    + "\r\n127.0.0.1:" + QByteArray::number(second) + "\r\n");
        served.picture(QStringLiteral("1_Image.jpg"));
        QVERIFY(served.start());
        // listening() has one entry for each binding that started.
        QCOMPARE(served.module->listening().size(), 2);
        const QByteArray first = get(served.port, "/").body;
        QVERIFY(first.contains("1_Image.jpg"));
        QCOMPARE(get(second, "/").body, first);
        const QStringList lines = served.logLines();
        // Each port's request appears once in the log, with the port field telling the two apart.
        QCOMPARE(lines.filter(QStringLiteral(" %1 - 127.0.0.1 ").arg(served.port)).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral(" %1 - 127.0.0.1 ").arg(second)).size(), 1);
    }

    void bindingsThatCannotStartAreSkipped()
    {
        Served served;
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
        // Five bindings: an address of another machine, a port already held by busy, an empty
        // port, a line without a colon, and the fixture's working one. Only the last can start.
        served.folder.writeFile(
            QStringLiteral("data/httpbindings.dat"),
            "192.0.2.77:" + QByteArray::number(freePort()) + "\r\n127.0.0.1:" + QByteArray::number(busy.serverPort())
                + "\r\n127.0.0.1:\r\nnonsense\r\n127.0.0.1:" + QByteArray::number(served.port) + "\r\n");
        QVERIFY(served.start());
        QCOMPARE(served.module->listening().size(), 1);
        QCOMPARE(served.module->listening()[0].port, served.port);
        // Skipped bindings add nothing to the host's log.
        QVERIFY(served.host.log.isEmpty());
        QCOMPARE(served.host.events, QStringList{QStringLiteral("StartWebserver")});
        QCOMPARE(get(served.port, "/").status, 200);
    }

    void withoutBindingsNothingStarts_data()
    {
        QTest::addColumn<QByteArray>("bindings");  // "-" for no file at all
        QTest::newRow("no file") << QByteArray("-");
        QTest::newRow("empty file") << QByteArray("");
        // Every line fails: an empty port, a foreign address, and a line with neither IP nor port.
        QTest::newRow("only bad bindings") << QByteArray("127.0.0.1:\r\n192.0.2.77:8080\r\n:\r\n");
    }
    void withoutBindingsNothingStarts()
    {
        QFETCH(QByteArray, bindings);
        Served served;
        QFile::remove(served.folder.filePath(QStringLiteral("data/httpbindings.dat")));
        if (bindings != "-")
            served.folder.writeFile(QStringLiteral("data/httpbindings.dat"), bindings);
        QVERIFY(!served.start());
        QVERIFY(!served.module->isRunning());
        // The failure reaches the host as exactly one message and no events.
        QCOMPARE(served.host.log, QStringList{QStringLiteral("2:Der Webserver konnte nicht gestartet werden.")});
        QVERIFY(served.host.events.isEmpty());
        // Any wait cursor shown during the attempt has been removed again.
        QCOMPARE(served.host.waitCursorDepth, 0);
    }

    void stoppingClosesAndRaisesItsEvent()
    {
        Served served;
        QVERIFY(served.start());
        QCOMPARE(get(served.port, "/").status, 200);
        served.module->StopServers();
        // Stopping raises StopWebserver as its last event.
        QCOMPARE(served.host.events.last(), QStringLiteral("StopWebserver"));
        QVERIFY(!served.module->isRunning());
        QCOMPARE(get(served.port, "/").status, 0);  // nobody listens any more
        // The port is free again at once for a new start.
        QVERIFY(served.module->StartServers());
        QCOMPARE(get(served.port, "/").status, 200);
    }

    void aLogThatCannotBeWrittenDoesNotStopServing()
    {
        Served served;
        // Without a logs folder the log cannot be written, yet requests are still answered and
        // nothing is reported to the host.
        QDir(served.folder.filePath(QStringLiteral("logs"))).removeRecursively();
        QVERIFY(served.start());
        QCOMPARE(get(served.port, "/").status, 200);
        QVERIFY(served.host.log.isEmpty());
    }
};

QTEST_GUILESS_MAIN(WebServerTest)
#include "test_web_server.moc"
