/*
 * Encodes an RGB image as JPEG into a byte vector through libjpeg. EncodeJpeg first checks the
 * image's pixel buffer. encode then sets up VectorDestination, which grows the caller's vector in
 * place and trims it at the end. It drives libjpeg row by row under a jump point, so a libjpeg
 * error returns false with the message in the Compressor's error manager.
 */
#include "imaging/jpeg_encoder.h"

#include "imaging/jpeg_errors.h"

#include <algorithm>

namespace shutterhand::imaging {

namespace {

// A destination manager that appends to a vector, so the encoded bytes need no second copy.
struct VectorDestination {
    jpeg_destination_mgr base;  // first member: libjpeg sees only this part
    std::vector<std::uint8_t>* bytes;
    static constexpr std::size_t Chunk = 64 * 1024;

    static void init(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<VectorDestination*>(info->dest);
        // The first buffer is 64 KiB, and libjpeg writes straight into the vector.
        self->bytes->resize(Chunk);
        self->base.next_output_byte = self->bytes->data();
        self->base.free_in_buffer = self->bytes->size();
    }
    static boolean grow(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<VectorDestination*>(info->dest);
        const std::size_t used = self->bytes->size();
        // Doubles the vector and points libjpeg at the new half: a full 65536 bytes becomes
        // 131072, with 65536 free from offset 65536. Both pointers are taken after the resize,
        // because a resize may move the data.
        self->bytes->resize(used * 2);
        self->base.next_output_byte = self->bytes->data() + used;
        self->base.free_in_buffer = self->bytes->size() - used;
        return TRUE;
    }
    static void term(j_compress_ptr info)
    {
        auto* self = reinterpret_cast<VectorDestination*>(info->dest);
        // Cuts off the unused tail: 131072 bytes with 10000 free leaves 121072.
        self->bytes->resize(self->bytes->size() - self->base.free_in_buffer);
    }
};

class Compressor {
public:
    Compressor()
    {
        // The error manager must go in before jpeg_create_compress; encoding does not turn on the
        // damaged-data failure.
        InstallJpegErrorManager(reinterpret_cast<j_common_ptr>(&info), errors, false);
        jpeg_create_compress(&info);
    }
    ~Compressor() { jpeg_destroy_compress(&info); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    jpeg_compress_struct info = {};
    JpegErrorManager errors = {};
};

// Only plain data between the setjmp and a possible jump back (see jpeg_errors.h).
bool encode(Compressor& c, const RgbImage& image, int quality, VectorDestination& destination)
{
    if (setjmp(c.errors.jump))
        return false;
    destination.base.init_destination = VectorDestination::init;
    destination.base.empty_output_buffer = VectorDestination::grow;
    destination.base.term_destination = VectorDestination::term;
    c.info.dest = &destination.base;
    c.info.image_width = static_cast<JDIMENSION>(image.width);
    c.info.image_height = static_cast<JDIMENSION>(image.height);
    c.info.input_components = 3;
    c.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.info);
    // Quality is clamped, so 0 becomes 1 and 150 becomes 100. TRUE keeps the quantisation tables
    // to baseline values.
    jpeg_set_quality(&c.info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> EncodeJpeg(const RgbImage& image, int quality)
{
    // The pixel buffer must hold exactly stride() bytes for each of the height rows, since encode
    // hands libjpeg a pointer to each row in turn.
    if (image.empty() || image.pixels.size() != image.stride() * static_cast<std::size_t>(image.height))
        return failure("no picture to encode");
    std::vector<std::uint8_t> bytes;
    Compressor c;
    VectorDestination destination = {};
    destination.bytes = &bytes;
    if (!encode(c, image, quality, destination))
        return failure(c.errors.message);
    return bytes;
}

}  // namespace shutterhand::imaging
