// JPEG decoding with DCT scaling, resampling and encoding.

#include "imaging/jpeg_decoder.h"
#include "imaging/jpeg_encoder.h"
#include "imaging/luminance.h"
#include "imaging/resample.h"
#include "jpeg_test_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace shutterhand;
using namespace shutterhand::imaging;

namespace {

// Encodes at the given quality and records a non-fatal failure with the encoder's message on
// error, returning an empty vector then so the calling test keeps running.
std::vector<std::uint8_t> encodeOrFail(const RgbImage& image, int quality = 90)
{
    auto encoded = EncodeJpeg(image, quality);
    EXPECT_TRUE(encoded.ok()) << encoded.error().message;
    return encoded.ok() ? std::move(encoded).value() : std::vector<std::uint8_t>{};
}

// Mean absolute difference per channel byte over every byte of a, so b must hold at least as many
// bytes; for bytes {10, 20} against {13, 20} it is 1.5, and an empty a gives 0/0, which is NaN.
double meanDifference(const RgbImage& a, const RgbImage& b)
{
    double total = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        total += std::abs(a.pixels[i] - b.pixels[i]);
    return total / static_cast<double>(a.pixels.size());
}

// Builds a one-row image whose pixel x carries the x-th grey in all three channels; each grey is
// cast to uint8_t, so values outside 0..255 wrap.
RgbImage rowOf(std::initializer_list<int> greys)
{
    RgbImage image(static_cast<int>(greys.size()), 1);
    int x = 0;
    for (int grey : greys) {
        for (int c = 0; c < 3; ++c)
            image.row(0)[x * 3 + c] = static_cast<std::uint8_t>(grey);
        ++x;
    }
    return image;
}

// Reads only the first channel of each pixel in row 0, which is enough for the grey rows rowOf
// builds.
std::vector<int> greysOf(const RgbImage& image)
{
    std::vector<int> greys;
    for (int x = 0; x < image.width; ++x)
        greys.push_back(image.row(0)[x * 3]);
    return greys;
}

}  // namespace

