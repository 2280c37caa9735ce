// The updater's files and texts without a network: var.dat lines, the update list, the server addresses
// and the installation of a downloaded file.

#include "support/program_folder.h"
#include "update/install_file.h"
#include "update/update_address.h"
#include "update/update_list.h"
#include "update/update_settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace shutterhand;

namespace {

// Keeps the permission bits, including setuid, setgid and sticky (mask 07777), and drops the
// file-type bits. Returns 0 when stat fails, so a missing file never matches the modes expected
// below.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// toHex gives lower-case hex, the form passed to CopyUpdateFile as the expected digest.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

class UpdateFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Each line is name, type and value, joined by the separator. The name is matched in any
    // letter case, and the type field is not checked: Hidden and Integer lines are read like
    // String ones. The value is everything after the second separator, separators included. A line
    // without a value gives an empty value, a later line overrides an earlier one, and unknown
    // names are ignored.
    void settingsFromLines()
    {
        const QStringList lines{
            "appname/:/String/:/Shutterhand",  // any letter case is read
            "UpdateURL/:/String/:/http://a/u.php",
            "UpdateVer/:/Hidden/:/2024-01-02 03:04:05",
            "ProxyServer/:/String/:/proxy",
            "PROXYPORT/:/Integer/:/3128",
            "ProxyUsername/:/String/:/user/:/with separator",
            "ProxyPassword/:/String",        // no value
            "ProxyServer/:/String/:/later",  // the later line wins
            "Other/:/String/:/x",
        };
        const UpdateSettings settings = settingsFromVarLines(lines);
        QCOMPARE(settings.AppName, QStringLiteral("Shutterhand"));
        QCOMPARE(settings.UpdateURL, QStringLiteral("http://a/u.php"));
        QCOMPARE(settings.UpdateVer, QStringLiteral("2024-01-02 03:04:05"));
        QCOMPARE(settings.ProxyServer, QStringLiteral("later"));
        QCOMPARE(settings.ProxyPort, QStringLiteral("3128"));
        QCOMPARE(settings.ProxyUsername, QStringLiteral("user/:/with separator"));
        QCOMPARE(settings.ProxyPassword, QString());
    }

    // formatVarLines gives back every input line in order, each ending in CRLF, the empty last
    // line included. A value is replaced only where the line begins with the known name in its
    // exact case followed by the separator; indented or differently cased lines stay as they are.
    // UpdateVer is written with the Hidden type even though its line said String. No line is added
    // for a setting that had none.
    void writtenLinesKeepOrderAndReplaceOnlyExactPrefixes()
    {
        const QStringList lines{
            "DefaultLang/:/String/:/de",
            "updatever/:/Hidden/:/old",  // another letter case: read, but left alone
            "UpdateVer/:/String/:/old",
            "ProxyServer/:/String/:/",
            "  ProxyPort/:/Integer/:/1",  // not at the beginning of the line
            "ProxyUsername/:/String/:/u",
            "Tagesordner/:/Directory/:/%WORKDIR%Tage/",
            "",
        };
        UpdateSettings settings = settingsFromVarLines(lines);
        settings.UpdateVer = QStringLiteral("2025-06-01 10:00:00");
        settings.ProxyServer = QStringLiteral("proxy.local");
        // When written, the CR and the LF each become one blank, so the value stays on a single
        // line, as the check below shows with two blanks.
        settings.ProxyPassword = QStringLiteral("secret\r\nStartShutterhand/:/Event/:/evil.evn");
        QCOMPARE(formatVarLines(lines, settings),
                 QByteArray("DefaultLang/:/String/:/de\r\n"
                            "updatever/:/Hidden/:/old\r\n"
                            "UpdateVer/:/Hidden/:/2025-06-01 10:00:00\r\n"
                            "ProxyServer/:/String/:/proxy.local\r\n"
                            "  ProxyPort/:/Integer/:/1\r\n"
                            "ProxyUsername/:/String/:/u\r\n"
                            "Tagesordner/:/Directory/:/%WORKDIR%Tage/\r\n"
                            "\r\n"));
        // ProxyPassword has no line of its own and is not added; had it one, its line break would be a blank.
        QVERIFY(formatVarLines({"ProxyPassword/:/String/:/"}, settings)
                == "ProxyPassword/:/String/:/secret  StartShutterhand/:/Event/:/evil.evn\r\n");
    }

