#pragma once
// The trace file: "category - text" lines ending in CR LF, as UTF-16 without a
// byte-order mark. The file is created anew with the listener; a listener whose
// file could not be created stays silent.
#include "foundation/ILogListener.h"
#include "platform/fs/File.h"

namespace Trelin::Log {

class FileLogListener final : public ILogListener {
public:
    // A device path ("\QxvLog\trace.txt").
    explicit FileLogListener(const Bstrlib::BString &path);
    // A file its owner has opened already (closed: the listener stays silent).
    explicit FileLogListener(platform::fs::File file);
    ~FileLogListener() override;
    FileLogListener(const FileLogListener &) = delete;
    FileLogListener &operator=(const FileLogListener &) = delete;

    bool IsOpen() const noexcept { return m_file.IsOpen(); }

    void Write(boost::posix_time::ptime stamp, std::int32_t level, Bstrlib::BString category,
               Bstrlib::BString text) override;

private:
    platform::fs::File m_file;
};

} // namespace Trelin::Log