// Neither 203 nor 117 is a multiple of 8, so the right and bottom blocks of the picture are
// partial.
TEST(Jpeg, EncodeThenDecodeKeepsSizeAndContent)
{
    const RgbImage original = test::gradientPicture(203, 117);
    const auto bytes = encodeOrFail(original);
    ASSERT_GE(bytes.size(), 4u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const auto header = ReadJpegHeader(bytes);
    ASSERT_TRUE(header.ok()) << header.error().message;
    EXPECT_EQ(header.value().width, 203);
    EXPECT_EQ(header.value().height, 117);
    EXPECT_TRUE(header.value().plainYCbCr);
    const auto decoded = DecodeJpeg(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    ASSERT_EQ(decoded.value().width, 203);
    ASSERT_EQ(decoded.value().height, 117);
    // Chroma subsampling blurs the sharp blue squares a little; a swapped channel or a shifted row would
    // differ by far more.
    EXPECT_LT(meanDifference(original, decoded.value()), 10.0);
}

// The numerator N selects an N/8 decode, and the smallest N whose rounded-up size reaches both
// minima wins; for 4000 x 500 with a 1600 wide minimum, 3/8 gives 1500 and 4/8 gives 2000, so N is
// 4, and when no N below 8 reaches the minima, 8 (full size) is returned.
TEST(Jpeg, ScalingFactorIsTheSmallestThatKeepsTheTargetSize)
{
    struct Case {
        int width, height, minWidth, minHeight, numerator;
    };
    const Case cases[] = {
        {6000, 4000, 250, 167, 1},                           // 750 x 500 covers a thumbnail
        {3008, 2000, 640, 480, 2},                           // 752 x 500
        {2048, 1536, 250, 188, 1},                           // 256 x 192
        {1000, 1000, 250, 250, 2},                           // exactly 250 x 250
        {1001, 1000, 250, 250, 2},                           // 251 x 250
        {999, 999, 250, 250, 2},                             // the library rounds up: ceil(249.75) = 250
        {996, 996, 250, 250, 3},                             // 2/8 gives only 249
        {640, 480, 640, 480, 8},   {100, 100, 250, 250, 8},  // never enlarged by the decoder
        {3008, 2000, 0, 0, 8},                               // no target: full size
        {4000, 500, 250, 31, 1},                             // 500 x 63
        {4000, 500, 1600, 10, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseScaleNumerator(c.width, c.height, c.minWidth, c.minHeight), c.numerator)
            << c.width << "x" << c.height << " for " << c.minWidth << "x" << c.minHeight;
    }
}

TEST(Jpeg, ScaledDecodeGivesTheLibrarysRoundedSize)
{
    const auto bytes = encodeOrFail(test::gradientPicture(1001, 667));
    struct Case {
        int minWidth, minHeight, width, height;
    };
    // Traced for 1001 x 667: 1/8 gives ceil(125.1) x ceil(83.4) = 126 x 84; 2/8 gives 251 x 167;
    // for 300 x 100, 2/8 is 251 wide, too narrow, so 3/8 gives ceil(375.4) x ceil(250.1) = 376 x
    // 251.
    const Case cases[] = {{125, 80, 126, 84}, {250, 160, 251, 167}, {300, 100, 376, 251}, {0, 0, 1001, 667}};
    for (const Case& c : cases) {
        const auto decoded = DecodeJpeg(bytes, {c.minWidth, c.minHeight});
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value().width, c.width);
        EXPECT_EQ(decoded.value().height, c.height);
        // Whatever the rounding, the decoded size never falls below the requested minimum.
        EXPECT_GE(decoded.value().width, c.minWidth);
        EXPECT_GE(decoded.value().height, c.minHeight);
    }
}

TEST(Jpeg, GreyAndCmykPicturesDecodeToRgb)
{
    EXPECT_FALSE(ReadJpegHeader(test::greyJpeg(40, 30, 77)).value().plainYCbCr);
    const auto grey = DecodeJpeg(test::greyJpeg(40, 30, 77));
    ASSERT_TRUE(grey.ok()) << grey.error().message;
    // Bytes 30, 31 and 32 of a row are pixel 10's three channels, so a grey source must come out
    // with all three equal.
    EXPECT_NEAR(grey.value().row(10)[30], 77, 2);
    EXPECT_EQ(grey.value().row(10)[30], grey.value().row(10)[31]);
    EXPECT_EQ(grey.value().row(10)[30], grey.value().row(10)[32]);

    // Adobe's inverted CMYK: stored 255 means no ink. No cyan, full magenta and yellow, no black: red.
    const std::uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_FALSE(ReadJpegHeader(test::cmykJpeg(40, 30, red)).value().plainYCbCr);
    const auto cmyk = DecodeJpeg(test::cmykJpeg(40, 30, red));
    ASSERT_TRUE(cmyk.ok()) << cmyk.error().message;
    // Bytes 15 to 17 of row 5 are pixel 5's red, green and blue.
    EXPECT_NEAR(cmyk.value().row(5)[15], 255, 3);
    EXPECT_NEAR(cmyk.value().row(5)[16], 0, 3);
    EXPECT_NEAR(cmyk.value().row(5)[17], 0, 3);
}

TEST(Jpeg, DamagedDataGivesAnErrorNotACrash)
{
    const auto good = encodeOrFail(test::gradientPicture(160, 120));
    // Keeps the first size bytes of the good picture; cut(100) relies on the encoded picture being
    // longer than 100 bytes.
    auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    std::vector<std::uint8_t> garbledScan = good;
    for (std::size_t i = garbledScan.size() / 2; i < garbledScan.size() / 2 + 64; ++i)
        garbledScan[i] = 0xFF;  // a run of marker prefixes in the middle of the entropy-coded data
    std::vector<std::uint8_t> badDimensions = good;
    // Finds the baseline start-of-frame marker FF C0, whose segment holds a two-byte length, a
    // precision byte, then height (i+5, i+6) and width (i+7, i+8); if no such marker is found, the
    // copy stays valid and the zero-height case fails.
    for (std::size_t i = 0; i + 9 < badDimensions.size(); ++i) {
        if (badDimensions[i] == 0xFF && badDimensions[i + 1] == 0xC0) {
            badDimensions[i + 5] = badDimensions[i + 6] = 0;  // height 0
            break;
        }
    }
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"start of image only", {0xFF, 0xD8}},
        {"cut in the header", cut(100)},
        {"cut in the middle of the scan", cut(good.size() / 2)},
        {"cut before the end marker", cut(good.size() - 2)},
        {"garbled scan", garbledScan},
        {"zero height", badDimensions},
    };
    // Every case must fail, with a non-empty message, both in the full decode and in
    // MeanLuminance.
    for (const auto& [name, bytes] : cases) {
        const auto decoded = DecodeJpeg(bytes);
        EXPECT_FALSE(decoded.ok()) << name;
        EXPECT_FALSE(decoded.error().message.empty()) << name;
        const auto luminance = MeanLuminance(bytes);
        EXPECT_FALSE(luminance.ok()) << name;
        EXPECT_FALSE(luminance.error().message.empty()) << name;
    }
}

