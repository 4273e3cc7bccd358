#pragma once
// Base64 (RFC 4648 alphabet) as blobs in XML documents carry it. Characters
// outside the alphabet are skipped; a last group of fewer than four is ignored.
#include "tavra/include/TavraExport.h"

#include <cstddef>

// Writes at most capacity bytes: decoding stops before a group that would not fit.
// Returns the number of bytes written (0 for a null text or count 0).
TAVRA_API int Base64Decode(const char16_t *text, unsigned count, unsigned char *out, size_t capacity);

// The unbounded form: out must have room for every byte the text decodes to
// (Base64DecodedSize tells how many).
TAVRA_API int Base64Decode(const char16_t *text, unsigned count, unsigned char *out);

// The exact number of bytes Base64Decode writes for the text.
TAVRA_API size_t Base64DecodedSize(const char16_t *text, unsigned count);
