/*
 * Drives Updater through a five-page stacked widget whose page order is the Page enum.
 * m_wizardState decides what OK does, 0 searching and 1 installing; the search and the
 * installation run to their end inside the click, with both buttons disabled, and a disabled
 * Cancel is what busy() reports so that closing is refused meanwhile. The wizard itself is the
 * InstallObserver that feeds the progress bar. Every end of the run goes through showFinished,
 * which leaves only the renamed Cancel button enabled.
 */
#include "update/widgets/update_wizard.h"

#include "update/widgets/network_settings_dialog.h"
#include "update/widgets/wizard_picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace shutterhand {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 340;
const QString kSuccessText = QStringLiteral("Das Update wurde erfolgreich durchgeführt.");
const QString kNoUpdatesText = QStringLiteral("Es sind keine neueren Updates verfügbar.");

QLabel* pageText(const QString& text, QWidget* page)
{
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so server messages and the program name are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A page of the wizard: its texts from the top, on white.
QWidget* addPage(QStackedWidget* pages, const QString& name, QList<QWidget*> content)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    for (QWidget* widget : content) {
        // The widgets are created with the stack as parent and moved onto their page here.
        widget->setParent(page);
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    pages->addWidget(page);
    return page;
}

}  // namespace

QString updateErrorText(const QString& message)
{
    // The message follows three CR LF line breaks.
    return QStringLiteral("Bei dem Update ist es zu einem Fehler gekommen: \r\n\r\n\r\n") + message;
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setStyleSheet(QStringLiteral("color: navy;"));
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must be inside the label, so pressing on it and dragging away does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    // Other keys go on to QLabel unchanged.
    QLabel::keyPressEvent(event);
}

UpdateWizard::UpdateWizard(Updater& updater, Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , m_updater(updater)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("UpdateWizard"));
    setWindowTitle(QStringLiteral("Online Update"));
    setFixedSize(kWidth, kHeight);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->setAutoFillBackground(true);
    QPalette white = m_pages->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    m_pages->setPalette(white);

    m_welcome = pageText({}, m_pages);
    m_welcome->setObjectName(QStringLiteral("LabelWillkommen"));
    // Pages are added in the order of the Page enum, because showPage uses the enum value as the
    // stack index.
    addPage(m_pages, QStringLiteral("Willkommen"), {m_welcome});
    addPage(m_pages, QStringLiteral("Suche"),
            {pageText(QStringLiteral("Bitte warten... Es werden verfügbare Updates gesucht..."), m_pages)});
    m_updateInfo = pageText({}, m_pages);
    m_updateInfo->setObjectName(QStringLiteral("LabelUpdateinfo"));
    addPage(m_pages, QStringLiteral("Anzeige"), {m_updateInfo});
    m_progress = new QProgressBar(m_pages);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(false);
    addPage(m_pages, QStringLiteral("Update"),
            {pageText(QStringLiteral("Updates werden heruntergeladen..."), m_pages), m_progress});
    m_finish = pageText(kSuccessText, m_pages);
    m_finish->setObjectName(QStringLiteral("LabelFinish"));
    addPage(m_pages, QStringLiteral("Finish"), {m_finish});

    m_networkSettings = new LinkLabel(QStringLiteral("Netzwerkeinstellungen"), this);
    m_networkSettings->setObjectName(QStringLiteral("LabelNetworkSettings"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto* picture = new WizardPicture(this);
    picture->setFixedWidth(164);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 10);
    bar->addWidget(m_networkSettings);
    bar->addStretch(1);
    bar->addWidget(m_ok);
    bar->addWidget(m_cancel);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(picture);
    top->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addLayout(bar);

    connect(m_ok, &QPushButton::clicked, this, &UpdateWizard::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_networkSettings, &LinkLabel::clicked, this, &UpdateWizard::openNetworkSettings);

    const FileResult read = m_updater.ReadSettings();
    // Reset to 0 here, so OK starts a search whatever the read gave.
    m_wizardState = 0;
    m_welcome->setText(welcomeText(m_updater.settings().AppName));
    showPage(Welcome);
    if (!read.ok()) {
        // Told once the window is there; the search then fails for want of an address.
        QTimer::singleShot(0, this,
                           [this, error = read.error] { m_prompter.showMessage(Prompter::Icon::Error, error); });
    }
}

