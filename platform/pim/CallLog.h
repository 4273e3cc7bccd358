#pragma once
// The phone's call log as the phone library offers it (open, seek from the start
// or the end, read the entry at the current position, close) and the record store
// "clog.db" behind it (delete by start and end time, delete everything), kept in
// the SQLite file "calllog.db" of the device root (mode 0600). Entry 0 is the most
// recent call. An opened log reads a snapshot of the entries taken at open, so
// writes by other processes never shift the positions of a reader.
//
// A new log is seeded from "calllog.txt" in the device root (CallLogSeed.h).
#include <cstdint>
#include <optional>
#include <string>

namespace platform::pim {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);

enum CallLogDirection : std::uint32_t { IOM_MISSED = 0, IOM_INCOMING = 1, IOM_OUTGOING = 2 };
// Bits of CallLogRecord::flags.
inline constexpr std::uint32_t CALLLOG_OUTGOING = 1u << 0;
inline constexpr std::uint32_t CALLLOG_CONNECTED = 1u << 1;
inline constexpr std::uint32_t CALLLOG_ENDED = 1u << 2;
inline constexpr std::uint32_t CALLLOG_ROAMING = 1u << 3;

enum CallLogSeek : std::uint32_t { CALLLOGSEEK_BEGINNING = 2, CALLLOGSEEK_END = 4 };

struct CallLogRecord {
    // File times: 100-ns units since 1601, UTC.
    std::uint64_t startTime = 0;
    std::uint64_t endTime = 0;
    std::uint32_t direction = IOM_MISSED;
    std::uint32_t flags = 0;
    std::uint32_t callerIdType = 0;
    std::optional<std::u16string> number;
    std::optional<std::u16string> name;
    std::optional<std::u16string> nameType;
    std::optional<std::u16string> note;
};

using HCALLLOG = struct CallLogHandle__ *;

HRESULT PhoneOpenCallLog(HCALLLOG *log);
// From the end, position 0 is the last index (the oldest call); fails on an empty log.
HRESULT PhoneSeekCallLog(HCALLLOG log, std::uint32_t seek, std::uint32_t position, std::uint32_t *index);
HRESULT PhoneGetCallLogEntry(HCALLLOG log, CallLogRecord *record);
HRESULT PhoneCloseCallLog(HCALLLOG log);

// The record store: deletes the first record (most recent first) whose start and
// end times are these; false when none matches or the store cannot be written.
bool DeleteCallLogRecord(std::uint64_t startTime, std::uint64_t endTime);
bool DeleteAllCallLogRecords();

// How the phone adds a finished call; true when stored.
bool AddCallLogRecord(const CallLogRecord &record);

// The call log's file in the current device root, made (and seeded) when
// missing; empty when it cannot be. CallLogWatch follows it.
std::string CallLogFile();

} // namespace platform::pim
