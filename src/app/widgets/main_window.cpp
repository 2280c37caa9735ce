/*
 * Frameless, skinned main window that presents the application core. It places its controls at
 * fixed pixel positions and mirrors the core's signals (log window, check marks, info panel, poll
 * marks) into widgets. Clicks on the logo and the info panel go back to the core through an event
 * filter. As the core's MainView, it is handed to the core's start-up by startUp, which main calls
 * before show. A press that m_drag accepts moves the window, either by hand or through the
 * compositor where self-placement is not allowed, and ApplicationMove fires when a move ends.
 * Closing shuts the core down and queues the application's quit.
 */
#include "app/widgets/main_window.h"

#include "app/core/program_info.h"
#include "app/widgets/log_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace shutterhand {

namespace {

// Fixed window size. All controls below use absolute coordinates inside it; for example, the
// status bar spans x 16 to 417 of the 433-pixel width.
constexpr int kWidth = 433;
constexpr int kHeight = 502;

// Where the window manager lets a program place and move its own window (X11 does, Wayland does not).
bool platformPlacesWindows() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

// White text on a transparent background, so the skin shows through behind the label.
QLabel* whiteLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

}  // namespace

// Frameless, so there is no title bar: the window can only be moved by the mouse handlers below.
MainWindow::MainWindow(ApplicationCore& core, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_core(core)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(kMainWindowCaption);
    setFixedSize(kWidth, kHeight);
    QFont font = QApplication::font();
    font.setPointSize(8);
    setFont(font);

    // Without a skin picture, the window stays rectangular with a black palette background, and
    // paintEvent draws nothing.
    m_skin = loadSkin(QStringLiteral(":/shutterhand/skin.jpg"));
    if (!m_skin.picture.isNull()) {
        // The red parts of the skin are outside the window: the mask gives the shape where there is no
        // compositor, the transparent pixels where there is one.
        setAttribute(Qt::WA_TranslucentBackground);
        setMask(m_skin.mask);
    } else {
        setAutoFillBackground(true);
        QPalette dark = palette();
        dark.setColor(QPalette::Window, Qt::black);
        setPalette(dark);
    }

    // The widgets are built first, then the menus, then the connections to the core and to the
    // camera controls that update those widgets.
    buildControls();
    buildMenus();
    connectCore();
    connectCameraControls();
    // Scripts reach the about dialog through the core, which knows no windows.
    m_core.setAboutDialog([this] { openAboutDialog(); });
}

// The about callback captures this, so it is removed here. An override cursor still set by
// setWaitCursor is restored.
MainWindow::~MainWindow()
{
    m_core.setAboutDialog({});
    if (m_waitCursorDepth > 0)
        QApplication::restoreOverrideCursor();
}