TEST(Luminance, MeanOfAnEighthDecodedToGreyMatchesTheFullPicture)
{
    // The full-size decode weighed as JPEG weighs Y is the oracle; the eighth-size grey decode that
    // MeanLuminance does must agree with it closely.
    const RgbImage gradient = test::gradientPicture(800, 600);
    const auto bytes = encodeOrFail(gradient);
    const auto full = DecodeJpeg(bytes);
    ASSERT_TRUE(full.ok());
    double sum = 0;
    // Steps over RGB triples; the mean below divides by the pixel count, pixels.size() / 3.
    for (std::size_t i = 0; i < full.value().pixels.size(); i += 3)
        sum += 0.299 * full.value().pixels[i] + 0.587 * full.value().pixels[i + 1] + 0.114 * full.value().pixels[i + 2];
    const double expected = sum / static_cast<double>(full.value().pixels.size() / 3);
    const auto mean = MeanLuminance(bytes);
    ASSERT_TRUE(mean.ok()) << mean.error().message;
    EXPECT_NEAR(mean.value(), expected, 1.0);

    // Uniform pictures of every kind of colour the decoder reads: a colour, grey, and inks (inverted
    // Adobe CMYK: no cyan, full magenta and yellow, no black is red, whose Y is 0.299 * 255).
    RgbImage orange(64, 48);
    for (std::size_t i = 0; i < orange.pixels.size(); i += 3) {
        orange.pixels[i] = 200;
        orange.pixels[i + 1] = 100;
        orange.pixels[i + 2] = 50;
    }
    // Orange's Y is 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 59.8 + 58.7 + 5.7 = 124.2.
    EXPECT_NEAR(MeanLuminance(encodeOrFail(orange)).value(), 0.299 * 200 + 0.587 * 100 + 0.114 * 50, 1.5);
    EXPECT_NEAR(MeanLuminance(test::greyJpeg(40, 30, 77)).value(), 77, 1.5);
    EXPECT_NEAR(MeanLuminance(test::greyJpeg(7, 5, 0)).value(), 0, 1.0);  // smaller than one block
    const std::uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_NEAR(MeanLuminance(test::cmykJpeg(40, 30, red)).value(), 0.299 * 255, 2.0);
}

TEST(Luminance, FilesGiveTheSameMeanAndMissingOnesAnError)
{
    const auto bytes = encodeOrFail(test::gradientPicture(320, 240));
    char path[] = "/tmp/luminance-XXXXXX";
    // mkstemp fills in the X's of path in place, so path names the real file in the calls below.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    const auto fromFile = MeanLuminanceOfFile(path);
    ::unlink(path);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error().message;
    EXPECT_DOUBLE_EQ(fromFile.value(), MeanLuminance(bytes).value());
    const auto missing = MeanLuminanceOfFile(path);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find(path), std::string::npos);
}

