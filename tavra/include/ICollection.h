#pragma once
#include "foundation/ICollection.h"
