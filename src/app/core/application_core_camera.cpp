// The application core's share of the script objects that reach the camera and its picture: the
// connected camera's settings and the shown picture's brightness.

#include "app/core/application_core.h"
#include "camera/camera_setting_access.h"
#include "imaging/luminance.h"

#include <QFile>

namespace shutterhand {

namespace {

ScriptText forScript(const DeviceResult<QString>& result)
{
    if (!result.ok())
        return ScriptFailure{result.error().message};
    return result.value();
}

}  // namespace

int ApplicationCore::shownImageBrightness()
{
    const QString file = m_camera ? m_camera->shownPictureFile() : QString();
    if (file.isEmpty())
        return 0;
    if (m_brightness && m_brightnessFile == file)
        return *m_brightness;
    const imaging::Result<double> mean = imaging::MeanLuminanceOfFile(QFile::encodeName(file).toStdString());
    if (mean.ok()) {
        m_brightness = qRound(mean.value());
    } else {
        // An action that steers by the brightness must not take a broken picture for a dark one.
        WriteLog(LogKind::Notice,
                 QStringLiteral("Die Helligkeit des Bildes kann nicht bestimmt werden: ")
                     + QString::fromStdString(mean.error().message));
        m_brightness = -1;
    }
    m_brightnessFile = file;
    return *m_brightness;
}

ScriptText ApplicationCore::CameraSettingValue(const QString& name)
{
    return forScript(ReadCameraSetting(m_camera ? m_camera->connectedCamera() : nullptr, name));
}

ScriptText ApplicationCore::CameraSettingChoices(const QString& name)
{
    return forScript(shutterhand::CameraSettingChoices(m_camera ? m_camera->connectedCamera() : nullptr, name));
}

ScriptText ApplicationCore::SetCameraSetting(const QString& name, const QString& value)
{
    Device* camera = m_camera ? m_camera->connectedCamera() : nullptr;
    const DeviceResult<QString> before = ReadCameraSetting(camera, name);
    const DeviceResult<QString> after = WriteCameraSetting(camera, name, value);
    // What an action changed on the camera shows in the log, so that the user can follow a ramp.
    if (after.ok() && before.ok() && after.value() != before.value()) {
        WriteLog(LogKind::Note,
                 QStringLiteral("Eine Aktion hat die Kamera-Einstellung „%1“ von „%2“ auf „%3“ gestellt.")
                     .arg(name, before.value(), after.value()));
    }
    return forScript(after);
}

}  // namespace shutterhand