TEST(Jpeg, PicturesBeyondTheMemoryLimitAreRefused)
{
    const auto bytes = encodeOrFail(test::gradientPicture(400, 300));
    DecodeOptions options;
    // Even counting only RGB output bytes, the full picture needs 400 * 300 * 3 = 360000, over the
    // 100000 limit.
    options.maxMemory = 100 * 1000;
    EXPECT_FALSE(DecodeJpeg(bytes, options).ok());
    // 50 is 400 / 8 and 38 is ceil(300 / 8 = 37.5), so these minima pick the 1/8 decode of 5700
    // RGB bytes.
    options.minWidth = 50;  // 1/8 scale: 50 x 38 pixels fit
    options.minHeight = 38;
    EXPECT_TRUE(DecodeJpeg(bytes, options).ok());
}

TEST(Resample, AveragesAreasWhenShrinkingAndInterpolatesWhenEnlarging)
{
    struct Case {
        RgbImage source;
        int width;
        std::vector<int> expected;
    };
    // Shrinking 3 to 2 gives each output 1.5 source pixels: (0 + 0.5 * 90) / 1.5 = 30 and (0.5 *
    // 90 + 255) / 1.5 = 200; enlarging 2 to 4 with pixel centres aligned samples source x = -0.25,
    // 0.25, 0.75, 1.25, clamped at the ends, giving 0, 63.75 to 64, 191.25 to 191, and 255; each
    // pair of the 0/255 pattern averages 127.5, which rounds to 128.
    const Case cases[] = {
        {rowOf({0, 0, 255, 255}), 2, {0, 255}},
        {rowOf({0, 90, 255}), 2, {30, 200}},  // the middle pixel is split half and half
        {rowOf({0, 255}), 4, {0, 64, 191, 255}},
        {rowOf({10, 20, 30}), 3, {10, 20, 30}},
        {rowOf({0, 255, 0, 255, 0, 255}), 3, {128, 128, 128}},  // a fine pattern becomes grey, no aliasing
        {rowOf({7}), 5, {7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(greysOf(Resample(c.source, c.width, 1)), c.expected);
}

TEST(Resample, KeepsAUniformColourAtAnySize)
{
    RgbImage source(37, 23);
    for (std::size_t i = 0; i < source.pixels.size(); i += 3) {
        source.pixels[i] = 200;
        source.pixels[i + 1] = 13;
        source.pixels[i + 2] = 255;
    }
    // The sizes include ratios that are not whole numbers in both directions (37 to 36, 23 to 24)
    // and a single pixel; any drift in the weights would move 255 or 13 off by one.
    for (auto [w, h] : {std::pair{5, 3}, {37, 1}, {100, 71}, {1, 1}, {36, 24}}) {
        const RgbImage scaled = Resample(source, w, h);
        ASSERT_EQ(scaled.width, w);
        ASSERT_EQ(scaled.height, h);
        for (std::size_t i = 0; i < scaled.pixels.size(); i += 3) {
            ASSERT_EQ(scaled.pixels[i], 200);
            ASSERT_EQ(scaled.pixels[i + 1], 13);
            ASSERT_EQ(scaled.pixels[i + 2], 255);
        }
    }
}

TEST(Resample, BlitClipsAtTheCanvasEdges)
{
    RgbImage canvas(4, 3);
    RgbImage dot = rowOf({9, 9});
    // The two-pixel dot at (3, 2) keeps only its first pixel, at bytes 9 to 11 of row 2; at (-1,
    // 0) it keeps only its second pixel, at pixel 0 of row 0; the checks on row(0)[3] and
    // row(1)[0] confirm the clipped pixels landed nowhere else.
    Blit(dot, canvas, 3, 2);
    Blit(dot, canvas, -1, 0);
    EXPECT_EQ(canvas.row(2)[9], 9);
    EXPECT_EQ(canvas.row(0)[0], 9);
    EXPECT_EQ(canvas.row(0)[3], 0);
    EXPECT_EQ(canvas.row(1)[0], 0);
}

namespace {

// A file in a fresh temporary folder, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::vector<std::uint8_t>& bytes)
    {
        char folder[] = "/tmp/imaging-test-XXXXXX";
        // mkdtemp fills in the X's of folder in place; the path is copied into m_folder before
        // folder goes out of scope.
        m_folder = ::mkdtemp(folder);
        m_path = m_folder + "/picture.jpg";
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        // Empty bytes leave an empty file, which the damaged-file test uses.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~TemporaryFile()
    {
        // The file goes first because rmdir removes only an empty folder.
        std::remove(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_folder, m_path;
};

}  // namespace

TEST(JpegFile, DecodesInChunksSkipsLargeSegmentsAndLetsTheCallerChoose)
{
    const auto jpeg = encodeOrFail(test::gradientPicture(640, 400));
    // A 300 KB application segment after the start of image is skipped, not read.
    std::vector<std::uint8_t> padded(jpeg.begin(), jpeg.begin() + 2);
    // Inserts five APP2 segments right after the start-of-image marker; each length field 0xFFFF
    // counts itself, so each segment carries 0xFFFF - 2 payload bytes, about 327 KB in total.
    for (int segment = 0; segment < 5; ++segment) {
        const std::uint8_t header[] = {0xFF, 0xE2, 0xFF, 0xFF};
        padded.insert(padded.end(), header, header + 4);
        padded.insert(padded.end(), 0xFFFF - 2, std::uint8_t(segment));
    }
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    const TemporaryFile file(padded);

    JpegHeader seen;
    // The callback sees the header before any pixels; for 640 x 400 with minima 150 x 90, 1/8
    // gives 80 x 50, too small, so 2/8 is decoded.
    const auto scaled = DecodeJpegFile(file.path(), [&](const JpegHeader& picture) {
        seen = picture;
        return DecodeTarget{true, 150, 90};
    });
    ASSERT_TRUE(scaled.ok()) << scaled.error().message;
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(scaled.value().header.height, 400);
    EXPECT_EQ(scaled.value().image.width, 160);  // 2/8 of 640
    EXPECT_EQ(scaled.value().image.height, 100);
    EXPECT_LT(meanDifference(Resample(test::gradientPicture(640, 400), 160, 100), scaled.value().image), 10.0);

    // Declining still succeeds and returns the header with an empty image.
    const auto declined = DecodeJpegFile(file.path(), [](const JpegHeader&) { return DecodeTarget{false}; });
    ASSERT_TRUE(declined.ok());
    EXPECT_TRUE(declined.value().image.empty());
    EXPECT_EQ(declined.value().header.width, 640);
}

TEST(JpegFile, DamagedMissingAndSpecialFilesGiveErrors)
{
    const auto jpeg = encodeOrFail(test::gradientPicture(300, 200));
    const TemporaryFile truncated(std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3));
    const TemporaryFile empty({});
    const TemporaryFile good(jpeg);
    const auto full = [](const JpegHeader&) { return DecodeTarget{}; };
    // A file cut at two thirds, an empty file, a missing path and a directory must each fail with
    // the path in the message.
    for (const std::string& path :
         {truncated.path(), empty.path(), std::string("/nonexistent/x.jpg"), std::string("/tmp")}) {
        const auto decoded = DecodeJpegFile(path, full);
        EXPECT_FALSE(decoded.ok()) << path;
        EXPECT_NE(decoded.error().message.find(path), std::string::npos) << decoded.error().message;
    }
    EXPECT_TRUE(DecodeJpegFile(good.path(), full).ok());
}
