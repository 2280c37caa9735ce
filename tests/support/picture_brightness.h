#pragma once

#include "imaging/jpeg_decoder.h"

#include <QByteArray>

#include <cstdint>
#include <span>

namespace shutterhand::test {

// The mean luminance (0 to 255, with the weights of a JPEG's Y channel) of a JPEG picture, decoded at
// a reduced size, which averages the same as the whole picture; -1 when it cannot be decoded.
inline double MeanLuminanceOf(const QByteArray& jpeg)
{
    imaging::DecodeOptions options;
    options.minWidth = 160;
    options.minHeight = 100;
    const auto decoded = imaging::DecodeJpeg(
        std::span(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size())),
        options);
    if (!decoded)
        return -1;
    const imaging::RgbImage& image = decoded.value();
    double sum = 0;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = image.row(y);
        for (int x = 0; x < image.width; ++x)
            sum += 0.299 * line[x * 3] + 0.587 * line[x * 3 + 1] + 0.114 * line[x * 3 + 2];
    }
    return image.width * image.height > 0 ? sum / (double(image.width) * image.height) : -1;
}

}  // namespace shutterhand::test
