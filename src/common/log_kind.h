#pragma once

namespace shutterhand {

// The kind of a log window line, which decides its colour. An error opens the log window when it is
// closed, so that a failure in the background is seen.
enum class LogKind {
    Note = 0,    // grey: what the program is doing
    Notice = 1,  // navy: something the user should know, often the detail of an error
    Error = 2,   // red: something failed
};

}  // namespace shutterhand
