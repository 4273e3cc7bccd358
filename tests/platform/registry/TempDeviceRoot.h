/*
 * Makes a uniquely named folder when constructed, writes test files into it on request and deletes
 * the whole tree when destroyed, ignoring errors.
 */
#pragma once
// A private device root for one test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDeviceRoot {
public:
    explicit TempDeviceRoot(const std::filesystem::path &base = std::filesystem::temp_directory_path())
    {
        std::string pattern = (base / "trelin-registry-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~TempDeviceRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy's destructor would delete the folder under the first object.
    TempDeviceRoot(const TempDeviceRoot &) = delete;
    TempDeviceRoot &operator=(const TempDeviceRoot &) = delete;

    const std::string &Path() const { return m_path; }

    void WriteFile(const std::string &name, const std::string &text) const
    {
        std::ofstream(m_path + "/" + name, std::ios::binary) << text;
    }

private:
    std::string m_path;
};
