#pragma once

#include "series/series_clock.h"
#include "series/series_film.h"
#include "series/series_host.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace shutterhand {

// One tick of a series: its number, when it was planned and when it came (nanoseconds since Start),
// and the file its picture goes to, or none when the camera was still busy and the frame was skipped.
struct SeriesFrame {
    int number = 0;
    std::int64_t plannedNs = 0;
    std::int64_t actualNs = 0;
    QString file;
    bool skipped = false;
};

// How a series ended.
enum class SeriesEnd {
    Completed,     // every tick came; the film, when one was asked for, is written
    Stopped,       // Stop (or the window closed) before the end; no film
    FilmFailed,    // the series completed, but its film could not be written
    FilmCancelled  // the series completed, and its film was cancelled
};

// A time-lapse series: after Start a tick every interval, each asking the camera for one picture that
// the picture intake stores as "Serie_<n>.jpg" in the target folder; after the last tick the wait for
// its picture, then the film steps. The series window and the command line drive the same object.
//
// Ticks are planned from Start (start to start), so a series of N pictures at interval T ends N × T
// after Start however long each release takes. A tick that comes while the previous picture is still
// on its way releases nothing: it is logged as skipped, the counter advances all the same, and the
// pending picture keeps its own number. So a slow camera gives gaps, never pictures under a wrong name.
class SeriesCapture : public QObject {
    Q_OBJECT

public:
    enum class Phase {
        Idle,        // after creation, Stop or the end of a series
        Running,     // ticking
        Completing,  // the last tick came; waiting for its picture
        Filming,     // the film steps run
    };

    SeriesCapture(SeriesHost& host, SeriesClock& clock, QObject* parent = nullptr);
    ~SeriesCapture() override;

    // The target folder as the user gave it; a change while running counts from the next file name.
    void setTarget(const QString& target) { m_target = target; }
    const QString& target() const { return m_target; }
    // The interval; a change while running restarts the countdown to the next tick.
    void setIntervalNs(std::int64_t intervalNs);
    std::int64_t intervalNs() const { return m_intervalNs; }
    // The number of pictures, read anew at every tick.
    void setCount(int count) { m_count = count; }
    int count() const { return m_count; }
    // The film made when the series completes; none for no film.
    void setFilm(std::optional<FilmRequest> film) { m_film = std::move(film); }

    enum class StartResult {
        Started,
        Declined,        // the user kept the pictures of an earlier series
        TargetUnusable,  // the target folder cannot be made or written; the user has been told
        Busy,            // a series is under way already
    };
    // Starts a series: checks (and makes) the target folder, asks before overwriting the pictures of
    // an earlier series there when `askBeforeOverwrite`, then counter 0, an empty list of pictures,
    // series mode on and the first tick one interval from now. A target that cannot be used is
    // reported to the user and nothing starts.
    StartResult Start(bool askBeforeOverwrite = true);
    // Stops the ticks, or the wait for the last picture; the counter, the pictures and the series mode
    // stay as they are, and no film is made. A film being written is cancelled, and the series ends
    // once its thread has let go of it.
    void Stop();
    // Cancels the film being written; the series ends with FilmCancelled.
    void cancelFilm() { m_filmSteps.cancel(); }

    Phase phase() const { return m_phase; }
    bool isBusy() const { return m_phase != Phase::Idle; }
    // The number of ticks since the last Start.
    int counter() const { return m_counter; }
    // Nanoseconds since the last Start, on the series clock.
    std::int64_t elapsedNs() const { return m_clock.nowNs() - m_startNs; }

    // The longest wait for the last picture: CaptureTimeout seconds (30 when unset).
    int completionTimeoutMs() const;

signals:
    void phaseChanged(shutterhand::SeriesCapture::Phase phase);
    void frameTaken(const shutterhand::SeriesFrame& frame);
    // The film's frames are being written (`total` of them), and how far it is.
    void filmStarted(int total);
    void filmProgress(int written, int total);
    void ended(shutterhand::SeriesEnd end);

private:
    void Tick();
    void planNextTick();
    std::int64_t plannedNs(int tick) const { return m_anchorNs + (tick - m_anchorTick) * m_intervalNs; }
    void beginCompletion();
    void endCompletionWait();
    void onFilmEnded(FilmOutcome outcome);
    void setPhase(Phase phase);
    void end(SeriesEnd how);

    SeriesHost& m_host;
    SeriesClock& m_clock;
    SeriesFilm m_filmSteps;

    QString m_target;
    std::int64_t m_intervalNs = 3'000'000'000;
    int m_count = 2;
    std::optional<FilmRequest> m_film;

    Phase m_phase = Phase::Idle;
    bool m_stopRequested = false;
    int m_counter = 0;
    std::int64_t m_startNs = 0;
    // Ticks are planned from an anchor: Start, or the last change of the interval.
    std::int64_t m_anchorNs = 0;
    int m_anchorTick = 0;

    // The wait for the last picture: the camera session clears its pending mark on every way a
    // release can end (picture, failure, time limit, lost camera), so the wait looks at it often.
    QTimer m_completionCheck;
    QTimer m_completionLimit;
};

}  // namespace shutterhand
