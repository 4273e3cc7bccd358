#pragma once
// A key that typed a character. The host hands a letter to the movie under its
// key's code (the upper-case letter, which scripts compare with the key codes),
// while the key record's Char is the character as it was typed, in its case.
#include "tavra/include/InputTypes.h"
#include "tavra/include/TavraExport.h"

#include <string_view>

namespace tavra {

class Asset;
class Movie;

// As Movie::ProcessKeyEvent, with the record's Char the typed character (empty
// for 0: a key that types nothing).
TAVRA_API bool ProcessTypedKeyEvent(Movie &movie, KeyboardEvent::Value event, unsigned int key, bool repeat,
                                    char16_t typed);
// The same for a character of two UTF-16 units (outside the Basic Multilingual
// Plane): the record's Char holds the whole character.
TAVRA_API bool ProcessTypedKeyEvent(Movie &movie, KeyboardEvent::Value event, unsigned int key, bool repeat,
                                    std::u16string_view typed);
// A key while something shows over the rest of the movie and takes its keys (a
// dialog): only a focus inside `within` hears it, and the movie's own key events
// (which every script may listen to) do not. With the focus elsewhere the key is
// taken all the same and reaches nothing. True when taken.
TAVRA_API bool ProcessTypedKeyEventWithin(Movie &movie, const Asset &within, KeyboardEvent::Value event,
                                          unsigned int key, bool repeat, std::u16string_view typed);

} // namespace tavra