void MainWindow::buildControls()
{
    // Dark controls that suit the skin.
    setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #2b2d31; border: 1px solid #55585e; border-radius: 3px; }"
        "QPushButton:hover { background: #383b40; }"
        "QPushButton:pressed { background: #1e1f22; }"
        "QPushButton:checked { background: #1e1f22; border-color: #d9a13b; color: #d9a13b; }"
        "QPushButton:disabled { color: #6c6f75; border-color: #3a3c40; }"
        "QComboBox { color: white; background: #2b2d31; border: 1px solid #55585e; border-radius: 3px;"
        "            padding: 1px 6px; }"
        "QComboBox:disabled { color: #8a8d93; border-color: #3a3c40; }"
        "QComboBox QAbstractItemView { color: white; background: #2b2d31; selection-background-color: #4a4d52; }"));

    // A double-click on the logo opens the about dialog through eventFilter.
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("ImageLogo"));
    m_logo->setPixmap(QPixmap(QStringLiteral(":/shutterhand/logo.png")));
    m_logo->adjustSize();
    m_logo->move(208, 16);
    m_logo->installEventFilter(this);

    m_cameraLabel = whiteLabel(QStringLiteral("LabelCameraModel"), this);
    m_cameraLabel->setText(QStringLiteral("Kameramodel:"));
    m_cameraLabel->move(16, 56);

    m_cameraList = new QComboBox(this);
    m_cameraList->setObjectName(QStringLiteral("ComboBoxCameras"));
    m_cameraList->setGeometry(16, 72, 393, 21);
    m_cameraList->setEditable(false);
    // Until the camera session fills it, the list holds only its placeholder and is disabled.
    m_cameraList->addItem(QString());
    m_cameraList->setEnabled(false);

    m_release = new QPushButton(QStringLiteral("Auslösen"), this);
    m_release->setObjectName(QStringLiteral("ButtonRelease"));
    m_release->setGeometry(16, 96, 75, 25);
    m_release->setEnabled(false);

    m_cameraInfo = new QPushButton(QStringLiteral("Kamerainfos"), this);
    m_cameraInfo->setObjectName(QStringLiteral("ButtonCameraInfo"));
    m_cameraInfo->setGeometry(312, 96, 97, 25);
    m_cameraInfo->setEnabled(false);

    m_pictureFrame = new QFrame(this);
    m_pictureFrame->setObjectName(QStringLiteral("PanelPicture"));
    m_pictureFrame->setGeometry(18, 128, 391, 297);
    m_pictureFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pictureFrame->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));

    // The picture label fills the frame's contents rectangle and shows the placeholder scaled to
    // fit, keeping its aspect ratio.
    m_picture = new QLabel(m_pictureFrame);
    m_picture->setObjectName(QStringLiteral("ImagePicture"));
    m_picture->setGeometry(m_pictureFrame->contentsRect());
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/shutterhand/placeholder.jpg"))
                             .scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // Red overlay in the lower right of the picture frame (x 230 to 390, y 222 to 296 inside it);
    // it is hidden at start.
    m_exifLabel = new QLabel(m_pictureFrame);
    m_exifLabel->setObjectName(QStringLiteral("LabelExif"));
    m_exifLabel->setGeometry(230, 222, 160, 74);
    m_exifLabel->setWordWrap(true);
    m_exifLabel->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    m_exifLabel->hide();

    // The info panel lies over the lower part of the picture frame: y 368 to 426, against the
    // frame's 128 to 425. It starts hidden, and showInfoPanel sets its visibility from the core.
    m_infoPanel = new QFrame(this);
    m_infoPanel->setObjectName(QStringLiteral("PanelInfo"));
    m_infoPanel->setGeometry(18, 368, 391, 58);
    m_infoPanel->setStyleSheet(QStringLiteral("#PanelInfo { background: rgb(0, 64, 0); }"));
    m_infoLabel = new QLabel(m_infoPanel);
    m_infoLabel->setObjectName(QStringLiteral("LabelInfo"));
    m_infoLabel->setGeometry(4, 3, 365, 52);
    m_infoLabel->setWordWrap(true);
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_infoLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Releases on the text and on the close mark are caught by eventFilter and passed to the core.
    m_infoLabel->installEventFilter(this);
    m_infoClose = new QLabel(m_infoPanel);
    m_infoClose->setObjectName(QStringLiteral("ImageInfoClose"));
    m_infoClose->setGeometry(371, 3, 16, 16);
    m_infoClose->setPixmap(QPixmap(QStringLiteral(":/shutterhand/close.png")));
    m_infoClose->setCursor(Qt::PointingHandCursor);
    m_infoClose->installEventFilter(this);
    m_infoPanel->hide();

    // ISO text and battery icon start hidden; showPollMarks shows them according to the core's
    // poll marks.
    m_isoLabel = whiteLabel(QStringLiteral("LabelISO"), this);
    m_isoLabel->setGeometry(16, 432, 200, 16);
    m_isoLabel->hide();

    m_battery = new QLabel(this);
    m_battery->setObjectName(QStringLiteral("ImageBattarie"));
    m_battery->setGeometry(393, 433, 16, 16);
    m_battery->hide();

    m_status = whiteLabel(QStringLiteral("Statusbar"), this);
    m_status->setGeometry(16, 472, 401, 17);
    m_status->setStyleSheet(QStringLiteral("color: white; background: black;"));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindow::connectCore()
{
    // Each core signal maps to one view update. Log entries that arrive while no LogWindow exists
    // are not shown anywhere.
    connect(&m_core, &ApplicationCore::logWindowOpened, this, &MainWindow::openLogWindow);
    connect(&m_core, &ApplicationCore::logWindowClosed, this, &MainWindow::closeLogWindow);
    connect(&m_core, &ApplicationCore::logEntryAdded, this, [this](const LogEntry& entry) {
        if (m_logWindow)
            m_logWindow->AddEntry(entry);
    });
    // All three check-mark signals lead to one resync of every mark.
    connect(&m_core, &ApplicationCore::deleteImagesCheckedChanged, this, &MainWindow::syncCheckMarks);
    connect(&m_core, &ApplicationCore::ftpPushCheckedChanged, this, &MainWindow::syncCheckMarks);
    connect(&m_core, &ApplicationCore::webserverCheckedChanged, this, &MainWindow::syncCheckMarks);
    connect(&m_core, &ApplicationCore::infoPanelChanged, this, &MainWindow::showInfoPanel);
    connect(&m_core, &ApplicationCore::pollMarksChanged, this, &MainWindow::showPollMarks);
}

