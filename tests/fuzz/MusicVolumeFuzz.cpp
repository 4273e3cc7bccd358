// The music library volume is the engine's file: any bytes either mount and read
// with bounded values, or are refused as not a volume.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cedb/CeTable.h"
#include "platform/cedb/CeVolume.h"
#include "platform/fs/DeviceRoot.h"

using namespace platform::cedb;

// Each input replaces one volume file under a temporary device root, which is then mounted and has
// four tables looked up by name and walked record by record. A refused mount or a table that does
// not open is an accepted outcome; an overlong text aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Runs once per process, so later inputs reuse the same folder and device root.
    static const std::string root = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "trelin-fuzz-volume-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        platform::fs::SetDeviceRoot(dir);
        return dir;
    }();
    {
        // The enclosing block closes the stream, so the bytes are flushed before Mount reads the
        // file.
        std::ofstream out(root + "/fuzz.vol", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    std::uint32_t error = 0;
    auto volume = CeVolume::Mount(u"\\fuzz.vol", error);
    if (!volume)
        return 0;
    for (const char16_t *name : {u"device", u"nowplaying", u"user_playlist", u"group_info"}) {
        auto table = volume->OpenDatabase(name, nullptr, error);
        if (!table)
            continue;
        std::vector<PropValue> values;
        int records = 0;
        // The cap of 1000 ends the walk even if damaged bytes keep Seek from ever returning 0.
        for (ObjectId oid = table->Seek(Seek::First); oid && records < 1000; oid = table->Seek(Seek::Next), ++records) {
            // Each id holds the property number in its high 16 bits and the type in its low ones,
            // so values[0] is property 0, asked for as text.
            table->ReadRecordProps({(0u << 16) | CEVT_LPWSTR, (1u << 16) | CEVT_I4}, values);
            if (values[0].text.size() > CeVolume::kMaxTextUnits * 2)
                std::abort();
        }
    }
    return 0;
}
