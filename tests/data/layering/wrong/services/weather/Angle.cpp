// A service reaching up into the shell through the angle form.
#include <vector>
#include <services/common/LogLine.h>
#include <shell/Application.h>
