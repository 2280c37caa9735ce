#pragma once

#include "common/atomic_file.h"
#include "common/log_kind.h"
#include "common/prompter.h"
#include "common/result.h"
#include "config/system_config.h"

#include <QSize>
#include <QString>

#include <cstdint>

namespace shutterhand {

// Why a text a script asked for cannot be had: a German message, raised into the script's engine.
struct ScriptFailure {
    QString message;
};
using ScriptText = Result<QString, ScriptFailure>;

// What the objects scripts see (Application, Camera, File, Image, ShowMessage) ask of the program. The
// application core implements it; the command-line tool and tests use the same core without windows.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // --- settings and reporting
    // The program's configuration, which scripts read and change.
    virtual TSystemConfig& scriptConfig() = 0;
    // A named directory, ending in "/".
    virtual QString directory(const QString& name) const = 0;
    virtual Prompter& prompter() = 0;
    virtual void WriteLog(LogKind kind, const QString& message) = 0;
    // Raises the program event bound by the system variable `eventVariable`; its action runs at once.
    virtual void FireEvent(const QString& eventVariable) = 0;
    // The name of the camera that connected last, for the script variable DeviceName.
    virtual QString currentDeviceName() const = 0;

    // --- Application
    // The main window closes as soon as the running action has ended.
    virtual void SetCloseAfterAction(bool close) = 0;
    virtual void SelectDeviceByName(const QString& name) = 0;
    // Starts a program with parameters, or opens a document, folder or address with its application.
    virtual void ShellOpen(const QString& file, const QString& parameters) = 0;
    virtual void ShowCameraInfo() = 0;
    virtual void ShowInfo() = 0;
    // Releases the shutter when a connected camera can take pictures; does nothing otherwise.
    virtual void TriggerPicture() = 0;

    // --- Camera
    // Deletes the pictures on the camera; fails without a connected camera.
    virtual FileResult DeleteCameraItems() = 0;
    // The connected camera's settings, named as the camera properties dialog names them. The value as
    // the camera reported it last:
    virtual ScriptText CameraSettingValue(const QString& name) = 0;
    // The values the setting takes, one per line:
    virtual ScriptText CameraSettingChoices(const QString& name) = 0;
    // Sets the setting and waits for the camera's answer while the event loop runs; gives the value as
    // the camera reports it afterwards.
    virtual ScriptText SetCameraSetting(const QString& name, const QString& value) = 0;

    // --- Image: the picture shown in the main window
    // The number the next automatically named picture gets.
    virtual uint16_t pictureCounter() const = 0;
    virtual void IncPictureCounter() = 0;
    // Stores the shown picture; a bare name goes into the image store, an empty one asks the user.
    virtual FileResult SaveCurrentImage(const QString& fileName) = 0;
    // Puts the shown picture on the clipboard; false when there is none or no clipboard.
    virtual bool CopyImageToClipboard() = 0;
    // Shows the placeholder picture in place of the picture.
    virtual void ClearImage() = 0;
    // The shown picture's size; empty without a picture.
    virtual QSize shownImageSize() const = 0;
    // The shown picture's mean luminance, 0 to 255, worked out once per picture; 0 without a picture,
    // -1 for a picture that cannot be decoded.
    virtual int shownImageBrightness() = 0;
};

}  // namespace shutterhand
