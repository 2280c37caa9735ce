// Image.Brightness of one 24-megapixel picture: ours (an eighth decoded straight to grey) against the
// smallest libjpeg-turbo program that does the same without checks, and against decoding the whole
// picture to RGB and weighing it, which is what the brightness would cost without DCT scaling.
//
//   bench_brightness PICTURE.jpg

#include "bench_clock.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/luminance.h"

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

// Decodes at an eighth of each side straight to grey and averages every sample of every scanline.
// A 6000 x 4000 picture comes out as 750 x 500, so 375,000 samples, whose sum fits easily in 64
// bits.
double minimalLibjpegMean(const char* path)
{
    FILE* input = std::fopen(path, "rb");
    jpeg_decompress_struct in = {};
    jpeg_error_mgr errors = {};
    in.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_stdio_src(&in, input);
    jpeg_read_header(&in, TRUE);
    // The 1/8 scale lets libjpeg-turbo reduce in the DCT instead of after it. JCS_GRAYSCALE keeps
    // one byte per pixel, so one row is output_width bytes.
    in.scale_num = 1;
    in.scale_denom = 8;
    in.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&in);
    std::vector<unsigned char> row(in.output_width);
    unsigned long long sum = 0;
    while (in.output_scanline < in.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&in, rows, 1);
        for (unsigned char v : row)
            sum += v;
    }
    // The mean lies in 0 to 255, the range of a grey sample.
    const double mean = double(sum) / (double(in.output_width) * in.output_height);
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    std::fclose(input);
    return mean;
}

double fullSizeMean(const char* path)
{
    const auto decoded = shutterhand::imaging::DecodeJpegFile(path, {});
    if (!decoded)
        return -1;
    const std::vector<std::uint8_t>& p = decoded.value().image.pixels;
    double sum = 0;
    for (std::size_t i = 0; i + 2 < p.size(); i += 3)
        sum += 0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2];
    return sum / double(p.size() / 3);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_brightness PICTURE.jpg\n");
        return 2;
    }
    const char* picture = argv[1];
    const int runs = 15;
    double ours = 0, minimal = 0, full = 0;
    bench::MachineLoad load;
    // One median comes back per lambda, in the order given, which is how ms[0], ms[1] and ms[2]
    // are read below.
    const std::vector<double> ms = bench::interleavedMediansMs(
        runs,
        {[&] { ours = shutterhand::imaging::MeanLuminanceOfFile(picture).value(); },
         [&] { minimal = minimalLibjpegMean(picture); }, [&] { full = fullSizeMean(picture); }});
    std::printf("Brightness of %s (median of %d runs, taken in turns)\n", picture, runs);
    std::printf("  ours (MeanLuminanceOfFile)       %8.1f ms  mean %.2f\n", ms[0], ours);
    // The ratio is ours over minimal: 12 ms against 10 ms gives 1.20, just at the target.
    std::printf("  minimal libjpeg-turbo, 1/8 grey  %8.1f ms  mean %.2f  ours / this = %.2f  (target <= 1.2)\n", ms[1],
                minimal, ms[0] / ms[1]);
    std::printf("  whole picture decoded to RGB     %8.1f ms  mean %.2f  ours / this = %.2f\n", ms[2], full,
                ms[0] / ms[2]);
    load.print();
    return 0;
}
