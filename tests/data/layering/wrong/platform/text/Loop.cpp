// Text below the process facility including it closes a circle: text -> process -> text.
#include "platform/process/Waitable.h"
