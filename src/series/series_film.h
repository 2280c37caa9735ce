#pragma once

#include "common/result.h"
#include "series/avi_writer.h"
#include "series/series_host.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <optional>
#include <thread>

namespace shutterhand {

// What the end of a series makes of its pictures: the film's path, whether the pictures are deleted
// and the film opened afterwards, and (for the command line) a frame size and format in place of the
// system variables.
struct FilmRequest {
    QString fileName;
    bool deletePictures = false;
    bool openFilm = false;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<AviCodec> codec;
};

struct FilmFormat {
    int width = 0;
    int height = 0;
    AviCodec codec = AviCodec::Dib8;
};

// The frame size from AVIDefaultWidth and AVIDefaultHeight and the format from AVICodec (an empty
// AVICodec is the 8-bit format), unless the request gives them. The error names the variable.
Result<FilmFormat, QString> FilmFormatFor(const TVarContainer& vars, const FilmRequest& request);

// Deletes every listed file; a file that cannot be deleted is passed over. Returns the deleted ones.
QStringList DeleteFileList(const QStringList& files);

// How the film steps ended.
enum class FilmOutcome {
    Written,        // the film is in place; AVICreate has run, pictures deleted and film opened as asked
    NothingToFilm,  // the series has no pictures: no film, no event
    Failed,         // the user has been told why; the pictures stay
    Cancelled,      // no film, the pictures stay, no event
};

// The film steps at the end of a series: the film of the series pictures, written on a worker thread
// while the event loop runs, then the event AVICreate, the deletion of the pictures and the opening of
// the film. The pictures are deleted only once the film has been written completely and is in place.
class SeriesFilm : public QObject {
    Q_OBJECT

public:
    explicit SeriesFilm(SeriesHost& host, QObject* parent = nullptr);
    // Cancels a film being written and waits for its thread.
    ~SeriesFilm() override;

    // Starts the steps; `ended` follows, at once when there is nothing to write or the settings are wrong.
    void run(const QStringList& pictures, const FilmRequest& request);
    // Stops the film being written: no film is made and the steps end with Cancelled.
    void cancel();
    bool running() const { return m_thread.joinable(); }

signals:
    // The film's frames are being written: `total` of them.
    void started(int total);
    void progress(int written, int total);
    void ended(shutterhand::FilmOutcome outcome);

private:
    void onWritten(const FileResult& result);
    void finish(FilmOutcome outcome);

    SeriesHost& m_host;
    TAviWriter_2 m_writer;
    QStringList m_pictures;
    FilmRequest m_request;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

}  // namespace shutterhand
