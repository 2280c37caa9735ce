/*
 * Turns the pictures of a finished series into a film and carries out the steps after it. run
 * resolves the frame size and format from the request or the system variables, loads the pictures
 * that still exist into the writer and starts a worker thread that writes the film. The worker
 * reports progress and its result back to this object's thread through queued calls, and onWritten
 * handles that result: on success it raises AVICreate, deletes the pictures and opens the film as
 * requested. The atomic m_cancel flag is shared with the writer and set by cancel or the
 * destructor. Each path that gets past the running() check ends in finish, which emits `ended`
 * once.
 */
#include "series/series_film.h"

#include "actions/event_names.h"

#include <QFile>
#include <QFileInfo>

namespace shutterhand {

namespace {

// A frame size variable as a whole decimal number; the error names the variable and its text.
Result<int, QString> frameSize(const TVarContainer& vars, const QString& name)
{
    // Surrounding spaces are ignored and only base 10 is read: " 640 " gives 640, while "640px" or
    // an empty text gives the error.
    const QString text = vars.GetValueByName(name);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return QStringLiteral("Die Systemvariable %1 enthält keine ganze Zahl (\"%2\"); der Film wird nicht "
                              "erstellt.")
            .arg(name, text);
    return value;
}

}  // namespace

// Width, height and codec are each resolved on their own, with a request value taking precedence
// over its variable. For example, a request with width 800 and no height takes the height from
// AVIDefaultHeight. The first variable that fails stops the lookup with that variable's error.
Result<FilmFormat, QString> FilmFormatFor(const TVarContainer& vars, const FilmRequest& request)
{
    FilmFormat format;
    if (request.width) {
        format.width = *request.width;
    } else {
        const auto width = frameSize(vars, QStringLiteral("AVIDefaultWidth"));
        if (!width)
            return width.error();
        format.width = width.value();
    }
    if (request.height) {
        format.height = *request.height;
    } else {
        const auto height = frameSize(vars, QStringLiteral("AVIDefaultHeight"));
        if (!height)
            return height.error();
        format.height = height.value();
    }
    if (request.codec) {
        format.codec = *request.codec;
    } else {
        const QString name = vars.GetValueByName(QStringLiteral("AVICodec")).trimmed();
        // An empty AVICodec means the 8-bit format, and an unknown name gives no value and so the
        // error below.
        const std::optional<AviCodec> codec = name.isEmpty() ? AviCodec::Dib8 : AviCodecFromName(name);
        if (!codec)
            return QStringLiteral("Die Systemvariable AVICodec nennt kein bekanntes Filmformat (\"%1\"; "
                                  "möglich sind DIB8 und MJPG); der Film wird nicht erstellt.")
                .arg(name);
        format.codec = *codec;
    }
    return format;
}

// QFile::remove fails on a missing or locked file, and that file is left out of the result. The
// order of the input is kept, and a name listed twice is returned once because its second remove
// fails.
QStringList DeleteFileList(const QStringList& files)
{
    QStringList deleted;
    for (const QString& file : files) {
        if (QFile::remove(file))
            deleted.append(file);
    }
    return deleted;
}

SeriesFilm::SeriesFilm(SeriesHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{ }

SeriesFilm::~SeriesFilm()
{
    // The flag is set before the join so the writer stops at its next check. The join itself is
    // required because the worker's lambdas use `this`.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SeriesFilm::run(const QStringList& pictures, const FilmRequest& request)
{
    // A second run while a film is being written is ignored and emits no `ended`.
    if (running())
        return;
    m_pictures = pictures;
    m_request = request;
    // Clears a cancel left over from the previous film.
    m_cancel = false;
    if (pictures.isEmpty()) {
        m_host.WriteLog(LogKind::Notice, QStringLiteral("Die Serie hat keine Bilder; es wird kein Film erstellt."));
        finish(FilmOutcome::NothingToFilm);
        return;
    }
    const auto format = FilmFormatFor(m_host.seriesConfig().Vars(), request);
    if (!format) {
        m_host.prompter().showMessage(Prompter::Icon::Error, format.error());
        finish(FilmOutcome::Failed);
        return;
    }

    // The frames follow the order of the list.
    m_writer.Bitmaps.clear();
    // A picture that is gone is passed over; one listed twice gives two frames.
    for (const QString& picture : pictures) {
        const QFileInfo info(picture);
        if (info.exists() && !info.isDir())
            m_writer.Bitmaps << AviBitmap::fromFile(picture);
    }
    m_writer.FrameTime = 1000;
    m_writer.filename = request.fileName;
    m_writer.setWidth(format.value().width);
    m_writer.setHeight(format.value().height);
    m_writer.Stretch = true;
    m_writer.Codec = format.value().codec;

    // The total counts the pictures actually loaded, so it can be smaller than the list.
    const int total = int(m_writer.Bitmaps.size());
    // No thread exists yet, so running() is false inside the handlers of `started`.
    emit started(total);
    if (m_cancel) {
        // Cancelled by a handler of `started`.
        m_writer.Bitmaps.clear();
        m_host.WriteLog(LogKind::Notice, QStringLiteral("Der Film wurde abgebrochen; die Einzelbilder bleiben."));
        finish(FilmOutcome::Cancelled);
        return;
    }
    // The writer decodes and scales on threads of its own; this one keeps the event loop free, so the
    // windows stay responsive and the progress is shown.
    m_thread = std::thread([this] {
        const FileResult result = m_writer.Write(
            [this](int written, int frames) {
                // The callback runs on the worker thread. The queued call with `this` as context
                // emits `progress` on this object's thread, and Qt drops the call if the object is
                // gone.
                QMetaObject::invokeMethod(
                    this, [this, written, frames] { emit progress(written, frames); }, Qt::QueuedConnection);
            },
            &m_cancel);
        // The result is copied into the queued call. The thread still has to return after posting
        // it, which is why onWritten joins first.
        QMetaObject::invokeMethod(
            this, [this, result] { onWritten(result); }, Qt::QueuedConnection);
    });
}

void SeriesFilm::cancel() { m_cancel = true; }

void SeriesFilm::onWritten(const FileResult& result)
{
    // The worker has nothing left to do after posting this call, so the join returns quickly and
    // running() turns false, which allows the next run.
    if (m_thread.joinable())
        m_thread.join();
    // The bitmaps are let go whatever happened, so that the next film holds only its own series.
    m_writer.Bitmaps.clear();
    // Only the writer's AviWriteCancelled error counts as a cancel; any other error is shown to
    // the user.
    if (!result.ok() && result.error == AviWriteCancelled) {
        m_host.WriteLog(LogKind::Notice, QStringLiteral("Der Film wurde abgebrochen; die Einzelbilder bleiben."));
        finish(FilmOutcome::Cancelled);
        return;
    }
    if (!result.ok()) {
        m_host.prompter().showMessage(Prompter::Icon::Error, result.error);
        finish(FilmOutcome::Failed);
        return;
    }
    // The event is raised before the deletion, so its action, which runs at once, still finds the
    // pictures.
    m_host.FireEvent(events::AVICreate);
    if (m_request.deletePictures) {
        m_host.setWaitCursor(true);
        DeleteFileList(m_pictures);
        // Only the pictures that are in the film leave the list; one that came later stays with it.
        QStringList& files = m_host.seriesState().GetSeriesFiles();
        // removeOne drops one entry per name, so a name that appears twice in m_pictures removes
        // two entries.
        for (const QString& picture : std::as_const(m_pictures))
            files.removeOne(picture);
        m_host.setWaitCursor(false);
    }
    if (m_request.openFilm)
        m_host.ShellOpen(m_request.fileName, {});
    finish(FilmOutcome::Written);
}

void SeriesFilm::finish(FilmOutcome outcome)
{
    // The list is cleared before `ended`, so a handler that starts the next film does not have its
    // new pictures cleared afterwards.
    m_pictures.clear();
    emit ended(outcome);
}

}  // namespace shutterhand
