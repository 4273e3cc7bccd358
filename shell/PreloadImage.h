#pragma once
// An image that stays in the texture cache for the whole run.
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

namespace Trelin {

class PreloadImage : public IConfigurable {
public:
    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    const lodrin::URL &GetPath() const noexcept { return m_path; }

private:
    lodrin::URL m_path;
};

} // namespace Trelin
