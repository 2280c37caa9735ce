/*
 * The series window: fields for the target folder, the interval, the picture count and the film
 * options. Every change is passed on to a SeriesCapture, which runs the series on the given clock.
 * The fields are loaded from the system variables at construction; the interval and count are
 * written back on closing, and the target is written back when it is chosen. When the capture
 * starts a film, a FilmProgressDialog opens, its cancel goes to the capture, and the capture's
 * `ended` closes it. OpenSeriesWindow keeps series mode on only while the modal window is open.
 */
#include "series/widgets/series_window.h"

#include "series/widgets/film_progress_dialog.h"
#include "series/widgets/series_spin_box.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace shutterhand {

namespace {

constexpr int kWindowWidth = 440;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

const QString kFilmDialogTitle = QStringLiteral("AVI- Dateinamen auswählen");
const QString kFilmDialogFilter = QStringLiteral("AVI- Videodateien (*.avi)");

QLabel* makeLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

QToolButton* makeChooser(const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("..."));
    return button;
}

}  // namespace

SeriesWindow::SeriesWindow(SeriesHost& host, QWidget* parent, SeriesClock* clock)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_host(host)
{
    // Only a clock made here is owned by the window; a clock passed in is used by reference.
    if (!clock) {
        m_ownClock = std::make_unique<SteadySeriesClock>();
        clock = m_ownClock.get();
    }
    m_capture = std::make_unique<SeriesCapture>(host, *clock);
    setObjectName(QStringLiteral("SeriesWindow"));
    buildControls();
    applyCaptions();

    // The target, interval and number as stored; an empty target shows the default series folder.
    const TVarContainer& vars = m_host.seriesConfig().Vars();
    const QString target = vars.GetValueByName(QStringLiteral("serie_dir"));
    // A blank stored target shows the default series folder, which is only stored once a target is
    // chosen.
    m_target->setText(target.trimmed().isEmpty() ? m_host.directory(QStringLiteral("ImageSeries")) : target);
    m_interval->setStoredText(vars.GetValueByName(QStringLiteral("serie_zeit")));
    m_count->setStoredText(vars.GetValueByName(QStringLiteral("serie_anzahl")));
    m_capture->setTarget(m_target->text());
    // Only the exact text "1" expands the window.
    setExpanded(vars.GetValueByName(QStringLiteral("SerieWindowFullExpand")) == QLatin1String("1"));
    // The change signals are connected below, so the loaded values are pushed to the capture here.
    onSpinChanged();
    onFilmOptionClicked();
    updateButtons();

    connect(m_target, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_capture->setTarget(text);
        updateButtons();
    });
    connect(m_filmFile, &QLineEdit::textChanged, this, [this] {
        updateFilmRequest();
        updateButtons();
    });
    // The spin fields have keyboard tracking off, so this fires once the typing is done rather
    // than at each digit.
    connect(m_interval, &QSpinBox::valueChanged, this, &SeriesWindow::onSpinChanged);
    connect(m_count, &QSpinBox::valueChanged, this, &SeriesWindow::onSpinChanged);
    connect(m_chooseTarget, &QToolButton::clicked, this, &SeriesWindow::chooseTarget);
    connect(m_chooseFilmFile, &QToolButton::clicked, this, &SeriesWindow::chooseFilmFile);
    connect(m_expand, &QToolButton::clicked, this, &SeriesWindow::toggleExpanded);
    connect(m_createFilm, &QCheckBox::clicked, this, &SeriesWindow::onFilmOptionClicked);
    connect(m_deletePictures, &QCheckBox::toggled, this, &SeriesWindow::updateFilmRequest);
    connect(m_openFilm, &QCheckBox::toggled, this, &SeriesWindow::updateFilmRequest);
    connect(m_start, &QPushButton::clicked, this, &SeriesWindow::startSeries);
    connect(m_stop, &QPushButton::clicked, this, &SeriesWindow::stopSeries);
    connect(m_close, &QPushButton::clicked, this, &SeriesWindow::closeSaving);

    connect(m_capture.get(), &SeriesCapture::phaseChanged, this, &SeriesWindow::updateButtons);
    connect(m_capture.get(), &SeriesCapture::filmStarted, this, &SeriesWindow::onFilmStarted);
    connect(m_capture.get(), &SeriesCapture::filmProgress, this, [this](int written, int total) {
        if (m_progress)
            m_progress->setProgress(written, total);
    });
    connect(m_capture.get(), &SeriesCapture::ended, this, [this] {
        closeProgress();
        updateButtons();
    });
}

