#pragma once
#include "foundation/BString.h"
#include "services/common/LogLine.h"
#include "services/database/IDatabase.h"
#include "Beside.h"
