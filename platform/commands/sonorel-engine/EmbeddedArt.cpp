/*
 * Takes the cover picture out of a song's tag and keeps it as a file in the engine's art folder.
 * KeepEmbeddedArt gets the bytes from EmbeddedCover, which has Picture search the tag that fits
 * the container and Extension test the result by its signature. A null extension tells
 * KeepEmbeddedArt that there is no usable cover, so it returns before it touches the disk.
 */
#include "EmbeddedArt.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <system_error>

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

#include <unistd.h>

namespace sonorel {

namespace {

constexpr char16_t kArtFolder[] = u"\\Application Data\\Qxv\\Sonorel_Eng\\Art";

TagLib::ByteVector FromId3(TagLib::ID3v2::Tag *tag, std::string &mime)
{
    if (!tag)
        return {};
    // Holds the first picture with data while the loop goes on, since a front cover may come later
    // in the list and wins over it.
    TagLib::ByteVector any;
    for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
        auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!picture)
            continue;
        // The front cover when there is one, else the first picture.
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
            mime = picture->mimeType().to8Bit();
            return picture->picture();
        }
        if (any.isEmpty()) {
            mime = picture->mimeType().to8Bit();
            any = picture->picture();
        }
    }
    return any;
}

TagLib::ByteVector Picture(TagLib::File *file, std::string &mime)
{
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return wav->hasID3v2Tag() ? FromId3(wav->ID3v2Tag(), mime) : TagLib::ByteVector();
    if (auto *mp3 = dynamic_cast<TagLib::MPEG::File *>(file))
        return mp3->hasID3v2Tag() ? FromId3(mp3->ID3v2Tag(), mime) : TagLib::ByteVector();
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        // The loop returns on its first pass: the first picture block is taken whatever its type,
        // and an empty list falls through to the empty result.
        for (TagLib::FLAC::Picture *picture : flac->pictureList()) {
            mime = picture->mimeType().to8Bit();
            return picture->data();
        }
    }
    return {};
}

// The kind from the picture's own first bytes; the tag's MIME type may lie.
const char *Extension(const TagLib::ByteVector &data)
{
    if (data.startsWith(TagLib::ByteVector("\x89PNG", 4)))
        return ".png";
    if (data.startsWith(TagLib::ByteVector("\xFF\xD8", 2)))
        return ".jpg";
    return nullptr;
}

} // namespace

TagLib::ByteVector EmbeddedCover(TagLib::File *file, const char *&extension)
{
    extension = nullptr;
    if (!file)
        return {};
    std::string mime;
    TagLib::ByteVector data = Picture(file, mime);
    // A picture of exactly 4 << 20 = 4194304 bytes still passes; one byte more and it is dropped.
    if (data.isEmpty() || data.size() > kMaxEmbeddedArtBytes)
        return {};
    extension = Extension(data);
    return extension ? data : TagLib::ByteVector();
}

std::u16string KeepEmbeddedArt(TagLib::File *file)
{
    const char *extension = nullptr;
    const TagLib::ByteVector data = EmbeddedCover(file, extension);
    if (!extension)
        return {};
    char name[32];
    // The name is a hash of the picture's bytes in hexadecimal, padded to 16 digits, so songs of
    // an album that carry the same picture arrive at the same path and the file is written once.
    std::snprintf(name, sizeof name, "%016zx",
                  std::hash<std::string_view>{}(std::string_view(data.data(), data.size())));
    std::u16string cePath = std::u16string(kArtFolder) + u"\\";
    for (const char *c = name; *c; ++c)
        cePath += static_cast<char16_t>(*c);
    for (const char *c = extension; *c; ++c)
        cePath += static_cast<char16_t>(*c);
    const std::string host = platform::fs::HostPath(cePath);
    // With an error code the check does not throw; a failed one counts as "not there" and leads to
    // the write below.
    std::error_code error;
    if (!std::filesystem::exists(host, error)) {
        // Never through a link: a planted one would take the picture out of the root.
        platform::fs::MakeFoldersInDeviceRoot(std::filesystem::path(host).parent_path().string());
        const platform::fs::OpenOptions options{platform::fs::OpenAccess::Write, true, true, false, 0644};
        const platform::io::UniqueFd file(platform::fs::OpenInDeviceRoot(host, options));
        if (!file || !file.WriteAll(data.data(), data.size()))
            return {};
    }
    return cePath;
}

} // namespace sonorel
