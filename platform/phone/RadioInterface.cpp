/*
 * Stands in for a radio session: opening hands out a handle, requests are recorded and then
 * answered, and closing records the end. The handle is only tested for null, and no session state
 * is kept behind it. The answer set for a call can override the normal outcome.
 */
#include "platform/phone/RadioInterface.h"

#include <cstring>
#include <string>

#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"

namespace platform::phone {

HRESULT RIL_Initialize(std::uint32_t index, HRIL *session, std::uint32_t)
{
    if (!session)
        return E_INVALIDARG;
    *session = nullptr;
    if (GetAnswer(Call::RilOpen) == Answer::Fail)
        return E_FAIL;
    Record("ril-open " + std::to_string(index));
    *session = reinterpret_cast<HRIL>(std::uintptr_t(index + 1));
    return S_OK;
}

HRESULT RIL_DevSpecific(HRIL session, const void *data, std::size_t size)
{
    if (!session || (!data && size))
        return E_INVALIDARG;
    std::string call = "ril-devspecific";
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    // Only whole 32-bit words are recorded: 10 bytes give two words and the last two bytes are
    // left out. Copying avoids reading through a misaligned pointer.
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + at, 4);
        call += " " + std::to_string(word);
    }
    // Recorded before the answer is chosen, so refused requests show up too.
    Record(call);
    switch (GetAnswer(Call::RilDeviceSpecific)) {
    case Answer::Fail:
        return E_FAIL;
    case Answer::NotImplemented:
        return E_NOTIMPL;
    case Answer::Default:
        break;
    }
    std::uint32_t words[2] = {};
    // The request must be exactly 8 bytes; anything longer or shorter ends as E_NOTIMPL.
    if (size == sizeof(words)) {
        std::memcpy(words, data, sizeof(words));
        if (words[0] == 1337 && words[1] == 1)
            return SwitchData(false) ? S_OK : E_FAIL;
    }
    return E_NOTIMPL;
}

HRESULT RIL_Deinitialize(HRIL session)
{
    if (!session)
        return E_INVALIDARG;
    Record("ril-close");
    return S_OK;
}

} // namespace platform::phone
