// The gallery in a real browser: headless Chromium loads the page from the server and every image on it,
// the thumbnails of pictures with awkward names among them, must have loaded.

#include "web/web_server_module.h"
#include "web/web_test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Loads the gallery in a frame and, once every image of it has finished, writes what it found into the
// page, which Chromium's --dump-dom then prints.
const QByteArray kCheckPage = R"(<html><body><div id="result">pending</div>
<iframe id="gallery" src="/index.html" width="1400" height="3000"></iframe>
<script>
const frame = document.getElementById('gallery');
frame.onload = () => {
  const images = Array.from(frame.contentDocument.images);
  const wait = () => {
    if (!images.every(image => image.complete)) { setTimeout(wait, 50); return; }
    const thumbnails = images.filter(image => image.getAttribute('src').endsWith('_thumb.jpg'));
    const broken = images.filter(image => image.naturalWidth === 0).map(image => image.getAttribute('src'));
    const links = Array.from(frame.contentDocument.links).map(link => link.href.startsWith('javascript:'));
    document.getElementById('result').textContent = 'images=' + images.length + ' thumbnails=' + thumbnails.length
      + ' popups=' + links.filter(Boolean).length + ' broken=[' + broken.join('|') + '] done';
  };
  wait();
};
</script></body></html>)";

}  // namespace

class GalleryBrowserTest : public QObject {
    Q_OBJECT

private slots:
    // Builds a throwaway program folder, starts the web server on a fresh loopback port, lets
    // headless Chromium open check.html there and then reads the one result line that kCheckPage
    // writes into the DOM Chromium prints.
    void everyThumbnailLoadsInChromium()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // A missing browser fails the test instead of skipping it, so the test cannot pass quietly
        // on a machine that never ran it.
        if (chromium.isEmpty())
            QFAIL("chromium is not installed: run scripts/install-deps.sh");

        ProgramFolder folder;
        // This one port goes into httpbindings.dat for the server and into the URL that Chromium
        // opens, so both ends meet.
        const quint16 port = freePort();
        folder.writeFile(QStringLiteral("data/httpbindings.dat"), "127.0.0.1:" + QByteArray::number(port) + "\r\n");
        folder.writeFile(QStringLiteral("data/http.dat"), "WEBREFRESH:30\r\n");
        // The delivered style folder is copied in so that the gallery's stylesheets resolve as
        // they do in a real program folder.
        QVERIFY(copyTree(sourceDir() + QStringLiteral("/delivery/www/style"),
                         folder.filePath(QStringLiteral("www/style"))));
        QDir().mkpath(folder.filePath(QStringLiteral("logs")));
        // The names mix ordinary ones with a quote, double quotes, angle brackets, a percent sign,
        // an ampersand, a hash and non-ASCII letters. Each must be escaped in the cell's HTML, its
        // JavaScript string and its URL, and a wrong escape shows up as a broken or missing image.
        const QStringList names{QStringLiteral("1_Image.jpg"),
                                QStringLiteral("2_Image.jpg"),
                                QStringLiteral("it's a \"test\" <b>.jpg"),
                                QStringLiteral("100% & more.jpg"),
                                QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                  "e #1.jpg"),
                                QStringLiteral("6_Image.jpg")};
        for (const QString& name : names)
            folder.writeFile(QStringLiteral("www/") + name, jpegPicture(640, 480));
        // The check page is served from the same origin as the gallery because its script reads
        // frame.contentDocument, which browsers allow only for same-origin frames.
        folder.writeFile(QStringLiteral("www/check.html"), kCheckPage);

        FakeWebHost host(folder);
        WebServerModule module(host);
        // The server must be running before Chromium starts, or the first request would fail.
        QVERIFY(module.StartServers());

        // A fresh profile keeps caches and settings from earlier runs out of the page load.
        QTemporaryDir profile;
        QProcess browser;
        browser.setProgram(chromium);
        // --virtual-time-budget lets the page's 50 ms polling run for up to 15 s of virtual time
        // before --dump-dom prints the DOM. Without it the result could still read "pending".
        browser.setArguments(
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--virtual-time-budget=15000"),
             QStringLiteral("--dump-dom"), QStringLiteral("http://127.0.0.1:%1/check.html").arg(port)});
        // The spy exists before start() so that an early finished signal cannot be missed.
        QSignalSpy finished(&browser, &QProcess::finished);
        browser.start();
        QVERIFY2(browser.waitForStarted(), qPrintable(browser.errorString()));
        // The server answers on this thread, so the wait must keep its event loop running.
        QVERIFY2(finished.wait(120000), "Chromium did not finish");
        const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
        // The lazy match of the broken list stops at the first "] done", so the four captures are
        // the counts of images, thumbnails and popup links and then the broken sources.
        const QRegularExpressionMatch result
            = QRegularExpression(
                  QStringLiteral("images=(\\d+) thumbnails=(\\d+) popups=(\\d+) broken=\\[(.*?)\\] done"))
                  .match(dom);
        // When nothing matches, the message carries the tail of the DOM and of Chromium's stderr,
        // which shows why the page never finished.
        QVERIFY2(result.hasMatch(),
                 qPrintable(dom.right(2000) + QString::fromUtf8(browser.readAllStandardError()).right(2000)));
        // With six names, expect six thumbnails, seven images and six javascript: popup links.
        QCOMPARE(result.captured(2).toInt(), names.size());
        QCOMPARE(result.captured(1).toInt(), names.size() + 1);  // and the title picture
        QCOMPARE(result.captured(3).toInt(), names.size());
        // An empty list means every image, the awkward names included, decoded with a nonzero
        // width.
        QCOMPARE(result.captured(4), QString());
        // The request for the gallery page must also have reached the host as an event.
        QVERIFY(host.events.contains(QStringLiteral("WebserverIndexrequest")));
    }
};

// A GUI-less main needs no display, and the test's event loop keeps the server answering.
QTEST_GUILESS_MAIN(GalleryBrowserTest)
#include "test_gallery_browser.moc"
