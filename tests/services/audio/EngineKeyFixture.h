/*
 * Gives audio tests both ends of the engine's registry key: they write values such as the status
 * as the engine would, and read back the commands that the code under test wrote. The helpers
 * share no state but the key itself, so a test calls ResetEngineKey first to lose what earlier
 * tests left there.
 */
#pragma once
// The engine's registry channel for a test: the key made afresh, values written
// as the engine would, commands read back as the engine would.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/registry/RegistryApi.h"
#include "services/audio/EngineChannel.h"

namespace audiotest {

namespace reg = platform::registry;

inline void ResetEngineKey()
{
    reg::Key key;
    if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, reg::KEY_ALL_ACCESS, key) ==
        reg::ERROR_SUCCESS) {
        std::u16string name;
        std::uint32_t type = 0;
        // Index 0 each time, because deleting a value moves the rest down; a rising index would
        // skip some.
        while (reg::EnumValue(key, 0, name, &type) == reg::ERROR_SUCCESS)
            reg::DeleteValue(key, name);
        reg::CloseKey(key);
    }
    ASSERT_EQ(reg::ERROR_SUCCESS, reg::CreateKey(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, key));
    reg::CloseKey(key);
}

// A failed ASSERT leaves only this helper, and the calling test runs on.
inline void SetEngine(const char16_t *name, std::uint32_t value)
{
    ASSERT_EQ(reg::ERROR_SUCCESS, reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, name, value));
}

inline void SetEngineText(const char16_t *name, const std::u16string &value)
{
    ASSERT_EQ(reg::ERROR_SUCCESS, reg::SetString(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, name, value));
}

// The value, or 0xDEADBEEF when it is not there.
inline std::uint32_t Engine(const char16_t *name)
{
    std::uint32_t value = 0xDEADBEEF;
    reg::GetDWORD(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, name, value);
    return value;
}

inline std::u16string EngineText(const char16_t *name)
{
    // Zeroed so that the result is an empty string when nothing is read into it.
    char16_t buffer[600] = {};
    reg::GetString(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, name, buffer, 600);
    return buffer;
}

inline void DeleteEngine(const char16_t *name)
{
    reg::Key key;
    if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, Trelin::Services::AudioManager::kEngineKey, reg::KEY_ALL_ACCESS, key) ==
        reg::ERROR_SUCCESS) {
        reg::DeleteValue(key, name);
        reg::CloseKey(key);
    }
}

} // namespace audiotest
