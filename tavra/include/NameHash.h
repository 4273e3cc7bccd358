#pragma once
// The identity of every named thing in movie documents, property lists and type
// tests: djb2 over UTF-16 code units, kept to 31 bits so it is never negative.
#include <cstddef>
#include <cstdint>

constexpr uint32_t NameHash(const char16_t *text, size_t count)
{
    uint32_t h = 5381;
    for (size_t i = 0; i < count; ++i)
        h = h * 33 + text[i];
    return count == 0 ? 0 : (h & 0x7fffffff);
}

// A null or empty text gives 0.
constexpr uint32_t NameHash(const char16_t *text)
{
    if (!text || !*text)
        return 0;
    uint32_t h = 5381;
    for (; *text; ++text)
        h = h * 33 + *text;
    return h & 0x7fffffff;
}

// The same for a name written in the code, worked out by the compiler: for
// paths run once per object, where the hash would otherwise be made each time.
consteval uint32_t LiteralHash(const char16_t *text)
{
    return NameHash(text);
}