SeriesWindow::~SeriesWindow()
{
    // The series ends with its window; a film being written is cancelled and its thread joined.
    m_capture.reset();
}

void SeriesWindow::buildControls()
{
    m_targetLabel = makeLabel(QStringLiteral("LabelZiel"), this);
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("EditZiel"));
    // The read-only fields change only through the choosers or a double-click caught by the event
    // filter.
    m_target->setReadOnly(true);
    m_target->installEventFilter(this);
    m_chooseTarget = makeChooser(QStringLiteral("ButtonChooseTarget"), this);

    m_intervalLabel = makeLabel(QStringLiteral("LabelZeitabstand"), this);
    // The user can choose 3 to 1800 seconds and 2 to 9999 pictures; a stored value outside that
    // range is shown as it is.
    m_interval = new SeriesSpinBox(3, 1800, this);
    m_interval->setObjectName(QStringLiteral("SpinEditInterval"));
    m_interval->setFixedWidth(80);
    m_secondsLabel = makeLabel(QStringLiteral("LabelSekunden"), this);
    m_countLabel = makeLabel(QStringLiteral("LabelAnzahl"), this);
    m_count = new SeriesSpinBox(2, 9999, this);
    m_count->setObjectName(QStringLiteral("SpinEditAnzahl"));
    m_count->setFixedWidth(80);

    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(m_secondsLabel);
    intervalRow->addStretch();
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_count);
    countRow->addStretch();
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    fields->addWidget(m_targetLabel, 0, 0);
    fields->addWidget(m_target, 0, 1);
    fields->addWidget(m_chooseTarget, 0, 2);
    fields->addWidget(m_intervalLabel, 1, 0);
    fields->addLayout(intervalRow, 1, 1, 1, 2);
    fields->addWidget(m_countLabel, 2, 0);
    fields->addLayout(countRow, 2, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    // The lower part with the film options, which the collapsed window hides.
    m_filmArea = new QWidget(this);
    m_filmArea->setObjectName(QStringLiteral("PanelFilm"));
    m_createFilm = new QCheckBox(m_filmArea);
    m_createFilm->setObjectName(QStringLiteral("CheckBoxAVIErstellen"));
    m_filmFileLabel = makeLabel(QStringLiteral("LabelAVIFile"), m_filmArea);
    m_filmFile = new QLineEdit(m_filmArea);
    m_filmFile->setObjectName(QStringLiteral("EditAVIFile"));
    m_filmFile->setReadOnly(true);
    m_filmFile->installEventFilter(this);
    m_chooseFilmFile = makeChooser(QStringLiteral("ButtonChooseAVIFile"), m_filmArea);
    m_deletePictures = new QCheckBox(m_filmArea);
    m_deletePictures->setObjectName(QStringLiteral("CheckBoxDeleteImages"));
    m_openFilm = new QCheckBox(m_filmArea);
    m_openFilm->setObjectName(QStringLiteral("CheckBoxStart"));
    auto* film = new QGridLayout(m_filmArea);
    film->setContentsMargins(0, 4, 0, 0);
    film->setVerticalSpacing(3);
    film->addWidget(m_createFilm, 0, 0, 1, 3);
    film->addWidget(m_filmFileLabel, 1, 0);
    film->addWidget(m_filmFile, 1, 1);
    film->addWidget(m_chooseFilmFile, 1, 2);
    film->addWidget(m_deletePictures, 2, 0, 1, 3);
    film->addWidget(m_openFilm, 3, 0, 1, 3);
    film->setColumnStretch(1, 1);

    m_expand = new QToolButton(this);
    m_expand->setObjectName(QStringLiteral("ButtonExpand"));
    m_expand->setIconSize(QSize(16, 16));
    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("BitBtnStart"));
    m_stop = new QPushButton(this);
    m_stop->setObjectName(QStringLiteral("BitBtnStop"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("BitBtnClose"));
    for (QPushButton* button : {m_start, m_stop, m_close}) {
        // No button is a default, so Enter in a field presses none of them.
        button->setAutoDefault(false);
        button->setMinimumSize(75, 25);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_expand);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addLayout(fields);
    layout->addWidget(m_filmArea);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedWidth(kWindowWidth);
}

