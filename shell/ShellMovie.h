#pragma once
// The shell as a movie's owner: a movie that adds nothing but its own destructor.
// Every movie the shell makes (its root movie, page previews) is one.
#include "tavra/include/Movie.h"

namespace Trelin {

class ShellMovie final : public tavra::Movie {
public:
    ~ShellMovie() override = default;
};

} // namespace Trelin
