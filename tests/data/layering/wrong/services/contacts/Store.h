#pragma once
// A service reaching up into the shell.
#include "services/common/LogLine.h"
#include "shell/Application.h"
