#pragma once

#include "series/series_capture.h"
#include "series/series_clock.h"
#include "series/series_host.h"
#include "series/widgets/film_progress_dialog.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace shutterhand {

class SeriesSpinBox;

// "Bildserie": the time-lapse series window. Target folder, interval and number of pictures, Start,
// Stop and "Schließen"; in its lower part, shown by the expand button, the film options. The series
// itself is a SeriesCapture, which the command line drives too.
class SeriesWindow : public QDialog {
    Q_OBJECT

public:
    // Heights of the collapsed window (target, interval, number, buttons) and of the expanded one
    // (with the film options).
    static constexpr int CollapsedHeight = 130;
    static constexpr int ExpandedHeight = 254;

    // `clock` drives the ticks (a test's own clock); none for the real one.
    explicit SeriesWindow(SeriesHost& host, QWidget* parent = nullptr, SeriesClock* clock = nullptr);
    ~SeriesWindow() override;

    SeriesCapture& capture() { return *m_capture; }

    // The handlers of the window's controls.
    void startSeries();
    void stopSeries();
    // "Schließen": saves interval and number, then closes.
    void closeSaving();
    // The target chooser ("..." beside the target, or a double-click on the target or the film name).
    void chooseTarget();
    // The film's file dialog ("..." beside the film name).
    void chooseFilmFile();
    void toggleExpanded();
    bool isExpanded() const { return height() >= ExpandedHeight; }

    FilmProgressDialog* filmProgressDialog() const { return m_progress; }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void applyCaptions();
    void setExpanded(bool expanded);
    void loadGlyph(const QString& name);
    void onSpinChanged();
    void onFilmOptionClicked();
    void updateFilmRequest();
    void updateButtons();
    void onFilmStarted(int total);
    void closeProgress();

    SeriesHost& m_host;
    std::unique_ptr<SteadySeriesClock> m_ownClock;
    std::unique_ptr<SeriesCapture> m_capture;

    QLabel* m_targetLabel = nullptr;
    QLineEdit* m_target = nullptr;  // EditZiel
    QToolButton* m_chooseTarget = nullptr;
    QLabel* m_intervalLabel = nullptr;
    SeriesSpinBox* m_interval = nullptr;  // SpinEdit1
    QLabel* m_secondsLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    SeriesSpinBox* m_count = nullptr;  // SpinEditAnzahl
    QWidget* m_filmArea = nullptr;
    QCheckBox* m_createFilm = nullptr;  // CheckBoxAVIErstellen
    QLabel* m_filmFileLabel = nullptr;
    QLineEdit* m_filmFile = nullptr;  // EditAVIFile
    QToolButton* m_chooseFilmFile = nullptr;
    QCheckBox* m_deletePictures = nullptr;  // CheckBoxDeleteImages
    QCheckBox* m_openFilm = nullptr;        // CheckBoxStart
    QToolButton* m_expand = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_close = nullptr;
    QPointer<FilmProgressDialog> m_progress;
};

// "Serienaufnahme...": series mode on, the series window shown modally, series mode off once the
// window is gone (a picture still on its way then counts as an ordinary requested picture).
void OpenSeriesWindow(SeriesHost& host, QWidget* parent);

}  // namespace shutterhand
