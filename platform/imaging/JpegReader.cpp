#include "platform/imaging/JpegReader.h"

#include "platform/imaging/ExifOrientation.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace platform::imaging {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it
// jumps back to the call that started the step. The functions holding a setjmp
// keep no object with a destructor, so the jump skips nothing that must run.
struct Job {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;
};

// The library's working memory for one picture: a progressive JPEG keeps the whole
// picture's coefficients whatever the scale, so this bounds what a small file with
// huge sides can make it allocate.
constexpr long kMaxWorkingMemory = 256L << 20;
// A progressive JPEG can hold thousands of tiny scans, each costing a pass over
// the picture; real ones have about ten.
constexpr int kMaxScans = 100;

void ErrorExit(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<Job *>(common->client_data)->jump, 1);
}

void Silent(j_common_ptr) {}

void CountScans(j_common_ptr common)
{
    auto *info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxScans)
        std::longjmp(reinterpret_cast<Job *>(common->client_data)->jump, 1);
}

bool Start(Job &job, const std::uint8_t *data, std::size_t size)
{
    job.info.err = jpeg_std_error(&job.error);
    job.error.error_exit = ErrorExit;
    job.error.output_message = Silent;
    job.info.client_data = &job;
    if (setjmp(job.jump))
        return false;
    jpeg_create_decompress(&job.info);
    job.created = true;
    job.info.mem->max_memory_to_use = kMaxWorkingMemory;
    job.progress.progress_monitor = CountScans;
    job.info.progress = &job.progress;
    jpeg_mem_src(&job.info, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&job.info, TRUE) == JPEG_HEADER_OK;
}

// The output's sides at a scale of num / 8.
bool SidesAt(Job &job, unsigned num, std::uint32_t &width, std::uint32_t &height)
{
    if (setjmp(job.jump))
        return false;
    job.info.scale_num = num;
    job.info.scale_denom = 8;
    jpeg_calc_output_dimensions(&job.info);
    width = job.info.output_width;
    height = job.info.output_height;
    return true;
}

bool Begin(Job &job)
{
    if (setjmp(job.jump))
        return false;
    return jpeg_start_decompress(&job.info) != 0;
}

// One row into `line`, in the colour space asked for at the start.
bool ReadRow(Job &job, JSAMPROW line)
{
    if (setjmp(job.jump))
        return false;
    return jpeg_read_scanlines(&job.info, &line, 1) == 1;
}

void Finish(Job &job)
{
    if (!job.created)
        return;
    jpeg_destroy_decompress(&job.info);
    job.created = false;
}

// A picture's colours in a space the library turns into BGRA itself, else CMYK
// (as Adobe writes it, inverted) which is turned here.
bool NeedsCmyk(const Job &job)
{
    return job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
}

} // namespace

DecodeStatus JpegReader::Header(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    Job job;
    const bool read = Start(job, data, size);
    if (read) {
        header.format = PictureFormat::Jpeg;
        header.width = job.info.image_width;
        header.height = job.info.image_height;
        header.orientation = ExifOrientation::FromJpeg(data, size);
    }
    Finish(job);
    return read ? DecodeStatus::Ok : DecodeStatus::Damaged;
}

DecodeStatus JpegReader::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                                PixelTarget &target, PictureHeader &header)
{
    Job job;
    if (!Start(job, data, size)) {
        Finish(job);
        return DecodeStatus::Damaged;
    }
    header.format = PictureFormat::Jpeg;
    header.width = job.info.image_width;
    header.height = job.info.image_height;
    header.orientation = ExifOrientation::FromJpeg(data, size);

    // The smallest scale that still gives the size wanted, or the whole picture;
    // then smaller again while the limits are not met.
    unsigned num = 8;
    std::uint32_t width = 0, height = 0;
    if (limits.wantWidth || limits.wantHeight) {
        for (unsigned n = 1; n <= 8; ++n) {
            if (!SidesAt(job, n, width, height)) {
                Finish(job);
                return DecodeStatus::Damaged;
            }
            if (width >= limits.wantWidth && height >= limits.wantHeight) {
                num = n;
                break;
            }
        }
    }
    for (;; --num) {
        if (!SidesAt(job, num, width, height)) {
            Finish(job);
            return DecodeStatus::Damaged;
        }
        if (WithinLimits(width, height, limits))
            break;
        if (num == 1 || (!limits.wantWidth && !limits.wantHeight)) {
            Finish(job);
            return DecodeStatus::TooLarge;
        }
    }
    const bool cmyk = NeedsCmyk(job);
    job.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    if (!Begin(job)) {
        Finish(job);
        return DecodeStatus::Damaged;
    }
    // The library's own sides from here on, whatever was computed before.
    width = job.info.output_width;
    height = job.info.output_height;
    if (!WithinLimits(width, height, limits) || job.info.output_components != 4) {
        Finish(job);
        return DecodeStatus::Damaged;
    }
    if (!target.Allocate(width, height)) {
        Finish(job);
        return DecodeStatus::NoMemory;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t *row = target.Row(y);
        if (!ReadRow(job, row)) {
            Finish(job);
            return DecodeStatus::Damaged;
        }
        if (cmyk) {
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t *p = row + std::size_t(x) * 4;
                const unsigned c = p[0], m = p[1], yellow = p[2], k = p[3];
                p[0] = std::uint8_t(yellow * k / 255);
                p[1] = std::uint8_t(m * k / 255);
                p[2] = std::uint8_t(c * k / 255);
                p[3] = 255;
            }
        }
    }
    Finish(job);
    return DecodeStatus::Ok;
}

} // namespace platform::imaging
