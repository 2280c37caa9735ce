#include "imaging/luminance.h"

#include "imaging/file_bytes.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/jpeg_errors.h"

#include <vector>

namespace shutterhand::imaging {

namespace {

// What the grey decode found: the sum of the samples and their number, or that the picture is in
// printing inks, which libjpeg cannot turn into grey.
struct GreySum {
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    bool inks = false;
};

// Only plain data and objects reached through references live between the setjmp and a jump back.
bool sumGrey(JpegDecompressor& d, std::span<const std::uint8_t> data, std::size_t maxMemory, std::vector<JSAMPLE>& row,
             GreySum& out)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK) {
        out.inks = true;
        return true;
    }
    d.info.mem->max_memory_to_use = static_cast<long>(maxMemory);
    // Grey straight from the decoder: for a YCbCr picture that is its Y channel, and the colour
    // channels are not even converted.
    d.info.out_color_space = JCS_GRAYSCALE;
    d.info.scale_num = 1;
    d.info.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.info);
    if (std::size_t{d.info.output_width} > maxMemory) {
        std::snprintf(d.errors.message, sizeof d.errors.message, "picture of %u x %u pixels is too large",
                      d.info.image_width, d.info.image_height);
        return false;
    }
    jpeg_start_decompress(&d.info);
    row.resize(d.info.output_width);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1)
            continue;
        for (const JSAMPLE sample : row)
            out.sum += sample;
        out.count += row.size();
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// A picture in printing inks is decoded to RGB (at the same eighth) and weighed as JPEG weighs Y.
Result<double> meanOfColours(std::span<const std::uint8_t> data, std::size_t maxMemory)
{
    DecodeOptions options;
    options.minWidth = 1;
    options.minHeight = 1;
    options.maxMemory = maxMemory;
    const Result<RgbImage> decoded = DecodeJpeg(data, options);
    if (!decoded)
        return decoded.error();
    const RgbImage& image = decoded.value();
    double sum = 0;
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3)
        sum += 0.299 * image.pixels[i] + 0.587 * image.pixels[i + 1] + 0.114 * image.pixels[i + 2];
    const std::size_t count = image.pixels.size() / 3;
    return count ? sum / static_cast<double>(count) : 0.0;
}

}  // namespace

Result<double> MeanLuminance(std::span<const std::uint8_t> data, std::size_t maxMemory)
{
    if (data.empty())
        return failure("empty JPEG data");
    GreySum grey;
    {
        JpegDecompressor d;
        std::vector<JSAMPLE> row;
        if (!sumGrey(d, data, maxMemory, row, grey))
            return failure(d.errors.message);
    }
    if (grey.inks)
        return meanOfColours(data, maxMemory);
    if (grey.count == 0)
        return failure("picture without pixels");
    return static_cast<double>(grey.sum) / static_cast<double>(grey.count);
}

Result<double> MeanLuminanceOfFile(const std::string& path)
{
    const Result<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes)
        return bytes.error();
    Result<double> mean = MeanLuminance(bytes.value());
    if (!mean)
        return failure(path + ": " + mean.error().message);
    return mean;
}

}  // namespace shutterhand::imaging
