// The system variables, the named directories and their file var.dat.

#include "config/var_file.h"
#include "support/program_folder.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace shutterhand;

namespace {

// A configuration whose WorkDir is the test's program folder, loaded from the given var.dat bytes.
TSystemConfig loadFrom(const test::ProgramFolder& folder, const QByteArray& varDat)
{
    // Writes the given bytes as data/var.dat and points WorkDir at the folder, because
    // LoadSystemVars finds the file under WorkDir. A helper that returns a value cannot use
    // QVERIFY, so a failed load stops the run with qFatal.
    folder.writeFile(QStringLiteral("data/var.dat"), varDat);
    TSystemConfig config;
    config.Directorys().SetDirectory(QStringLiteral("WorkDir"), folder.path());
    const FileResult result = LoadSystemVars(config);
    if (!result.ok())
        qFatal("load failed: %s", qPrintable(result.error));
    return config;
}

}  // namespace

class VarFileTest : public QObject {
    Q_OBJECT

private slots:
    // A line splits at the first two "/:/" separators into name, type and value. Everything after
    // the second separator is the value, even if it holds more separators.
    void parsesLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "DefaultLang/:/String/:/de"
                               << "DefaultLang"
                               << "String"
                               << "de";
        QTest::newRow("value holds separators") << "a/:/String/:/x/:/y/:/"
                                                << "a"
                                                << "String"
                                                << "x/:/y/:/";
        QTest::newRow("empty value") << "a/:/Event/:/"
                                     << "a"
                                     << "Event"
                                     << "";
        // An empty line gives an entry with empty name, type and value, not an error.
        QTest::newRow("empty line") << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("one separator") << "a/:/String"
                                       << "a"
                                       << "String"
                                       << "";
        QTest::newRow("no separator") << "just text"
                                      << "just text"
                                      << ""
                                      << "";
        // A separator cut short at the end is dropped; kept, it would change the name or type at every save.
        QTest::newRow("name, separator cut short") << "Foo/:"
                                                   << "Foo"
                                                   << ""
                                                   << "";
        QTest::newRow("type, separator cut short") << "a/:/String/:"
                                                   << "a"
                                                   << "String"
                                                   << "";
        // Blanks around the parts are kept, not trimmed.
        QTest::newRow("blanks kept") << " a /:/ String /:/ v "
                                     << " a "
                                     << " String "
                                     << " v ";
    }
    void parsesLines()
    {
        QFETCH(QString, line);
        const TVar var = parseVarLine(line);
        QTEST(var.Name, "name");
        QTEST(var.VarType, "type");
        QTEST(var.Value, "value");
    }

    // Names match ignoring ASCII case only. So lang, Lang and LANG are one entry, while "ä" and
    // "Ä" stay two: three entries in all. The entry keeps the spelling it was first added with
    // ("lang") and takes the last value ("3").
    void namesIgnoreOnlyAsciiCase()
    {
        TVarContainer vars;
        vars.InitValueByName(QStringLiteral("lang"), QStringLiteral("String"), QStringLiteral("1"));
        vars.SetValueByName(QStringLiteral("Lang"), QStringLiteral("2"));
        vars.SetValueByName(QStringLiteral("LANG"), QStringLiteral("3"));
        vars.SetValueByName(QStringLiteral("ä"), QStringLiteral("small"));
        vars.SetValueByName(QStringLiteral("Ä"), QStringLiteral("capital"));
        QCOMPARE(vars.Count(), 3);
        QCOMPARE(vars.GetValueByID(0), (TVar{"lang", "String", "3"}));
        QCOMPARE(vars.GetValueByName(QStringLiteral("ä")), QStringLiteral("small"));
        QCOMPARE(vars.GetValueByName(QStringLiteral("Ä")), QStringLiteral("capital"));
    }

    // SetValueByName adds an unknown name with an empty type. InitValueByName then sets the type
    // and value on the existing entry but keeps its first spelling. A later SetValueByName changes
    // only the value and keeps the type.
    void settersAndLookups()
    {
        TVarContainer vars;
        QCOMPARE(vars.GetValueByName(QStringLiteral("unknown")), QString());
        QVERIFY(!vars.ValueExists(QStringLiteral("unknown")));
        vars.SetValueByName(QStringLiteral("new"), QStringLiteral("v"));
        QCOMPARE(vars.GetValueByID(0), (TVar{"new", "", "v"}));
        vars.InitValueByName(QStringLiteral("NEW"), QStringLiteral("Integer"), QStringLiteral("5"));
        QCOMPARE(vars.GetValueByID(0), (TVar{"new", "Integer", "5"}));
        vars.SetValueByName(QStringLiteral("new"), QStringLiteral("6"));
        QCOMPARE(vars.GetValueByID(0), (TVar{"new", "Integer", "6"}));
        QVERIFY(vars.ValueExists(QStringLiteral("nEw")));
    }

    // A copied container keeps its own entries. Later sets on the original, even ones that change
    // the type, leave the copy at "30" and "Integer".
    void aCopyKeepsItsValuesWhenTheOriginalChanges()
    {
        TVarContainer vars;
        vars.AddValue(QStringLiteral("WebRefresh"), QStringLiteral("Integer"), QStringLiteral("30"));
        const TVarContainer snapshot = vars;
        vars.SetValueByName(QStringLiteral("WebRefresh"), QStringLiteral("5"));
        vars.InitValueByName(QStringLiteral("webrefresh"), QStringLiteral("String"), QStringLiteral("6"));
        QCOMPARE(snapshot.GetValueByName(QStringLiteral("WebRefresh")), QStringLiteral("30"));
        QCOMPARE(snapshot.entries()[0].VarType, QStringLiteral("Integer"));
        QCOMPARE(vars.GetValueByName(QStringLiteral("WebRefresh")), QStringLiteral("6"));
    }

    // SetDirectory replaces an entry whose name matches ignoring case, so there is one entry with
    // "/b/". An id outside 0..Count()-1 gives an empty TDirectory, and an unknown name gives an
    // empty string.
    void directoryListLookups()
    {
        TDirectoryList dirs;
        dirs.SetDirectory(QStringLiteral("Images"), QStringLiteral("/a/"));
        dirs.SetDirectory(QStringLiteral("IMAGES"), QStringLiteral("/b/"));
        QCOMPARE(dirs.Count(), 1);
        QCOMPARE(dirs.GetDirectoryByName(QStringLiteral("images")), QStringLiteral("/b/"));
        QCOMPARE(dirs.GetDirectoryByID(1), TDirectory());
        QCOMPARE(dirs.GetDirectoryByID(-1), TDirectory());
        QCOMPARE(dirs.GetDirectoryByName(QStringLiteral("none")), QString());
    }

    // Duplicate names merge into the first line's entry: it keeps the name "Foo" and takes the
    // type and value of the later "FOO" line, so two entries remain, not three.
    void loadMergesDuplicateLinesIntoTheFirst()
    {
        test::ProgramFolder folder;
        const TSystemConfig config
            = loadFrom(folder, "Foo/:/String/:/x\r\nother/:/String/:/o\r\nFOO/:/Integer/:/y\r\n");
        QCOMPARE(config.Vars().Count(), 2);
        QCOMPARE(config.Vars().GetValueByID(0), (TVar{"Foo", "Integer", "y"}));
    }

    // The empty line loads as an empty entry, and a save writes it back as two separators around
    // empty parts ("/://:/"), keeping the line count the same.
    void emptyLineSurvivesAsSeparatorsOnly()
    {
        test::ProgramFolder folder;
        TSystemConfig config = loadFrom(folder, "a/:/String/:/1\r\n\r\nb/:/String/:/2\r\n");
        QCOMPARE(config.Vars().Count(), 3);
        QCOMPARE(config.Vars().GetValueByID(1), TVar());
        QVERIFY(WriteSystemVars(config).ok());
        QCOMPARE(folder.readFile(QStringLiteral("data/var.dat")),
                 QByteArray("a/:/String/:/1\r\n/://:/\r\nb/:/String/:/2\r\n"));
    }

    // Two rounds of save and reload give the same entries each time, so a line cut short neither
    // gains nor loses parts across saves.
    void lineCutShortKeepsItsNameThroughSaves()
    {
        test::ProgramFolder folder;
        TSystemConfig config = loadFrom(folder, "Foo/:\r\na/:/String/:\r\n");
        for (int save = 0; save < 2; ++save) {
            QVERIFY(WriteSystemVars(config).ok());
            config = loadFrom(folder, folder.readFile(QStringLiteral("data/var.dat")));
            QCOMPARE(config.Vars().entries(), (QList<TVar>{{"Foo", "", ""}, {"a", "String", ""}}));
        }
    }

    // A value holding separators, non-ASCII UTF-8 bytes, CRLF line ends and the Hidden type all
    // survive a load and save byte for byte.
    void roundTripKeepsEverything()
    {
        test::ProgramFolder folder;
        const QByteArray original = "ftppassword/:/String/:/p/:/w \xC3\xA4\r\nUpdateVer/:/Hidden/:/2026-01-01\r\n";
        TSystemConfig config = loadFrom(folder, original);
        QCOMPARE(config.Vars().GetValueByName(QStringLiteral("ftppassword")), QStringLiteral("p/:/w ä"));
        QVERIFY(WriteSystemVars(config).ok());
        QCOMPARE(folder.readFile(QStringLiteral("data/var.dat")), original);
    }

    // LF-only line ends and a last line without a line end both load. The byte \xFC is not valid
    // UTF-8, and the expected "Müller" shows the file read as Windows-1252.
    void readsLfAndWindows1252Files()
    {
        test::ProgramFolder folder;
        const TSystemConfig config = loadFrom(folder, "serie_dir/:/String/:/C:\\Bilder\\M\xFCller\nx/:/String/:/1");
        QCOMPARE(config.Vars().GetValueByName(QStringLiteral("serie_dir")), QStringLiteral("C:\\Bilder\\Müller"));
        QCOMPARE(config.Vars().GetValueByName(QStringLiteral("x")), QStringLiteral("1"));
    }

    // The file is first opened to 0644, so the check shows that the save sets 0600 itself rather
    // than keeping an existing mode.
    void savedFileIsPrivate()
    {
        test::ProgramFolder folder;
        TSystemConfig config = loadFrom(folder, "a/:/String/:/1\r\n");
        ::chmod(QFile::encodeName(folder.filePath(QStringLiteral("data/var.dat"))).constData(), 0644);
        QVERIFY(WriteSystemVars(config).ok());
        // Zeroed first, so a failed stat leaves mode 0 and fails the comparison instead of reading
        // garbage.
        struct stat info = {};
        ::stat(QFile::encodeName(folder.filePath(QStringLiteral("data/var.dat"))).constData(), &info);
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    // Without the data folder, loading succeeds with no variables, but saving fails with an error
    // that names var.dat.
    void missingDataFolderLoadsNothingAndFailsToSave()
    {
        test::ProgramFolder folder;
        QDir(folder.filePath(QStringLiteral("data"))).removeRecursively();
        TSystemConfig config;
        config.Directorys().SetDirectory(QStringLiteral("WorkDir"), folder.path());
        QVERIFY(LoadSystemVars(config).ok());
        QCOMPARE(config.Vars().Count(), 0);
        config.Vars().SetValueByName(QStringLiteral("a"), QStringLiteral("1"));
        const FileResult saved = WriteSystemVars(config);
        QVERIFY(!saved.ok());
        QVERIFY(saved.error.contains(QStringLiteral("var.dat")));
    }

    // The Directory type matches ignoring case, so "Lower" is registered, but %WORKDIR% is only
    // replaced in capitals and "%workdir%data/" stays as it is. A String variable makes no
    // directory entry at all. Expanding gives folder.path() + "data/", so the path already ends in
    // a slash.
    void directoryVariablesExpandWorkDir()
    {
        test::ProgramFolder folder;
        TSystemConfig config = loadFrom(folder,
                                        "Data/:/Directory/:/%WORKDIR%data/\r\n"
                                        "Lower/:/directory/:/%workdir%data/\r\n"
                                        "Plain/:/String/:/%WORKDIR%x/\r\n");
        ApplyDirectoryVars(config);
        QCOMPARE(config.Directorys().GetDirectoryByName(QStringLiteral("Data")), folder.path() + "data/");
        QCOMPARE(config.Directorys().GetDirectoryByName(QStringLiteral("Lower")), QStringLiteral("%workdir%data/"));
        QCOMPARE(config.Directorys().GetDirectoryByName(QStringLiteral("Plain")), QString());
    }

    // Variables apply in file order. The variable "workdir" (matched ignoring case) replaces the
    // WorkDir directory, leading blank included. So "Before" expands with the folder, "After" with
    // " /elsewhere/", and there are three entries because WorkDir was replaced, not added.
    void workDirVariableMovesLaterExpansions()
    {
        test::ProgramFolder folder;
        TSystemConfig config = loadFrom(folder,
                                        "Before/:/Directory/:/%WORKDIR%a/\r\n"
                                        "workdir/:/Directory/:/ /elsewhere/\r\n"
                                        "After/:/Directory/:/%WORKDIR%b/\r\n");
        ApplyDirectoryVars(config);
        QCOMPARE(config.Directorys().GetDirectoryByName(QStringLiteral("Before")), folder.path() + "a/");
        QCOMPARE(config.Directorys().GetDirectoryByName(QStringLiteral("After")), QStringLiteral(" /elsewhere/b/"));
        QCOMPARE(config.Directorys().Count(), 3);
    }

    // sharedVars hands out shared ownership, so a holder keeps the old container after setVars
    // swaps in a new one. setVars(nullptr) still leaves Vars() usable and empty.
    void replacingVarsKeepsTheOldContainerAliveForItsHolder()
    {
        TSystemConfig config;
        config.Vars().SetValueByName(QStringLiteral("a"), QStringLiteral("1"));
        const std::shared_ptr<TVarContainer> held = config.sharedVars();
        config.setVars(std::make_shared<TVarContainer>());
        QCOMPARE(held->GetValueByName(QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(config.Vars().Count(), 0);
        config.setVars(nullptr);
        QCOMPARE(config.Vars().Count(), 0);
    }
};

// These tests use no widgets, so the guiless main is enough.
QTEST_GUILESS_MAIN(VarFileTest)
#include "test_var_file.moc"
