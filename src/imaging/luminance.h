#pragma once

#include "imaging/imaging_result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace shutterhand::imaging {

// The mean luminance (JPEG's Y, 0 to 255) of a JPEG picture. Only an eighth of the picture's width and
// height is decoded (DCT scaling), straight to grey, which is plenty for a mean and costs a few
// milliseconds even for a large camera picture. Corrupt or truncated data gives an error.
Result<double> MeanLuminance(std::span<const std::uint8_t> data, std::size_t maxMemory = std::size_t{1} << 30);

// The same for a JPEG file.
Result<double> MeanLuminanceOfFile(const std::string& path);

}  // namespace shutterhand::imaging
