// The main window's share of the camera: the camera list and the two buttons, the status line, the
// picture with its context menu, the EXIF overlay with its colour menu, and the properties dialog.

#include "app/widgets/main_window.h"
#include "camera/widgets/camera_properties_dialog.h"
#include "camera/widgets/picture_loader.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace shutterhand {

void MainWindow::connectCameraControls()
{
    connect(m_cameraList, &QComboBox::activated, this, [this](int index) {
        if (CameraService* camera = m_core.cameraService())
            camera->chooseCamera(index);
    });
    connect(m_release, &QPushButton::clicked, this, [this] {
        if (CameraService* camera = m_core.cameraService())
            camera->releaseShutter();
    });
    connect(m_cameraInfo, &QPushButton::clicked, this, [this] { m_core.ShowCameraInfo(); });
    connect(m_actClearStore, &QAction::triggered, this, [this] {
        if (CameraService* camera = m_core.cameraService())
            camera->AskClearImageStore();
    });

    // The picture's context menu.
    m_pictureMenu = new QMenu(this);
    m_pictureMenu->setObjectName(QStringLiteral("PopupMenuPicture"));
    m_actSaveAs = addAction(m_pictureMenu, QStringLiteral("ActionSaveAs"), QStringLiteral("Bild speichern unter..."));
    m_actSaveAs->setEnabled(false);
    m_actShowExif
        = addAction(m_pictureMenu, QStringLiteral("ActionShowExif"), QStringLiteral("Exif- Daten einblenden"), true);
    connect(m_actSaveAs, &QAction::triggered, this, [this] {
        if (CameraService* camera = m_core.cameraService())
            camera->SaveShownPictureAs();
    });
    connect(m_actShowExif, &QAction::triggered, this, [this] {
        if (CameraService* camera = m_core.cameraService())
            camera->ToggleExifOverlay();
    });
    connectLiveViewControls();
    m_picture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_picture, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const CameraService* camera = m_core.cameraService();
        m_actShowExif->setChecked(camera && camera->exifOverlayChecked());
        m_actLiveView->setChecked(camera && camera->liveViewChecked());
        m_pictureMenu->popup(m_picture->mapToGlobal(at));
    });

    // The overlay's colour menu is the overlay's own context menu, so that a user who cannot read the
    // red text on a picture finds the remedy where the text is.
    m_actBright->setCheckable(true);
    m_actDark->setCheckable(true);
    connect(m_actBright, &QAction::triggered, this, [this] { setOverlayColour(m_actBright); });
    connect(m_actDark, &QAction::triggered, this, [this] { setOverlayColour(m_actDark); });
    m_exifLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_exifLabel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_overlayMenu->popup(m_exifLabel->mapToGlobal(at)); });
}

void MainWindow::connectLiveViewControls()
{
    // Live view: a check entry of the picture's menu and a small toggle button beside "Auslösen", both
    // disabled until a camera that offers it is connected.
    m_actLiveView = addAction(m_pictureMenu, QStringLiteral("ActionLiveView"), QStringLiteral("Live-Ansicht"), true);
    m_actLiveView->setEnabled(false);
    m_liveViewButton = new QPushButton(QStringLiteral("Live"), this);
    m_liveViewButton->setObjectName(QStringLiteral("ButtonLiveView"));
    m_liveViewButton->setGeometry(95, 96, 45, 25);
    m_liveViewButton->setCheckable(true);
    m_liveViewButton->setEnabled(false);
    m_liveViewButton->setToolTip(QStringLiteral("Live-Ansicht"));
    const auto toggle = [this] {
        if (CameraService* camera = m_core.cameraService())
            camera->toggleLiveView();
    };
    connect(m_actLiveView, &QAction::triggered, this, toggle);
    connect(m_liveViewButton, &QPushButton::clicked, this, toggle);
}

void MainWindow::setLiveViewControls(bool available, bool running)
{
    m_actLiveView->setEnabled(available);
    m_actLiveView->setChecked(running);
    m_liveViewButton->setEnabled(available);
    m_liveViewButton->setChecked(running);
}

QSize MainWindow::liveFrameArea() const { return m_picture->size(); }

void MainWindow::showLiveFrame(const imaging::RgbImage& frame, QSize size)
{
    const QImage decoded(frame.pixels.data(), frame.width, frame.height, static_cast<qsizetype>(frame.stride()),
                         QImage::Format_RGB888);
    // The label centres the frame, which letterboxes it; the decoder came close to the size already,
    // so the last step is a small one.
    const QImage shown = decoded.size() == size ? decoded.copy()
                                                : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_picture->setPixmap(QPixmap::fromImage(shown));
}

void MainWindow::setOverlayColour(QAction* chosen)
{
    const bool bright = chosen == m_actBright;
    m_actBright->setChecked(bright);
    m_actDark->setChecked(!bright);
    // A bright picture gets black text, a dark one white.
    m_exifLabel->setStyleSheet(bright ? QStringLiteral("color: black; background: transparent;")
                                      : QStringLiteral("color: white; background: transparent;"));
}

void MainWindow::showCameraList(const QStringList& entries, int current, bool enabled)
{
    const QSignalBlocker blocker(m_cameraList);
    m_cameraList->clear();
    m_cameraList->addItems(entries);
    m_cameraList->setCurrentIndex(current);
    m_cameraList->setEnabled(enabled);
}

void MainWindow::setCameraControls(bool release, bool info, bool series)
{
    m_release->setEnabled(release);
    m_cameraInfo->setEnabled(info);
    m_seriesAllowed = series;
    m_actSeries->setEnabled(series && m_openSeries);
}

void MainWindow::showStatus(const QString& text) { m_status->setText(text); }

void MainWindow::showPicture(const QString& file)
{
    QImage picture;
    if (!file.isEmpty())
        picture = LoadPictureForFrame(file, m_picture->size());
    if (picture.isNull())
        picture = LoadPictureForFrame(QStringLiteral(":/shutterhand/placeholder.jpg"), m_picture->size());
    m_picture->setPixmap(QPixmap::fromImage(picture));
}

void MainWindow::showExifOverlay(const QString& text, bool visible)
{
    QString lines = text;
    m_exifLabel->setText(lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_exifLabel->setVisible(visible);
}

void MainWindow::setSaveAsEnabled(bool enabled) { m_actSaveAs->setEnabled(enabled); }

bool MainWindow::copyPictureToClipboard(const QString& file)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage picture(file);
    if (!clipboard || picture.isNull())
        return false;
    clipboard->setImage(picture);
    return true;
}

void MainWindow::openCameraInfo(const CameraInfo& info)
{
    CameraPropertiesDialog dialog([this](int id) { return m_core.GetLangText(id); }, info, this);
    if (const CameraService* camera = m_core.cameraService())
        dialog.attachCamera(camera->connectedCamera(), m_prompter);
    dialog.exec();
}

}  // namespace shutterhand
