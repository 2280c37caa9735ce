#pragma once

#include "common/atomic_file.h"
#include "update/main_program_ender.h"
#include "update/update_list.h"
#include "update/update_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace shutterhand {

// The result of installing one listed file.
struct FileReport {
    UpdateEntry entry;
    QString destination;  // where it was (or was to be) installed
    QString error;        // empty when it was installed
    bool ok() const { return error.isEmpty(); }
};

// What an installation reports while it runs.
class InstallObserver {
public:
    virtual ~InstallObserver() = default;
    // A file's download begins; `size` is the length the server announced, or -1.
    virtual void fileStarted(const UpdateEntry& /*entry*/, qint64 /*size*/) { }
    // Bytes of the file received so far.
    virtual void fileProgress(qint64 /*received*/) { }
    virtual void fileFinished(const FileReport& /*report*/) { }
};

// The updater's work without its window, shared by the wizard and by `shutterhand-tool update`: the
// settings from var.dat, the main program's end, the list of newer files and their installation.
class Updater {
public:
    enum class SearchOutcome { Found, NoUpdates, Failed };
    struct Search {
        SearchOutcome outcome;
        QString error;  // for Failed
    };
    struct Installation {
        QList<FileReport> files;
        FileResult settingsWritten;
        // The message of the last failure (a file, or recording the settings); empty when all went well.
        QString lastError() const;
    };

    // `programDir` is the folder of the updater's own executable, ending in "/".
    Updater(const QString& programDir, MainProgramEnder& ender);

    // Reads ProgramDir + "data/var.dat"; without the file every setting stays empty. A file that exists but
    // cannot be read is an error, and WriteSettings then refuses to replace it.
    FileResult ReadSettings();
    QString ProgramDir() const { return m_programDir; }
    QString varFilePath() const { return m_programDir + QStringLiteral("data/var.dat"); }
    const QStringList& VarLines() const { return m_varLines; }
    UpdateSettings& settings() { return m_settings; }
    const UpdateSettings& settings() const { return m_settings; }
    const QByteArray& UpdateAnswer() const { return m_answer; }
    const QList<UpdateEntry>& UpdateEntries() const { return m_entries; }

    // Ends every running main program; false (the search must not start) when one could not be ended.
    bool EndMainProgram() { return m_ender.EndMainProgram(); }
    // Asks the server for the files newer than UpdateVer and reads its list. A list read without error
    // gives UpdateVer its `requestdate` (in memory).
    Search FetchUpdateList();
    // Downloads and installs every listed file in order (a failed file does not stop the others), then
    // records the settings, UpdateVer among them, also when files failed.
    Installation InstallUpdates(InstallObserver* observer = nullptr);
    // Rewrites var.dat from the lines read at start with the five settings of the updater.
    FileResult WriteSettings() const;

private:
    FileReport installFile(const UpdateEntry& entry, InstallObserver* observer);

    QString m_programDir;
    MainProgramEnder& m_ender;
    QStringList m_varLines;
    UpdateSettings m_settings;
    QString m_readError;
    QByteArray m_answer;
    QList<UpdateEntry> m_entries;
};

// The updater's texts.
QString welcomeText(const QString& AppName);
QString listText(qsizetype count);

}  // namespace shutterhand
