// The camera session's picture intake and image store: new pictures from the camera, the EXIF
// overlay, storing the shown picture and clearing the store.

#include "actions/event_names.h"
#include "camera/camera_session.h"
#include "camera/camera_view.h"
#include "camera/device/device_ids.h"
#include "camera/image_store.h"
#include "imaging/file_bytes.h"
#include "imaging/jpeg_decoder.h"
#include "web/thumbnail.h"

#include <QDir>
#include <QFileInfo>

namespace shutterhand {

namespace {

// Both save dialogs use this title and filter.
const QString kSaveTitle = QStringLiteral("Bild speichern unter...");
const QString kSaveFilter = QStringLiteral("Jpeg- Dateien (*.jpg)");

}  // namespace

void CameraSession::takeInPicture(const DeviceItemPtr& item)
{
    // The device stays alive while the actions of the picture events run, whatever they do.
    const std::shared_ptr<Device> device = m_device;
    // Set when any listed format is JPEG. A failure in takeInJpeg returns at once, skipping the
    // RAW grace and the deletion of camera items.
    bool jpeg = false;
    for (const QString& format : item->Formats()) {
        if (format != wia::FormatJpeg)
            continue;
        jpeg = true;
        if (!takeInJpeg(item))
            return;  // the handling of the event ends with the failure
    }
    // The grace starts only for a release this session started on this same device. It is not
    // restarted while it runs, so a burst of RAW items does not push its end further out.
    if (!jpeg && m_releasing && m_releaseDevice == device.get() && !m_noJpegGrace.isActive()) {
        // A RAW file: its JPEG twin, if the camera makes one, follows within moments.
        m_noJpegGrace.start();
    }
    // m_device is read again rather than the local copy, because the actions fired in takeInJpeg
    // run at once and can leave the session with another device or none.
    if (m_device && m_device->ItemCount() > 0 && m_host.deleteImagesChecked())
        DeleteCameraItems();
}

bool CameraSession::takeInJpeg(const DeviceItemPtr& item)
{
    // The picture is here: the time limit of the release stops.
    m_releaseLimit.stop();
    m_noJpegGrace.stop();
    DeviceResult<ImageFile> transfer = item->Transfer(wia::FormatJpeg);
    if (!transfer.ok()) {
        intakeFailed(transfer.error().message);
        return false;
    }
    // Every new picture overwrites WorkDir/tmp/tmp.jpg, the same path UpdateExifLabel reads, so
    // the EXIF update must follow SaveFile.
    const QString tmpDir = m_host.directory(QStringLiteral("WorkDir")) + QStringLiteral("tmp");
    if (!QDir().mkpath(tmpDir)) {
        intakeFailed(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(tmpDir));
        return false;
    }
    const QString tmpFile = tmpDir + QStringLiteral("/tmp.jpg");
    if (const FileResult saved = transfer.value().SaveFile(tmpFile); !saved.ok()) {
        intakeFailed(saved.error);
        return false;
    }
    UpdateExifLabel();
    // The shown file is set before shownPictureChanged, so the host already sees the new picture
    // when told.
    m_shownFile = tmpFile;
    m_host.shownPictureChanged();
    if (CameraView* view = m_host.cameraView())
        view->showPicture(tmpFile);
    m_liveView.pictureShown();
    m_host.pushNewPicture(tmpFile);

    // A picture the program did not ask for raises TakePicture. A requested one raises
    // TakeSeriesPicture in series mode, once copied to the series file, and TakeRemotePicture
    // otherwise.
    QString event;
    if (!m_pictureRequested) {
        event = events::TakePicture;
    } else if (m_host.seriesMode()) {
        const QString seriesFile = m_host.seriesFileName();
        // A failed copy returns before AddSeriesPicture and before any event, while the picture
        // has already been shown and pushed.
        if (const FileResult written = CopyPictureFile(tmpFile, seriesFile); !written.ok()) {
            intakeFailed(written.error);
            return false;
        }
        m_host.AddSeriesPicture(seriesFile);
        event = events::TakeSeriesPicture;
    } else {
        event = events::TakeRemotePicture;
    }
    // The release is over before the picture's action runs, so that the action can release the shutter
    // again and its own release keeps its marks.
    m_pictureRequested = false;
    m_picturePending = false;
    m_saveAsEnabled = true;
    if (CameraView* view = m_host.cameraView())
        view->setSaveAsEnabled(true);
    if (m_releasing)
        endRelease();
    m_host.FireEvent(event);
    return true;
}

// The error is logged every time, but only a waiting release or pending picture is ended, so a
// failed picture nobody asked for leaves the release state alone.
void CameraSession::intakeFailed(const QString& message)
{
    m_host.WriteLog(LogKind::Error, QStringLiteral("Das Bild der Kamera konnte nicht übernommen werden: ") + message);
    // A wait for this picture (a release, the end of a series) must be able to end.
    if (m_releasing || m_picturePending) {
        m_picturePending = false;
        releaseCursor();
        endRelease();
    }
}

// The text is kept in m_exifText so that ToggleExifOverlay can show or hide it without reading the
// file again.
void CameraSession::UpdateExifLabel()
{
    m_exifText = ExifOverlayText(m_host.directory(QStringLiteral("WorkDir")) + QStringLiteral("tmp/tmp.jpg"));
    if (CameraView* view = m_host.cameraView())
        view->showExifOverlay(m_exifText, m_exifChecked);
}

void CameraSession::ToggleExifOverlay()
{
    m_exifChecked = !m_exifChecked;
    if (CameraView* view = m_host.cameraView())
        view->showExifOverlay(m_exifText, m_exifChecked);
}

FileResult CameraSession::SaveCurrentImage(const QString& fileName)
{
    // Cleared first, it stays empty after a refusal, a cancel or a failed copy, and names the
    // stored file only after success.
    m_lastSavedFileName.clear();
    if (m_shownFile.isEmpty())
        return FileResult::failure(QStringLiteral("Es wird kein Bild angezeigt, das gespeichert werden könnte."));
    const QString images = m_host.directory(QStringLiteral("Images"));
    QString name = fileName;
    // A blank name asks the user, starting in the Images directory; cancelling counts as success
    // with nothing stored.
    if (name.trimmed().isEmpty()) {
        name = m_host.prompter().askSaveFileName(kSaveTitle, images, kSaveFilter);
        if (name.trimmed().isEmpty())
            return FileResult::success();  // cancelled: nothing is stored
    }
    const QString target = ImageStoreTarget(name, images);
    if (const FileResult written = CopyPictureFile(m_shownFile, target); !written.ok())
        return written;
    m_lastSavedFileName = target;
    const ThumbnailResult thumbnail
        = MakeThumbnail(target, true, [this](const QString&) { m_host.FireEvent(events::CreateThumbnail); });
    // A failed thumbnail is only logged; the picture is stored and the save still succeeds.
    if (thumbnail.outcome == ThumbnailOutcome::Failed)
        m_host.WriteLog(LogKind::Notice, QStringLiteral("Vorschaubild zu %1: %2").arg(target, thumbnail.error));
    return FileResult::success();
}

void CameraSession::SaveShownPictureAs()
{
    // Unlike SaveCurrentImage, this always asks, copies to the chosen path as given, shows an
    // error instead of returning it, and leaves m_lastSavedFileName untouched.
    if (m_shownFile.isEmpty())
        return;
    const QString target
        = m_host.prompter().askSaveFileName(kSaveTitle, m_host.directory(QStringLiteral("Images")), kSaveFilter);
    if (target.isEmpty())
        return;
    if (const FileResult written = CopyPictureFile(m_shownFile, target); !written.ok())
        m_host.prompter().showMessage(Prompter::Icon::Error, written.error);
}

void CameraSession::AskClearImageStore()
{
    if (m_host.prompter().askYesNo(
            Prompter::Icon::Question,
            QStringLiteral("Sind Sie sicher, dass Sie jetzt den Bildspeicher von Shutterhand löschen möchten?")))
        ClearImageStore();
}

void CameraSession::ClearImageStore()
{
    // The cursor calls come in pairs because calls nest on the host.
    m_host.setWaitCursor(true);
    m_host.WriteLog(LogKind::Note, QStringLiteral("Bilder aus dem Bildbuffer werden gelöscht..."));
    showStatus(QStringLiteral("Bilder werden gelöscht"));
    DeleteStoredPictures(m_host.directory(QStringLiteral("Images")));
    // Numbering of stored pictures starts over at 1.
    m_pictureCounter = 1;
    showStatus({});
    m_host.setWaitCursor(false);
}

void CameraSession::ClearImage()
{
    const QString placeholder = m_host.directory(QStringLiteral("Data")) + QStringLiteral("img/shutter_hand.jpg");
    // Without the placeholder file, m_shownFile becomes empty, so the view shows its built-in
    // placeholder and SaveCurrentImage refuses.
    m_shownFile = QFileInfo(placeholder).isFile() ? placeholder : QString();
    m_host.shownPictureChanged();
    if (CameraView* view = m_host.cameraView())
        view->showPicture(m_shownFile);
}

QSize CameraSession::shownPictureSize() const
{
    if (m_shownFile.isEmpty())
        return {};
    // Only the JPEG header is parsed for width and height. No picture, an unreadable file or a
    // header that does not parse each give an empty QSize.
    const auto bytes = imaging::ReadFileBytes(QFile::encodeName(m_shownFile).toStdString());
    if (!bytes)
        return {};
    const auto header = imaging::ReadJpegHeader(bytes.value());
    return header ? QSize(header.value().width, header.value().height) : QSize();
}

}  // namespace shutterhand
