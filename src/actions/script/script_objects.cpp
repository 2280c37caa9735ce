#include "actions/script/script_objects.h"

#include "actions/event_names.h"
#include "actions/script/script_host.h"
#include "web/thumbnail.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace shutterhand {

namespace {

// A bare name means a file in the image store, as for Image.SaveToFile; a name with a folder part is
// taken as it stands.
QString storePath(const ScriptHost& host, const QString& fileName)
{
    return fileName.contains(u'/') ? fileName : host.directory(QStringLiteral("Images")) + fileName;
}

// Removes one file (or a link, dangling or not); a name with nothing behind it is no error.
FileResult removeIfPresent(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return FileResult::success();
    if (info.isDir() && !info.isSymLink())
        return FileResult::failure(QStringLiteral("%1 ist ein Ordner und wird nicht gelöscht.").arg(path));
    QFile file(path);
    if (!file.remove())
        return FileResult::failure(
            QStringLiteral("Die Datei %1 kann nicht gelöscht werden: %2").arg(path, file.errorString()));
    return FileResult::success();
}

}  // namespace

TMyApplication::TMyApplication(ScriptHost& host, std::shared_ptr<TSystemConfig> config)
    : m_host(host)
    , m_config(std::move(config))
{ }

void TMyApplication::close() { m_host.SetCloseAfterAction(true); }

void TMyApplication::SelectDevice(const QString& deviceName) { m_host.SelectDeviceByName(deviceName); }

void TMyApplication::StartApp(const QString& appName, const QString& parameter)
{
    m_host.ShellOpen(appName, parameter);
}

void TMyApplication::ShowCameraInfo() { m_host.ShowCameraInfo(); }

void TMyApplication::ShowInfo() { m_host.ShowInfo(); }

void TMyApplication::TakePicture() { m_host.TriggerPicture(); }

FileResult TMyCamera::DeleteItems() { return m_host.DeleteCameraItems(); }

namespace {

// The text, or the failure raised into the engine, which ends the run with its message.
QString textOrRaise(const ScriptText& text)
{
    if (!text.ok())
        throw std::runtime_error(text.error().message.toStdString());
    return text.value();
}

}  // namespace

QString TMyCamera::GetProperty(const QString& name) { return textOrRaise(m_host.CameraSettingValue(name)); }

QString TMyCamera::PropertyChoices(const QString& name) { return textOrRaise(m_host.CameraSettingChoices(name)); }

void TMyCamera::SetProperty(const QString& name, const QString& value)
{
    textOrRaise(m_host.SetCameraSetting(name, value));
}

FileResult TMyFile::Delete(const QString& fileName)
{
    if (fileName.isEmpty())
        return FileResult::success();  // names no file, so there is nothing to delete
    const QString target = storePath(m_host, fileName);
    if (const FileResult removed = removeIfPresent(target); !removed.ok())
        return removed;
    // The gallery shows a thumbnail only beside its picture; one left behind would be an orphan.
    const QString thumbnail = ThumbnailPath(target);
    if (thumbnail == target)
        return FileResult::success();  // not a picture name: there is no thumbnail
    return removeIfPresent(thumbnail);
}

FileResult TMyImage::SaveToFile(ImageSaveType saveType, const QString& fileName)
{
    m_host.FireEvent(events::SaveImage);
    switch (saveType) {
    case ImageSaveType::STAuto: {
        // The name is taken after SaveImage's action, which may have saved pictures of its own.
        const QString name = QString::number(m_host.pictureCounter()) + QStringLiteral("_Image.jpg");
        const FileResult saved = m_host.SaveCurrentImage(name);
        if (saved.ok())
            m_host.IncPictureCounter();
        return saved;
    }
    case ImageSaveType::STFilename:
        return m_host.SaveCurrentImage(fileName);
    case ImageSaveType::STDialog:
        return m_host.SaveCurrentImage(QString());
    }
    return FileResult::failure(QStringLiteral("Unbekannte Art des Speicherns: %1").arg(static_cast<int>(saveType)));
}

void TMyImage::ToClipboard() { m_host.CopyImageToClipboard(); }

void TMyImage::Clear() { m_host.ClearImage(); }

int TMyImage::Count() const { return m_host.pictureCounter(); }

int TMyImage::Width() const
{
    const QSize size = m_host.shownImageSize();
    return size.isValid() ? size.width() : 0;
}

int TMyImage::Height() const
{
    const QSize size = m_host.shownImageSize();
    return size.isValid() ? size.height() : 0;
}

int TMyImage::Brightness() const { return m_host.shownImageBrightness(); }

}  // namespace shutterhand
