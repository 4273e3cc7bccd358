// A facility that the table does not rank.
#include "platform/text/Utf.h"