bool MainWindow::startUp()
{
    // "FTP- Push" only where the program has a push to hand the pictures to.
    m_actFtpPush->setEnabled(m_core.picturePush() != nullptr);
    // Runs the core's start-up with this window as its MainView. False means the program cannot go
    // on, and main then exits with status 1.
    return m_core.start(*this);
}

// Where the platform allows self-placement, puts the window 20 pixels from the right edge of the
// primary screen and 10 from its top. For example, a 1920-wide screen gives x = 1920 - 433 - 20 =
// 1467. On Wayland, or without a screen, the compositor's placement is kept.
void MainWindow::placeWindow()
{
    if (!platformPlacesWindows())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(screen->geometry().width() - width() - 20, 10);
}

void MainWindow::closeMainWindow()
{
    // An action may ask for this while it runs: close once its handler has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Each "on" pushes an override cursor and counts it, and an "off" with nothing counted is ignored,
// so the depth never goes below zero. For example, on, on, off, off, off restores only twice.
void MainWindow::setWaitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitCursorDepth;
    } else if (m_waitCursorDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_waitCursorDepth;
    }
}

// Only this window's own cursor changes, not an application-wide override. These calls do not
// nest: one "off" ends any number of "on" calls.
void MainWindow::setBusyCursor(bool on)
{
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void MainWindow::showEvent(QShowEvent* event)
{
    // Each time the program shows the window (not when the desktop restores it) it asks for updates.
    if (!event->spontaneous())
        m_core.CheckForUpdates();
    QWidget::showEvent(event);
}

// At most one log window exists at a time. Its close box toggles the core only while the log book
// is still open, so the core's state is not flipped back when the book is already closed.
void MainWindow::openLogWindow()
{
    if (m_logWindow)
        return;
    m_logWindow = new LogWindow(m_core.GetLangText(76), this);
    connect(m_logWindow, &LogWindow::closedByUser, this, [this] {
        if (m_core.logBook().isOpen())
            m_core.ToggleLogWindow();
    });
    m_logWindow->show();
    syncCheckMarks();
}

// deleteLater, not delete, keeps the window alive until control returns to the event loop, in case
// this runs inside one of its own signal handlers.
void MainWindow::closeLogWindow()
{
    if (m_logWindow) {
        m_logWindow->hide();
        m_logWindow->deleteLater();
        m_logWindow = nullptr;
    }
    syncCheckMarks();
}

// Reads text, action and visibility from the core each time. A pointing-hand cursor marks text
// that has an action, and an action made only of blanks counts as none.
void MainWindow::showInfoPanel()
{
    m_infoLabel->setText(m_core.infoText());
    m_infoLabel->setCursor(m_core.infoAction().trimmed().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_infoPanel->setVisible(m_core.infoPanelVisible());
}

// The icon resource is named from marks.batteryIcon; for example, an icon value of 3 loads
// battery_3.png. The pixmap and tooltip change only while the battery mark is shown, and repaint
// draws them at once instead of at the next update.
void MainWindow::showPollMarks(const PollMarks& marks)
{
    if (marks.battery) {
        m_battery->setPixmap(QPixmap(QStringLiteral(":/shutterhand/battery_%1.png").arg(marks.batteryIcon)));
        m_battery->setToolTip(marks.batteryHint);
        m_battery->repaint();
    }
    m_battery->setVisible(marks.battery);
    m_isoLabel->setText(marks.isoText);
    m_isoLabel->setVisible(marks.iso);
}

// Draws the skin at the window origin. With WA_TranslucentBackground, transparent skin pixels stay
// see-through. Without a skin, the black palette background fills the window.
void MainWindow::paintEvent(QPaintEvent*)
{
    if (m_skin.picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_skin.picture);
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    // m_drag decides whether this press starts a drag. Where self-placement is not allowed, the
    // compositor is asked to do the move instead. If it refuses, the manual drag in mouseMoveEvent
    // stays in charge.
    if (!m_drag.press(event->position().toPoint()))
        return;
    if (!platformPlacesWindows() && windowHandle() && windowHandle()->startSystemMove()) {
        // The compositor moves the window and keeps the pointer until the button is let go; the next
        // pointer event that reaches us tells that the move has ended.
        m_drag.markMoved();
        m_systemMovePending = true;
    }
}

// The first move event after a compositor move only ends that move. Otherwise the window shifts by
// the delta m_drag reports; for example, a delta of (5, 0) moves it 5 pixels right.
void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_systemMovePending) {
        finishSystemMove();
        return;
    }
    if (!m_drag.dragging())
        return;
    const QPoint delta = m_drag.move(event->position().toPoint());
    if (!delta.isNull())
        move(pos() + delta);
}