void SeriesWindow::applyCaptions()
{
    setWindowTitle(m_host.GetLangText(47));
    m_targetLabel->setText(m_host.GetLangText(48));
    m_intervalLabel->setText(m_host.GetLangText(49));
    m_secondsLabel->setText(m_host.GetLangText(50));
    m_countLabel->setText(m_host.GetLangText(51));
    m_createFilm->setText(m_host.GetLangText(54));
    m_filmFileLabel->setText(m_host.GetLangText(55));
    m_deletePictures->setText(m_host.GetLangText(56));
    m_openFilm->setText(m_host.GetLangText(57));
    m_start->setText(m_host.GetLangText(52));
    m_stop->setText(m_host.GetLangText(53));
    m_close->setText(m_host.GetLangText(46));
    m_expand->setToolTip(m_host.GetLangText(122));
}

void SeriesWindow::setExpanded(bool expanded)
{
    // The film options go before the window shrinks, so that the layout never asks for more room
    // than the window has.
    m_filmArea->setVisible(expanded);
    // Only the width is fixed in buildControls; the height is set here for each state.
    setFixedHeight(expanded ? ExpandedHeight : CollapsedHeight);
    loadGlyph(expanded ? QStringLiteral("up.bmp") : QStringLiteral("down.bmp"));
}

void SeriesWindow::loadGlyph(const QString& name)
{
    const QString file = m_host.directory(QStringLiteral("Data")) + QStringLiteral("img/") + name;
    const QPixmap glyph(file);
    // A missing file shows the message each time the glyph is loaded, including when the window is
    // built.
    if (glyph.isNull()) {
        // The window works without it; the user learns why the button is blank.
        m_expand->setIcon(QIcon());
        m_expand->setText(QStringLiteral("+"));
        m_host.prompter().showMessage(Prompter::Icon::Error,
                                      QStringLiteral("Die Datei %1 kann nicht geladen werden.").arg(file));
        return;
    }
    m_expand->setText(QString());
    m_expand->setIcon(QIcon(glyph));
}

void SeriesWindow::toggleExpanded()
{
    // Relies on the fixed heights: a height below ExpandedHeight means the window is collapsed, so
    // it expands.
    setExpanded(height() < ExpandedHeight);
    TVarContainer& vars = m_host.seriesConfig().Vars();
    // Remembered only where var.dat has the variable, and saved with the next save of any setting.
    if (vars.ValueExists(QStringLiteral("SerieWindowFullExpand")))
        vars.SetValueByName(QStringLiteral("SerieWindowFullExpand"),
                            height() == CollapsedHeight ? QStringLiteral("0") : QStringLiteral("1"));
}

void SeriesWindow::onSpinChanged()
{
    // The interval is always the interval field's value in seconds, whichever field changed; a stored
    // interval below one second (which would release without pause) counts as the field's minimum.
    const int seconds = m_interval->value() >= 1 ? m_interval->value() : m_interval->userMinimum();
    m_capture->setIntervalNs(std::int64_t(seconds) * kNsPerSecond);
    // The count is used as shown, even when it is a stored value outside 2..9999.
    m_capture->setCount(m_count->value());
}

void SeriesWindow::onFilmOptionClicked()
{
    const bool on = m_createFilm->isChecked();
    for (QWidget* option :
         std::initializer_list<QWidget*>{m_filmFileLabel, m_filmFile, m_chooseFilmFile, m_deletePictures, m_openFilm})
        option->setEnabled(on);
    if (!on) {
        // Unchecking clears the film file and both options, so checking again starts empty.
        m_filmFile->clear();
        m_deletePictures->setChecked(false);
        m_openFilm->setChecked(false);
    }
    updateFilmRequest();
}

void SeriesWindow::updateFilmRequest()
{
    if (!m_createFilm->isChecked()) {
        // No value tells the capture to make no film.
        m_capture->setFilm(std::nullopt);
        return;
    }
    // Width, height and codec stay empty, so FilmFormatFor takes them from the AVI variables.
    FilmRequest request;
    request.fileName = m_filmFile->text();
    request.deletePictures = m_deletePictures->isChecked();
    request.openFilm = m_openFilm->isChecked();
    m_capture->setFilm(request);
}

