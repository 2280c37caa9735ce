#pragma once

#include "common/result.h"

#include <string>

namespace shutterhand::imaging {

// What went wrong in a picture operation, in words for a log line.
struct ImagingError {
    std::string message;
};

template <typename T> using Result = shutterhand::Result<T, ImagingError>;

inline ImagingError failure(std::string message) { return ImagingError{std::move(message)}; }

}  // namespace shutterhand::imaging
