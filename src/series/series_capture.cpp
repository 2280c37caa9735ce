#include "series/series_capture.h"

#include "series/series_target.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSeries, "shutterhand.series", QtInfoMsg)

namespace shutterhand {

namespace {

constexpr int kDefaultCompletionTimeoutSeconds = 30;
constexpr int kCompletionCheckMs = 20;
constexpr std::int64_t kShortestIntervalNs = 1'000'000;

}  // namespace

SeriesCapture::SeriesCapture(SeriesHost& host, SeriesClock& clock, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_clock(clock)
    , m_filmSteps(host)
{
    m_completionCheck.setInterval(kCompletionCheckMs);
    connect(&m_completionCheck, &QTimer::timeout, this, [this] {
        if (!m_host.PicturePending())
            endCompletionWait();
    });
    m_completionLimit.setSingleShot(true);
    connect(&m_completionLimit, &QTimer::timeout, this, [this] {
        m_host.WriteLog(LogKind::Notice,
                        QStringLiteral("Das letzte Bild der Serie ist nicht innerhalb von %1 Sekunden angekommen.")
                            .arg(completionTimeoutMs() / 1000));
        endCompletionWait();
    });
    connect(&m_filmSteps, &SeriesFilm::started, this, &SeriesCapture::filmStarted);
    connect(&m_filmSteps, &SeriesFilm::progress, this, &SeriesCapture::filmProgress);
    connect(&m_filmSteps, &SeriesFilm::ended, this, &SeriesCapture::onFilmEnded);
}

SeriesCapture::~SeriesCapture()
{
    // The clock outlives the series; a tick must not reach it after this.
    m_clock.cancel();
}

int SeriesCapture::completionTimeoutMs() const
{
    bool ok = false;
    const int seconds
        = m_host.seriesConfig().Vars().GetValueByName(QStringLiteral("CaptureTimeout")).trimmed().toInt(&ok);
    return (ok && seconds > 0 ? seconds : kDefaultCompletionTimeoutSeconds) * 1000;
}

void SeriesCapture::setIntervalNs(std::int64_t intervalNs)
{
    intervalNs = std::max(intervalNs, kShortestIntervalNs);
    if (intervalNs == m_intervalNs)
        return;
    m_intervalNs = intervalNs;
    if (m_phase == Phase::Running) {
        // The countdown starts again: the next tick one new interval from now, and the ones after it
        // planned from there.
        m_anchorNs = m_clock.nowNs();
        m_anchorTick = m_counter;
        planNextTick();
    }
}

SeriesCapture::StartResult SeriesCapture::Start(bool askBeforeOverwrite)
{
    if (m_phase != Phase::Idle)
        return StartResult::Busy;
    if (const FileResult usable = PrepareSeriesTarget(m_target); !usable.ok()) {
        m_host.prompter().showMessage(Prompter::Icon::Error, usable.error);
        return StartResult::TargetUnusable;
    }
    // A new series writes Serie_1.jpg, Serie_2.jpg ... over the pictures of an earlier one, which may be
    // days of work: the user decides.
    if (askBeforeOverwrite && HoldsEarlierSeries(m_target)
        && !m_host.prompter().askYesNo(Prompter::Icon::Question,
                                       QStringLiteral("Der Zielordner %1 enthält schon Bilder einer Serie "
                                                      "(Serie_*.jpg).\nDie neue Serie überschreibt sie.\n\n"
                                                      "Möchten Sie die neue Serie trotzdem starten?")
                                           .arg(m_target)))
        return StartResult::Declined;

    m_counter = 0;
    m_host.seriesState().ClearSeriesFiles();
    m_host.seriesState().SetSeriesMode(true);
    m_stopRequested = false;
    m_startNs = m_clock.nowNs();
    m_anchorNs = m_startNs;
    m_anchorTick = 0;
    setPhase(Phase::Running);
    // No picture at Start itself: the first comes with the first tick, one interval later.
    planNextTick();
    qCDebug(lcSeries) << "series started in" << m_target << "every" << m_intervalNs << "ns," << m_count << "pictures";
    return StartResult::Started;
}

void SeriesCapture::planNextTick()
{
    m_clock.wakeAt(plannedNs(m_counter + 1), [this] { Tick(); });
}

void SeriesCapture::Tick()
{
    if (m_phase != Phase::Running)
        return;
    ++m_counter;
    SeriesFrame frame;
    frame.number = m_counter;
    frame.plannedNs = plannedNs(m_counter) - m_startNs;
    frame.actualNs = m_clock.nowNs() - m_startNs;
    if (m_host.PicturePending()) {
        // The camera still works on the previous picture. Releasing now would either be refused or give
        // that picture this tick's name, so this frame stays empty and the picture keeps its own name.
        frame.skipped = true;
        m_host.WriteLog(LogKind::Note,
                        QStringLiteral("Serienbild %1 übersprungen: Die Kamera ist mit dem vorigen "
                                       "Bild noch nicht fertig.")
                            .arg(m_counter));
    } else {
        frame.file = SeriesPictureName(m_target, m_counter);
        m_host.seriesState().SetSeriesFileName(frame.file);
        m_host.TriggerPicture();
    }
    emit frameTaken(frame);
    // The release's action, or a handler of the frame, may have stopped the series.
    if (m_phase != Phase::Running)
        return;
    if (m_counter < m_count) {
        planNextTick();
        return;
    }
    beginCompletion();
}

void SeriesCapture::beginCompletion()
{
    m_clock.cancel();
    setPhase(Phase::Completing);
    if (!m_host.PicturePending()) {
        endCompletionWait();
        return;
    }
    m_completionLimit.start(completionTimeoutMs());
    m_completionCheck.start();
}

void SeriesCapture::endCompletionWait()
{
    m_completionCheck.stop();
    m_completionLimit.stop();
    if (m_phase != Phase::Completing)
        return;
    if (!m_film) {
        end(SeriesEnd::Completed);
        return;
    }
    setPhase(Phase::Filming);
    // The list is copied: pictures that arrive while the film is written do not belong to it.
    m_filmSteps.run(QStringList(m_host.seriesState().GetSeriesFiles()), *m_film);
}

void SeriesCapture::onFilmEnded(FilmOutcome outcome)
{
    if (m_phase != Phase::Filming)
        return;
    if (m_stopRequested) {
        end(SeriesEnd::Stopped);
        return;
    }
    switch (outcome) {
    case FilmOutcome::Written:
    case FilmOutcome::NothingToFilm:
        end(SeriesEnd::Completed);
        return;
    case FilmOutcome::Failed:
        end(SeriesEnd::FilmFailed);
        return;
    case FilmOutcome::Cancelled:
        end(SeriesEnd::FilmCancelled);
        return;
    }
}

void SeriesCapture::Stop()
{
    if (m_phase == Phase::Idle)
        return;
    m_clock.cancel();
    m_completionCheck.stop();
    m_completionLimit.stop();
    if (m_phase == Phase::Filming) {
        // The film's thread stops at its next frame; the series ends when it has.
        m_stopRequested = true;
        m_filmSteps.cancel();
        return;
    }
    end(SeriesEnd::Stopped);
}

void SeriesCapture::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void SeriesCapture::end(SeriesEnd how)
{
    m_stopRequested = false;
    setPhase(Phase::Idle);
    emit ended(how);
}

}  // namespace shutterhand
