#pragma once
// Registry keys the ticker readers and the outside ticker products share.
namespace Qxv::Services::RSSReader {

inline constexpr const char16_t *kNuvexMessageKey = u"Software\\Qxv\\NuvexMessage";
inline constexpr const char16_t *kZevTickerKey = u"Software\\Jeyo\\MobileRssTicker.ZEV";
inline constexpr const char16_t *kKobTickerKey = u"Software\\Jeyo\\MobileRssTicker.KOB";

} // namespace Qxv::Services::RSSReader