// A release ends either kind of drag. ApplicationMove fires only when m_drag.release reports that
// the window moved.
void MainWindow::mouseReleaseEvent(QMouseEvent*)
{
    if (m_systemMovePending) {
        finishSystemMove();
        return;
    }
    if (m_drag.release())
        m_core.FireEvent(QStringLiteral("ApplicationMove"));
}

// Clears the pending flag first, so later pointer events take the manual path. ApplicationMove
// fires when m_drag reports a move, as after the markMoved in mousePressEvent.
void MainWindow::finishSystemMove()
{
    m_systemMovePending = false;
    if (m_drag.release())
        m_core.FireEvent(QStringLiteral("ApplicationMove"));
}

// The pointer entering the window, or the window being activated, also ends a pending compositor
// move. The button release of that press need not arrive as a release event here.
bool MainWindow::event(QEvent* event)
{
    if (m_systemMovePending && (event->type() == QEvent::Enter || event->type() == QEvent::WindowActivate))
        finishSystemMove();
    return QWidget::event(event);
}

// Each handled event returns true, so the label does not process it further. On the info panel, a
// release rather than a press counts as the click.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logo && event->type() == QEvent::MouseButtonDblClick) {
        openAboutDialog();
        return true;
    }
    if (watched == m_infoClose && event->type() == QEvent::MouseButtonRelease) {
        m_core.CloseInfoPanel();
        return true;
    }
    if (watched == m_infoLabel && event->type() == QEvent::MouseButtonRelease) {
        m_core.clickInfoText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The core shuts down first, while this window still exists as its MainView.
    m_core.shutdown();
    if (m_logWindow) {
        // The log window goes with the program; that is not the user closing it.
        m_logWindow->disconnect(this);
        m_logWindow->close();
    }
    event->accept();
    // The quit is queued so this close finishes before the event loop ends. Since main turns off
    // quitting on the last window closed, this call is what ends the program.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace shutterhand
