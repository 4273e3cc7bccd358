#pragma once
// The installed ringtones, for scripts and list views.
#include <memory>
#include <vector>

#include "foundation/RefCounted.h"
#include "services/machine_status/RingTone.h"
#include "tavra/include/ICollectionNotify.h"

namespace Trelin::Services::Ringtones {

class RingToneCollection : public ICollectionNotify, public RefCounted {
public:
    explicit RingToneCollection(std::shared_ptr<std::vector<RingTone>> ringtones) : m_ringtones(std::move(ringtones)) {}

    int GetCount() override { return static_cast<int>(m_ringtones->size()); }
    // Throws std::out_of_range ("vector") outside 0 .. count - 1.
    const RingTone *GetItem(int index);

private:
    std::shared_ptr<std::vector<RingTone>> m_ringtones;
};

} // namespace Trelin::Services::Ringtones