    // The first input's 0xFC byte is not valid UTF-8 and comes out as Latin-1 ü, while the second
    // input's valid UTF-8 is read as UTF-8. LF and CRLF both end a line. A final line break adds
    // no empty line, and empty input gives no lines.
    void linesOfOldAndNewFiles()
    {
        QCOMPARE(varLinesFromBytes("a/:/String/:/M\xFC"
                                   "nchen\nb\r\nc"),
                 (QStringList{"a/:/String/:/München", "b", "c"}));
        QCOMPARE(varLinesFromBytes("a/:/String/:/M\xC3\xBCnchen\r\n"), QStringList{"a/:/String/:/München"});
        QCOMPARE(varLinesFromBytes(""), QStringList{});
    }

    // Each expected file is name, dest, ofile and sha256 joined by "|", with an empty sha256 when
    // the attribute is absent. The second file's digest is given in capitals and must come back in
    // lower case.
    void readsUpdateLists_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("requestdate");  // "-" for none
        QTest::addColumn<QStringList>("files");    // name|dest|ofile|sha256
        QTest::addColumn<QString>("error");        // a piece of the message, or empty

        // 64 hex characters, the length of a SHA-256 digest in hex.
        const QByteArray digest(64, 'a');
        QTest::newRow("files in order") << QByteArray("<updates><requestdate>2024-05-01 12:00:00</requestdate>"
                                                      "<resultcount value=\"2\"/>"
                                                      "<file name=\"a\" dest=\"%WORKDIR%\" ofile=\"x/a\"/>"
                                                      "<file name=\"b\" dest=\"/opt/\" ofile=\"b\" sha256=\""
                                                      + digest.toUpper() + "\"/></updates>")
                                        << "2024-05-01 12:00:00"
                                        << QStringList{"a|%WORKDIR%|x/a|", "b|/opt/|b|" + digest} << "";
        // The root element's name does not matter, and of two requestdate elements the later one
        // is kept.
        QTest::newRow("any root, later date wins")
            << QByteArray("<?xml version=\"1.0\"?><list><requestdate>1</requestdate><requestdate>2</requestdate>"
                          "</list>")
            << "2" << QStringList{} << "";
        // Element names are compared with case, so "File" is ignored, and a file element below a
        // nested element is not read; neither case is an error.
        QTest::newRow("names compared with case, nested skipped")
            << QByteArray("<r><File name=\"a\" dest=\"d\" ofile=\"o\"/><x><file name=\"b\" dest=\"d\" ofile=\"o\"/>"
                          "</x></r>")
            << "-" << QStringList{} << "";
        QTest::newRow("no files") << QByteArray("<r/>") << "-" << QStringList{} << "";
        // A missing attribute fails the whole list, and the message names the attribute.
        QTest::newRow("missing attribute") << QByteArray("<r><file name=\"a\" ofile=\"o\"/></r>") << "-"
                                           << QStringList{} << "fehlt das Attribut „dest“";
        // An unclosed element gives a parse error whose message carries the position of the fault.
        QTest::newRow("malformed") << QByteArray("<r><file name=\"a\"></r>") << "-" << QStringList{} << "Zeile 1";
        QTest::newRow("not XML") << QByteArray("Hello") << "-" << QStringList{} << "fehlerhaft";
        // Names with a slash or a backslash, the two dot names and the empty name are each
        // refused.
        for (const char* name : {"../var.dat", "a/b", "a\\\\b", "..", ".", ""}) {
            QTest::newRow(qPrintable(QStringLiteral("name %1").arg(QLatin1String(name))))
                << QByteArray("<r><file name=\"") + name + "\" dest=\"d/\" ofile=\"o\"/></r>"
                << "-" << QStringList{} << "kein einfacher Dateiname";
        }
        // A digest that is not 64 characters long is refused.
        QTest::newRow("digest too short")
            << QByteArray("<r><file name=\"a\" dest=\"d\" ofile=\"o\" sha256=\"abc\"/></r>") << "-" << QStringList{}
            << "keine SHA-256-Summe";
    }
    // Error rows must fail with the common prefix and the given piece of the message. The other
    // rows compare the presence of the date and the entries in order.
    void readsUpdateLists()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, requestdate);
        QFETCH(QStringList, files);
        QFETCH(QString, error);
        // value() and error() are read only after ok() has said which of the two the Result holds.
        const Result<UpdateList, QString> list = ReadUpdateList(xml);
        if (!error.isEmpty()) {
            QVERIFY(!list.ok());
            QVERIFY2(list.error().contains(error), qPrintable(list.error()));
            QVERIFY(list.error().startsWith(QStringLiteral("Die Liste der Updates ist fehlerhaft: ")));
            return;
        }
        QVERIFY2(list.ok(), qPrintable(list.ok() ? QString() : list.error()));
        QCOMPARE(list.value().hasRequestDate, requestdate != QLatin1String("-"));
        if (list.value().hasRequestDate)
            QCOMPARE(list.value().requestdate, requestdate);
        QStringList read;
        for (const UpdateEntry& entry : list.value().entries)
            read << QStringList{entry.name, entry.dest, entry.ofile, entry.sha256}.join(u'|');
        QCOMPARE(read, files);
    }

    // The list query appends ldate with the version's blanks turned into underscores, and the
    // short query adds short=1. A download address is the script's folder, that is, the path with
    // its last segment dropped, followed by stuff/ and ofile.
    void addresses_data()
    {
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<QString>("updateVer");
        QTest::addColumn<QString>("listQuery");
        QTest::addColumn<QString>("shortQuery");
        QTest::addColumn<QString>("ofile");
        QTest::addColumn<QString>("download");

        QTest::newRow("folder") << "http://h/u/check.php"
                                << "2"
                                << "http://h/u/check.php?ldate=2"
                                << "http://h/u/check.php?ldate=2&short=1"
                                << "a/b.dat"
                                << "http://h/u/stuff/a/b.dat";
        // The port survives. With the script directly below the host, stuff/ starts at the root.
        QTest::newRow("below the host, blanks") << "http://h:8080/update"
                                                << "2024-05-01 12:00:00"
                                                << "http://h:8080/update?ldate=2024-05-01_12:00:00"
                                                << "http://h:8080/update?ldate=2024-05-01_12:00:00&short=1"
                                                << "shutterhand"
                                                << "http://h:8080/stuff/shutterhand";
        // Only the last path segment is cut, although its text also begins the folder name before
        // it.
        QTest::newRow("script name inside a folder name") << "http://h/update/up"
                                                          << ""
                                                          << "http://h/update/up?ldate="
                                                          << "http://h/update/up?ldate=&short=1"
                                                          << "x"
                                                          << "http://h/update/stuff/x";
        QTest::newRow("https") << "https://h/a/b/u"
                               << "1"
                               << "https://h/a/b/u?ldate=1"
                               << "https://h/a/b/u?ldate=1&short=1"
                               << "f"
                               << "https://h/a/b/stuff/f";
        // With no path at all the query follows the host directly, and the download address puts
        // stuff/ at the root.
        QTest::newRow("only a host") << "http://h"
                                     << ""
                                     << "http://h?ldate="
                                     << "http://h?ldate=&short=1"
                                     << "f"
                                     << "http://h/stuff/f";
    }
    void addresses()
    {
        QFETCH(QString, updateUrl);
        QFETCH(QString, updateVer);
        QFETCH(QString, listQuery);
        QFETCH(QString, shortQuery);
        QFETCH(QString, ofile);
        QFETCH(QString, download);
        // Compared as text, so the unencoded colons and the underscore must come out exactly so.
        QCOMPARE(listQueryUrl(updateUrl, updateVer).toString(), listQuery);
        QCOMPARE(shortQueryUrl(updateUrl, updateVer).toString(), shortQuery);
        QCOMPARE(fileDownloadUrl(fileLocationFromUpdateUrl(updateUrl), ofile).toString(), download);
    }

    // Replaced files keep their modes (0600 and 0740). Of the new files, update and
    // shutterhand-tool get 0755, while fresh.dat and the capitalised Shutterhand get 0644. The
    // content must be the new bytes every time.
    void installsReplacingAtomicallyWithPermissions()
    {
        test::ProgramFolder folder;
        folder.writeFile("tmp/new", "new bytes");
        folder.writeFile("data/old.dat", "old");
        QFile::setPermissions(folder.filePath("data/old.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        folder.writeFile("shutterhand", "old program");
        // Owner read, write and execute plus group read: mode 0740.
        QFile::setPermissions(folder.filePath("shutterhand"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup);

        // Replaced files keep their permissions; new files get 0644, programs 0755.
        struct Case {
            QString destination;
            mode_t mode;
        };
        const QList<Case> cases{{folder.filePath("data/old.dat"), 0600},     {folder.filePath("shutterhand"), 0740},
                                {folder.filePath("data/fresh.dat"), 0644},   {folder.filePath("update"), 0755},
                                {folder.filePath("shutterhand-tool"), 0755}, {folder.filePath("Shutterhand"), 0644}};
        for (const Case& c : cases) {
            // The same source serves every case, so a successful install leaves the source in
            // place.
            const FileResult result = CopyUpdateFile(folder.filePath("tmp/new"), c.destination, sha256Of("new bytes"));
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(folder.readFile(QDir(folder.path()).relativeFilePath(c.destination)), QByteArray("new bytes"));
            QCOMPARE(modeOf(c.destination), c.mode);
        }
        // The doubled separator after the program folder is reduced to one.
        QVERIFY(CopyUpdateFile(folder.filePath("tmp/new"), folder.path() + "/data//double.dat").ok());
        QCOMPARE(folder.readFile("data/double.dat"), QByteArray("new bytes"));
        // Any run of slashes becomes a single one.
        QCOMPARE(normalizedDestination("/p///a//b"), QStringLiteral("/p/a/b"));
        // Nothing is left beside the files.
        QCOMPARE(QDir(folder.filePath("data")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"double.dat", "fresh.dat", "old.dat"}));
    }

    // A wrong checksum, a missing destination folder and a missing source each fail. The old file
    // keeps its bytes, and nothing new appears in data.
    void failuresLeaveTheOldFileWhole()
    {
        test::ProgramFolder folder;
        folder.writeFile("tmp/new", "tampered");
        folder.writeFile("data/old.dat", "old");
        const QString digest = sha256Of("expected");

        const FileResult mismatch = CopyUpdateFile(folder.filePath("tmp/new"), folder.filePath("data/old.dat"), digest);
        QVERIFY(!mismatch.ok());
        // The message names the destination's file name, not the temporary source.
        QVERIFY2(mismatch.error.contains("Prüfsumme der Datei old.dat"), qPrintable(mismatch.error));

        const FileResult missingFolder = CopyUpdateFile(folder.filePath("tmp/new"), folder.filePath("nofolder/x"));
        QVERIFY(!missingFolder.ok());
        // The destination's folder is not created on the way.
        QVERIFY(!QFile::exists(folder.filePath("nofolder")));

        const FileResult missingSource = CopyUpdateFile(folder.filePath("tmp/none"), folder.filePath("data/old.dat"));
        QVERIFY(!missingSource.ok());

        QCOMPARE(folder.readFile("data/old.dat"), QByteArray("old"));
        // Hidden files are listed too, so a leftover temporary file would show here.
        QCOMPARE(QDir(folder.filePath("data")).entryList(QDir::Files | QDir::Hidden), QStringList{"old.dat"});
    }
};

QTEST_GUILESS_MAIN(UpdateFilesTest)
#include "test_update_files.moc"