UpdateWizard::~UpdateWizard()
{
    // Restores the cursor if the wizard is destroyed while InstallUpdates still holds the override
    // cursor.
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

int UpdateWizard::currentPage() const { return m_pages->currentIndex(); }

void UpdateWizard::showPage(Page page) { m_pages->setCurrentIndex(page); }

void UpdateWizard::setButtons(bool ok, bool cancel)
{
    m_ok->setEnabled(ok);
    m_cancel->setEnabled(cancel);
}

// Cancel is disabled exactly while a search or an installation runs, so its state doubles as the
// busy flag.
bool UpdateWizard::busy() const { return !m_cancel->isEnabled(); }

void UpdateWizard::okClicked()
{
    // okClicked is public, so a call while OK is disabled is ignored here as well.
    if (!m_ok->isEnabled())
        return;
    // In states 2 and 4 OK does nothing.
    if (m_wizardState == 0)
        SearchUpdates();
    else if (m_wizardState == 1)
        InstallUpdates();
}

void UpdateWizard::SearchUpdates()
{
    // State 1 and disabled buttons are set before the main program is ended, so no second search
    // can start; each failure below leads to showFinished and state 4.
    m_wizardState = 1;
    setButtons(false, false);
    if (!m_updater.EndMainProgram()) {
        ShowError(kCannotEndMainProgram);
        return;
    }
    showPage(Searching);
    const Updater::Search search = m_updater.FetchUpdateList();
    switch (search.outcome) {
    case Updater::SearchOutcome::Failed:
        ShowError(search.error);
        return;
    case Updater::SearchOutcome::NoUpdates:
        ShowNoUpdates();
        return;
    case Updater::SearchOutcome::Found:
        // Both buttons come back and the state stays 1, so the next OK installs.
        setButtons(true, true);
        m_updateInfo->setText(listText(m_updater.UpdateEntries().size()));
        showPage(List);
        return;
    }
}

void UpdateWizard::InstallUpdates()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Remembered so the destructor can restore the cursor.
    m_busyCursor = true;
    showPage(Installing);
    m_wizardState = 2;
    setButtons(false, false);
    // Passes the wizard as the observer of every file's start and progress.
    const Updater::Installation installation = m_updater.InstallUpdates(this);
    m_wizardState = 4;
    QApplication::restoreOverrideCursor();
    m_busyCursor = false;
    const QString error = installation.lastError();
    showFinished(error.isEmpty() ? kSuccessText : updateErrorText(error));
}

void UpdateWizard::ShowError(const QString& message) { showFinished(updateErrorText(message)); }

void UpdateWizard::ShowNoUpdates() { showFinished(kNoUpdatesText); }

void UpdateWizard::showFinished(const QString& text)
{
    // Every end of the wizard comes here: state 4, the text, the button renamed to "Schließen",
    // and only Cancel enabled, which also makes busy() false.
    m_wizardState = 4;
    m_finish->setText(text);
    showPage(Finish);
    m_cancel->setText(QStringLiteral("Schließen"));
    setButtons(false, true);
    m_cancel->setFocus();
}

void UpdateWizard::openNetworkSettings()
{
    NetworkSettingsDialog dialog(this);
    dialog.Fill(m_updater.settings());
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.Store(m_updater.settings());
    // var.dat is rewritten as soon as the dialog is accepted; after a failed read the write is
    // refused and reported, while the new values stay in memory for the search.
    const FileResult written = m_updater.WriteSettings();
    if (!written.ok())
        m_prompter.showMessage(Prompter::Icon::Error, written.error);
}

void UpdateWizard::fileStarted(const UpdateEntry&, qint64 size)
{
    // A progress bar counts in int: very large files are shown in kilobytes.
    m_progressScale = size > std::numeric_limits<int>::max() ? 1024 : 1;
    // A size of 0 or -1 gives the range 0 to 0, which QProgressBar shows as a busy indicator.
    m_progress->setRange(0, size > 0 ? int(size / m_progressScale) : 0);  // without a length: busy
    m_progress->setValue(0);
}

void UpdateWizard::fileProgress(qint64 received)
{
    // In busy mode the received count is not shown.
    if (m_progress->maximum() == 0)
        return;
    const int value = int(std::min<qint64>(received / m_progressScale, std::numeric_limits<int>::max()));
    // A server that sends more than it announced widens the bar rather than leaving it stuck at
    // full.
    if (value > m_progress->maximum())
        m_progress->setMaximum(value);
    m_progress->setValue(value);
}

void UpdateWizard::closeEvent(QCloseEvent* event)
{
    // While the search or the installation runs the window stays: files half replaced are what the
    // updater exists to prevent.
    if (busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UpdateWizard::reject()
{
    // Escape reaches reject, so it too is ignored while the wizard is busy.
    if (!busy())
        QDialog::reject();
}

}  // namespace shutterhand
