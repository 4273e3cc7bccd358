#pragma once

#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace Bstrlib {
class BString;
}

namespace tavra {

// The engine's byte stream. Reads and writes answer the number of bytes moved or
// -1; the typed writes sit on the raw Write and answer whether all of their bytes
// went out.
class TAVRA_API Stream {
public:
    enum Origin { Begin = 0, Current = 1, End = 2 };

    virtual ~Stream();

    virtual int GetSize() = 0;
    virtual int GetPosition() = 0;
    virtual int ReadAt(void *buffer, int offset, int count) = 0;
    virtual int Read(void *buffer, int count) = 0;
    virtual int Seek(int offset, int origin) = 0;
    virtual int Write(const void *buffer, int count) = 0;

    virtual bool Write(uint8_t value);
    // Little-endian, as in memory.
    virtual bool Write(int32_t value);
    virtual bool Write(uint32_t value);
    // Written as 32 bits, like the other integer forms.
    virtual bool Write(long value);
    // The length in UTF-16 units as 32 bits, then the units without a terminator.
    virtual bool Write(const Bstrlib::BString &value);

    virtual void Close() = 0;
};

} // namespace tavra
