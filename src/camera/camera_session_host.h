#pragma once

#include "common/log_kind.h"
#include "common/prompter.h"
#include "config/system_config.h"

#include <QString>

#include <cstdint>

namespace shutterhand {

class CameraView;

// What the camera session asks of the program around it: settings, the log, questions, program events,
// the view, the menu entries the picture intake follows, and the series that waits for pictures. The
// application core implements it; tests give a session a core or a fake of their own.
class CameraSessionHost {
public:
    virtual ~CameraSessionHost() = default;

    // --- settings
    virtual const TSystemConfig& sessionConfig() const = 0;
    // A named directory, ending in "/".
    virtual QString directory(const QString& name) const = 0;
    // A caption of the current language table by its number.
    virtual QString GetLangText(int32_t id) const = 0;

    // --- telling and asking the user
    virtual void WriteLog(LogKind kind, const QString& message) = 0;
    virtual Prompter& prompter() = 0;
    // The hourglass cursor on or off; calls nest.
    virtual void setWaitCursor(bool on) = 0;
    // What shows the camera's controls and the picture; null without a window.
    virtual CameraView* cameraView() = 0;
    // Another picture is shown now (a new one, or the placeholder in place of the picture).
    virtual void shownPictureChanged() { }

    // --- program events
    // Raises the program event bound by the system variable `eventVariable`; its action runs at once.
    virtual void FireEvent(const QString& eventVariable) = 0;

    // --- what the picture intake follows
    // The menu entry "Bild löschen": the pictures on the camera are deleted after each new one.
    virtual bool deleteImagesChecked() const = 0;
    // Hands a new picture to the FTP push when "FTP- Push" is checked; does nothing otherwise.
    virtual void pushNewPicture(const QString& file) = 0;

    // --- the series, which waits for the pictures it asked for
    virtual bool seriesMode() const = 0;
    // Where the next picture of the series goes (a full path).
    virtual QString seriesFileName() const = 0;
    // Notes a picture of the series that has been written.
    virtual void AddSeriesPicture(const QString& fileName) = 0;
};

}  // namespace shutterhand
