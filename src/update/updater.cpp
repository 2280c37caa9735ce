/*
 * Runs one update without a window, in the order the wizard calls it: ReadSettings loads the lines
 * of var.dat and the update settings from them, FetchUpdateList asks the server for the files
 * newer than UpdateVer and keeps the entries of its list, and InstallUpdates downloads each entry
 * into tmp/, hands it to CopyUpdateFile for its destination and then rewrites var.dat. The lines,
 * the settings, the read error, the answer and the entries are member state that these calls
 * share, so ReadSettings comes first and FetchUpdateList before InstallUpdates. A failed read
 * keeps every later WriteSettings from replacing the file. The German texts of the wizard's pages
 * are built here too.
 */
#include "update/updater.h"

#include "common/legacy_text.h"
#include "update/install_file.h"
#include "update/update_address.h"
#include "update/update_http.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdater, "shutterhand.update", QtInfoMsg)

namespace shutterhand {

namespace {

// A list of a few hundred files is a few kilobytes; the limit only keeps a broken server from filling memory.
constexpr qint64 kMaxListSize = 16 << 20;

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString welcomeText(const QString& AppName)
{
    // AppName goes in as stored; with no var.dat it is empty and the sentence reads "für
    // gesucht.".
    return QStringLiteral("Herzlich willkommen zum Onlineupdate, ") + kCrLf + kCrLf
        + QStringLiteral("es wird nun nach einer neuen Version für ") + AppName + QStringLiteral(" gesucht.") + kCrLf
        + kCrLf + QStringLiteral("Klicken Sie auf \"Ok\" wenn Sie die Suche starten möchten");
}

QString listText(qsizetype count)
{
    // The count is written in decimal, so 3 gives "Es wurde(n) 3 Update(s) gefunden.".
    return QStringLiteral("Es wurde(n) ") + QString::number(count) + QStringLiteral(" Update(s) gefunden.") + kCrLf
        + kCrLf + QStringLiteral("Klicken Sie nun auf \"Ok\" um die Updates zu installieren.");
}

QString Updater::Installation::lastError() const
{
    // A failure to record the settings wins over any file error; otherwise the files are searched
    // from the end, so with files 1 and 3 failed the message of file 3 is returned.
    if (!settingsWritten.ok())
        return settingsWritten.error;
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        if (!file->ok())
            return file->error;
    }
    return {};
}

// The trailing "/" is added when missing, so "/opt/app" becomes "/opt/app/" and the data/ and tmp/
// paths can be appended directly.
Updater::Updater(const QString& programDir, MainProgramEnder& ender)
    : m_programDir(programDir.endsWith(u'/') ? programDir : programDir + u'/')
    , m_ender(ender)
{ }

FileResult Updater::ReadSettings()
{
    // Everything is cleared first, so a second call never mixes the lines or the error of an
    // earlier read into this one.
    m_varLines.clear();
    m_settings = {};
    m_readError.clear();
    QFile file(varFilePath());
    if (!file.exists())
        return FileResult::success();
    if (!file.open(QIODevice::ReadOnly)) {
        // Kept in the member so that WriteSettings refuses to write until a later read succeeds.
        m_readError
            = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(file.fileName(), file.errorString());
        return FileResult::failure(m_readError);
    }
    m_varLines = varLinesFromBytes(file.readAll());
    m_settings = settingsFromVarLines(m_varLines);
    return FileResult::success();
}

FileResult Updater::WriteSettings() const
{
    // Lines that were never read must not replace the file that holds them.
    if (!m_readError.isEmpty())
        return FileResult::failure(m_readError);
    return writeFileAtomically(varFilePath(), formatVarLines(m_varLines, m_settings), 0600);
}

Updater::Search Updater::FetchUpdateList()
{
    // Cleared before any check, so a failed search leaves no entries for InstallUpdates to act on.
    m_entries.clear();
    m_answer.clear();
    // Checked before the proxy, so a missing address is reported even when the proxy settings are
    // also unusable.
    if (m_settings.UpdateURL.trimmed().isEmpty())
        return {SearchOutcome::Failed, QStringLiteral("Es ist keine Adresse für Updates eingetragen (UpdateURL).")};
    const Result<QNetworkProxy, QString> proxy = proxyFromSettings(m_settings);
    if (!proxy.ok())
        return {SearchOutcome::Failed, proxy.error()};

    UpdateHttpClient client(proxy.value());
    const QUrl url = listQueryUrl(m_settings.UpdateURL, m_settings.UpdateVer);
    qCDebug(lcUpdater) << "asking" << url;
    Result<QByteArray, QString> answer = client.fetchText(url, kMaxListSize);
    if (!answer.ok())
        return {SearchOutcome::Failed, answer.error()};
    m_answer = std::move(answer).value();
    // A blank or whitespace-only answer means nothing to install and is not handed to the XML
    // reader as malformed input.
    if (m_answer.trimmed().isEmpty())
        return {SearchOutcome::NoUpdates, {}};

    const Result<UpdateList, QString> list = ReadUpdateList(m_answer);
    if (!list.ok())
        return {SearchOutcome::Failed, list.error()};
    // Only a list read whole moves the date: a date from a broken list, recorded later, would skip
    // updates that were never installed.
    if (list.value().hasRequestDate)
        m_settings.UpdateVer = list.value().requestdate;
    m_entries = list.value().entries;
    // A list that parses but names no file is NoUpdates, although its requestdate has already
    // moved UpdateVer in memory.
    return {m_entries.isEmpty() ? SearchOutcome::NoUpdates : SearchOutcome::Found, {}};
}

Updater::Installation Updater::InstallUpdates(InstallObserver* observer)
{
    Installation installation;
    // Each entry is tried, whatever the earlier ones did; a failure is only logged and reported to
    // the observer.
    for (const UpdateEntry& entry : m_entries) {
        FileReport report = installFile(entry, observer);
        if (!report.ok())
            qCWarning(lcUpdater) << report.error;
        if (observer)
            observer->fileFinished(report);
        installation.files.append(std::move(report));
    }
    // Runs after the files, so UpdateVer from the list is written even when some files failed.
    installation.settingsWritten = WriteSettings();
    return installation;
}

FileReport Updater::installFile(const UpdateEntry& entry, InstallObserver* observer)
{
    FileReport report{entry, {}, {}};
    QString destination = entry.dest;
    // Only the exact upper-case "%WORKDIR%" is replaced: dest "%WORKDIR%bin/", name "a.dll" and
    // program folder "/opt/app/" give "/opt/app/bin/a.dll" before normalizing.
    destination.replace(QStringLiteral("%WORKDIR%"), m_programDir, Qt::CaseSensitive);
    report.destination = normalizedDestination(destination + entry.name);

    // The settings are read afresh for every file: the user may change the proxy while files download.
    const Result<QNetworkProxy, QString> proxy = proxyFromSettings(m_settings);
    if (!proxy.ok()) {
        report.error = proxy.error();
        return report;
    }
    const QUrl url = fileDownloadUrl(fileLocationFromUpdateUrl(m_settings.UpdateURL), entry.ofile);
    UpdateHttpClient client(proxy.value());
    const Result<qint64, QString> length = client.fetchLength(url);
    // Failing here returns before fileStarted and before a tmp file exists; InstallUpdates still
    // calls fileFinished with this report.
    if (!length.ok()) {
        report.error = length.error();
        return report;
    }
    if (observer)
        observer->fileStarted(entry, length.value());

    // The file is truncated, so a leftover copy from an earlier run never contributes bytes; the
    // entry name is bare because ReadUpdateList rejects any other.
    QFile local(m_programDir + QStringLiteral("tmp/") + entry.name);
    if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report.error
            = QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2").arg(local.fileName(), local.errorString());
        return report;
    }
    FileResult result = client.download(url, local, length.value(), [observer](qint64 received) {
        if (observer)
            observer->fileProgress(received);
    });
    // Closed before the copy so the written bytes are flushed and the file can be opened by its
    // name.
    local.close();
    if (result.ok())
        result = CopyUpdateFile(local.fileName(), report.destination, entry.sha256);
    // The download copy goes either way: a partial one is of no use, and tmp/ is the program's own.
    local.remove();
    // An empty error here, from a successful download and copy, makes the report ok.
    report.error = result.error;
    return report;
}

}  // namespace shutterhand
