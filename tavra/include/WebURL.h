#pragma once
// A URL for HTTP use: the authority is split into user name, password, server
// and port; the path is what follows the server.
#include "tavra/include/URL.h"

namespace lodrin {

class TAVRA_API WebURL : public URL {
public:
    WebURL();
    WebURL(const Bstrlib::BString &text);
    WebURL(const WebURL &) = default;
    WebURL &operator=(const WebURL &) = default;
    ~WebURL() override;

    // The request target: "/" + path + parameters.
    Bstrlib::BString GetPath() const override;
    // [user:password@]server[:port][/path]
    Bstrlib::BString GetText() const override;
    // Relative drops the server; Empty clears everything, the port to 0.
    void SetType(URLType type) override;
    void Parse(const Bstrlib::BString &text, URLType type) override;

    Bstrlib::BString GetServer() const;
    Bstrlib::BString GetUsername() const;
    Bstrlib::BString GetPassword() const;
    int GetPort() const;

private:
    mutable int m_port = 80;
    mutable Bstrlib::BString m_server;
    mutable Bstrlib::BString m_username;
    mutable Bstrlib::BString m_password;
};

} // namespace lodrin
