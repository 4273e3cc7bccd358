#pragma once
// The installed ringtones, for scripts and list views.
#include <memory>
#include <vector>

#include "foundation/ICollection.h"
#include "services/machine_status/RingTone.h"

namespace Trelin::Services::Ringtones {

class RingToneCollection : public ICollection<RingTone> {
public:
    explicit RingToneCollection(std::shared_ptr<std::vector<RingTone>> ringtones) : m_ringtones(std::move(ringtones)) {}

    ~RingToneCollection() override;

    int GetCount() override { return static_cast<int>(m_ringtones->size()); }
    // Throws std::out_of_range ("vector") outside 0 .. count - 1.
    const RingTone *GetItem(int index) override;

private:
    std::shared_ptr<std::vector<RingTone>> m_ringtones;
};

} // namespace Trelin::Services::Ringtones
