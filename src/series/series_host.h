#pragma once

#include "common/atomic_file.h"
#include "common/log_kind.h"
#include "common/prompter.h"
#include "config/system_config.h"
#include "series/series_state.h"

#include <QString>

#include <cstdint>

namespace shutterhand {

// What a time-lapse series asks of the program around it: settings, the series state that the picture
// intake follows, the camera's release, the log, questions, program events and the desktop. The
// application core implements it, so that the series window and the command line run the same series.
class SeriesHost {
public:
    virtual ~SeriesHost() = default;

    // --- settings
    virtual TSystemConfig& seriesConfig() = 0;
    // A named directory, ending in "/".
    virtual QString directory(const QString& name) const = 0;
    // A caption of the current language table by its number.
    virtual QString GetLangText(int32_t id) const = 0;
    // Writes var.dat and raises ConfigSave; the error is returned.
    virtual FileResult SaveSystemVars() = 0;

    // --- the series state (mode, the next file name, the pictures stored so far)
    virtual SeriesState& seriesState() = 0;

    // --- the camera
    // Releases the shutter when a connected camera can take pictures; does nothing otherwise.
    virtual void TriggerPicture() = 0;
    // The picture of the last release has been asked for and has neither arrived nor failed.
    virtual bool PicturePending() const = 0;

    // --- telling and asking the user, events, the desktop
    virtual void WriteLog(LogKind kind, const QString& message) = 0;
    virtual Prompter& prompter() = 0;
    virtual void setWaitCursor(bool on) = 0;
    // Raises the program event bound by the system variable `eventVariable`; its action runs at once.
    virtual void FireEvent(const QString& eventVariable) = 0;
    // Opens a document with the desktop's program for it.
    virtual void ShellOpen(const QString& file, const QString& parameters) = 0;
};

}  // namespace shutterhand
