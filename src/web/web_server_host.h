#pragma once

#include "common/log_kind.h"
#include "common/prompter.h"
#include "config/system_config.h"

#include <QString>

namespace shutterhand {

// What the web server asks of the program around it: the settings and named directories, the log
// window, the program events, the wait cursor and the prompt interface. The application core implements
// it; the command-line tool's headless core does too, and tests give the server a fake of their own.
class WebServerHost {
public:
    virtual ~WebServerHost() = default;

    // The configuration root: the program version (for the access log) and the system variables.
    virtual const TSystemConfig& webConfig() const = 0;
    // A named directory, ending in "/".
    virtual QString directory(const QString& name) const = 0;
    virtual void WriteLog(LogKind kind, const QString& message) = 0;
    // Raises the program event bound by the system variable `eventVariable`; its action runs at once.
    virtual void FireEvent(const QString& eventVariable) = 0;
    // The hourglass cursor on or off; calls nest.
    virtual void setWaitCursor(bool on) = 0;
    virtual Prompter& prompter() = 0;
};

}  // namespace shutterhand