void SeriesWindow::updateButtons()
{
    const bool busy = m_capture->isBusy();
    // Start needs an idle capture and a target that is not blank.
    m_start->setEnabled(!busy && !m_target->text().trimmed().isEmpty());
    m_stop->setEnabled(busy);
}

void SeriesWindow::startSeries()
{
    // All settings are pushed again right before the start, so the series uses exactly what the
    // window shows.
    m_capture->setTarget(m_target->text());
    onSpinChanged();
    updateFilmRequest();
    m_capture->Start(true);
    updateButtons();
}

void SeriesWindow::stopSeries()
{
    m_capture->Stop();
    updateButtons();
}

void SeriesWindow::closeSaving()
{
    TVarContainer& vars = m_host.seriesConfig().Vars();
    // The values are stored as shown. The save writes var.dat, including any change made to
    // SerieWindowFullExpand, and a failed save is reported but the window still closes.
    vars.SetValueByName(QStringLiteral("serie_zeit"), QString::number(m_interval->value()));
    vars.SetValueByName(QStringLiteral("serie_anzahl"), QString::number(m_count->value()));
    if (const FileResult saved = m_host.SaveSystemVars(); !saved.ok())
        m_host.prompter().showMessage(Prompter::Icon::Error, saved.error);
    accept();
}

void SeriesWindow::chooseTarget()
{
    // Linux has no drive letters: the chooser opens at the target, or at the home folder when the
    // target names no folder there is.
    const QString current = m_target->text().trimmed();
    // For example, a target of a folder that does not exist opens the chooser at the home folder.
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QDir::homePath();
    const QString chosen = m_host.prompter().askDirectory(m_host.GetLangText(77), start);
    if (!chosen.isEmpty())
        m_target->setText(chosen);
    // The target is stored and saved at once, even when the chooser was cancelled and the text is
    // unchanged.
    m_host.seriesConfig().Vars().SetValueByName(QStringLiteral("serie_dir"), m_target->text());
    if (const FileResult saved = m_host.SaveSystemVars(); !saved.ok())
        m_host.prompter().showMessage(Prompter::Icon::Error, saved.error);
}

void SeriesWindow::chooseFilmFile()
{
    // The save dialog opens in the target folder.
    QString chosen = m_host.prompter().askSaveFileName(kFilmDialogTitle, m_target->text(), kFilmDialogFilter);
    if (chosen.isEmpty())
        return;
    // "film" becomes "film.avi", while "film.mp4" is kept as it is.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".avi");
    m_filmFile->setText(chosen);
}

void SeriesWindow::onFilmStarted(int total)
{
    // Closes a dialog left from an earlier film, so that only one exists.
    closeProgress();
    // The dialog is a child of the window and reads its captions through the host.
    m_progress = new FilmProgressDialog([this](int id) { return m_host.GetLangText(id); }, total, this);
    connect(m_progress, &FilmProgressDialog::cancelRequested, m_capture.get(), &SeriesCapture::cancelFilm);
    m_progress->show();
}

void SeriesWindow::closeProgress()
{
    if (!m_progress)
        return;
    m_progress->hide();
    // deleteLater defers the deletion to the event loop, so a dialog whose signal is still being
    // handled is not destroyed under it. Clearing the pointer makes later progress calls do
    // nothing.
    m_progress->deleteLater();
    m_progress = nullptr;
}

void SeriesWindow::done(int result)
{
    // Closing the window ends the series; a film being written is cancelled.
    m_capture->Stop();
    closeProgress();
    QDialog::done(result);
}

void SeriesWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes an idle window; a series of hours must not end by a stray key.
    if (event->key() == Qt::Key_Escape && m_capture->isBusy()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SeriesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on either read-only field opens the folder chooser, and returning true keeps
    // the line edit from handling it.
    if ((watched == m_target || watched == m_filmFile) && event->type() == QEvent::MouseButtonDblClick) {
        chooseTarget();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OpenSeriesWindow(SeriesHost& host, QWidget* parent)
{
    // The picture intake follows series mode, which is on only while the window exists.
    host.seriesState().SetSeriesMode(true);
    {
        // The inner scope destroys the window, and with it the capture, before series mode is
        // turned off.
        SeriesWindow window(host, parent);
        window.exec();
    }
    host.seriesState().SetSeriesMode(false);
}

}  // namespace shutterhand
