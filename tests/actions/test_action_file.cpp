// Action files: the six-line XML form, its encodings and its round trip.

#include "actions/photo_event.h"
#include "support/program_folder.h"

#include <QtTest>

using namespace shutterhand;

// Checks TPhotoEvent's file form: the exact bytes written, refusal of characters XML cannot hold,
// the round trip, line ends, old encodings and free-form XML.
class ActionFileTest : public QObject {
    Q_OBJECT

private slots:
    // The expected bytes are an XML declaration, the xml root and one CDATA element each for name,
    // description and code, every line ending in CR LF. The code's own CR LF pairs are kept inside
    // its CDATA.
    void writesSixCrLfLinesInUtf8()
    {
        TPhotoEvent action;
        action.Name = QStringLiteral("Sichern");
        action.Description = QStringLiteral("Speichert jedes Bild");
        action.Code = QStringLiteral("begin\r\n  Image.SaveToFile(STAuto, '');\r\nend.");
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<xml>\r\n"
                                    "<name><![CDATA[Sichern]]></name>\r\n"
                                    "<description><![CDATA[Speichert jedes Bild]]></description>\r\n"
                                    "<code><![CDATA[begin\r\n  Image.SaveToFile(STAuto, '');\r\nend.]]></code>\r\n"
                                    "</xml>\r\n";
        QCOMPARE(action.toFileBytes(), expected);
    }

    void characterXmlCannotHoldIsRefusedAndTheOldFileKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("where");
        QTest::newRow("form feed in the code") << "Sichern" << QStringLiteral("begin\r\n  x := 1;\f\r\nend.")
                                               << "der Code enthält in Zeile 2, Spalte 10 das Zeichen U+000C";
        QTest::newRow("non-character in the name") << QStringLiteral("Bild\uFFFE") << "begin end."
                                                   << "der Name enthält in Zeile 1, Spalte 5 das Zeichen U+FFFE";
    }
    void characterXmlCannotHoldIsRefusedAndTheOldFileKept()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, where);
        test::ProgramFolder folder;
        // The old content lets the test prove that a refused write leaves the existing file
        // untouched.
        folder.writeFile(QStringLiteral("Events/a.evn"), "the old action");
        TPhotoEvent action;
        action.Name = name;
        action.Code = code;
        action.SetFileName(folder.filePath(QStringLiteral("Events/a.evn")));
        const FileResult written = action.WriteToFile();
        QVERIFY(!written.ok());
        QVERIFY2(written.error.contains(where), qPrintable(written.error));
        // The file still holds the old bytes, so the refused write changed nothing on disk.
        QCOMPARE(folder.readFile(QStringLiteral("Events/a.evn")), QByteArray("the old action"));
    }

    void roundTripKeepsFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "a"
                               << "b"
                               << "begin end.";
        QTest::newRow("umlauts") << "Größe"
                                 << "für Bilder"
                                 << "ShowMessage('Grüße');";
        // Each field holds the CDATA end marker "]]>", which must come back intact after writing
        // and reading.
        QTest::newRow("cdata end inside") << "x]]>y"
                                          << "]]>"
                                          << "s := ']]>' + ']]]>>';";
        QTest::newRow("markup inside") << "<b>"
                                       << "a & b"
                                       << "if a < b then c := '<xml>';";
        // Empty strings must also survive, not turn into missing elements or errors.
        QTest::newRow("empty fields") << ""
                                      << ""
                                      << "";
    }
    void roundTripKeepsFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, code);
        test::ProgramFolder folder;
        TPhotoEvent written;
        written.Name = name;
        written.Description = description;
        written.Code = code;
        written.SetFileName(folder.filePath(QStringLiteral("Events/a.evn")));
        QVERIFY(written.WriteToFile().ok());

        TPhotoEvent read;
        // The file is read back through LoadFromBytes, so the encoding declaration the writer put
        // in is exercised too.
        QVERIFY(read.LoadFromBytes(folder.readFile(QStringLiteral("Events/a.evn"))).ok());
        QCOMPARE(read.Name, name);
        QCOMPARE(read.Description, description);
        QCOMPARE(read.Code, code);
    }

    void codeLinesComeBackAndAreWrittenWithCrLf()
    {
        TPhotoEvent action;
        // Mixed LF and CR LF line ends. Both must come out as a single CR LF each.
        action.Code = QStringLiteral("a;\nb;\r\nc;");
        const QByteArray bytes = action.toFileBytes();
        QVERIFY(bytes.contains("a;\r\nb;\r\nc;"));
        // Every LF in the output is part of a CR LF, and no LF was doubled.
        QVERIFY(!bytes.contains("\n\n") && bytes.count('\n') == bytes.count("\r\n"));
        TPhotoEvent read;
        QVERIFY(read.LoadFromBytes(bytes).ok());
        // XML reads every line end as LF; written again, they are CR LF once more.
        QCOMPARE(read.Code, QStringLiteral("a;\nb;\nc;"));
        // Writing the read-back code gives the same bytes again, so the LF-only form is stable.
        QCOMPARE(read.toFileBytes(), bytes);
    }

    void readsOldWindows1252Files()
    {
        // The bytes are Windows-1252, even though the declaration says ISO-8859-1. The expected
        // name below shows byte 0x80 read as €.
        const QByteArray old = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<xml>\r\n"
                               "<name><![CDATA[L\xF6schen \x80]]></name>\r\n"
                               "<description><![CDATA[Gr\xFC\xDF\x65]]></description>\r\n"
                               "<code><![CDATA[begin end.]]></code>\r\n</xml>\r\n";
        TPhotoEvent action;
        QVERIFY(action.LoadFromBytes(old).ok());
        QCOMPARE(action.Name, QStringLiteral("Löschen €"));
        QCOMPARE(action.Description, QStringLiteral("Grüße"));
    }

    void readsHandWrittenLayouts()
    {
        // Elements in any order, an unknown element, adjacent CDATA sections and a missing
        // description.
        const QString text = QStringLiteral("<xml>\n  <code>begin end.</code>\n  <other/>\n"
                                            "  <name><![CDATA[a]]><![CDATA[b]]></name>\n</xml>");
        TPhotoEvent action;
        QVERIFY(action.LoadFromXML(text).ok());
        // The two CDATA sections are joined into one name.
        QCOMPARE(action.Name, QStringLiteral("ab"));
        QCOMPARE(action.Description, QString());
        QCOMPARE(action.Code, QStringLiteral("begin end."));
        // Source keeps the whole text as given.
        QCOMPARE(action.Source, text);
    }

    void textWithoutRootLeavesFieldsEmpty()
    {
        TPhotoEvent action;
        // An empty text is accepted rather than rejected, and every field stays empty.
        QVERIFY(action.LoadFromXML(QString()).ok());
        QCOMPARE(action.Code, QString());
    }

    void malformedXmlIsAnError()
    {
        TPhotoEvent action;
        action.Code = QStringLiteral("kept");
        // The code element is never closed, so parsing fails.
        const TPhotoEvent::ReadResult result = action.LoadFromXML(QStringLiteral("<xml><code>x</xml>"));
        QVERIFY(!result.ok());
        QVERIFY(result.error.contains(QStringLiteral("Zeile 1")));
        // A failed read leaves the fields as they were.
        QCOMPARE(action.Code, QStringLiteral("kept"));
    }
};

// Runs without a GUI application, since these tests create no widgets.
QTEST_GUILESS_MAIN(ActionFileTest)
#include "test_action_file.moc"
