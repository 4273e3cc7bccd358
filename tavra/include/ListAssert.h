#pragma once
// The list classes report their broken invariants under fixed expression texts
// (traces are read by people and tools that know those texts), whatever the
// code's own names for the values are.
#include "tavra/include/Debug.h"

#define TAVRA_ASSERT_AS(condition, text)                                   \
    do {                                                                   \
        if (!(condition))                                                  \
            ::tavra::Debug::AssertFailure(u"" text, u"" __FILE__, __LINE__); \
    } while (0)
