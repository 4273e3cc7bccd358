/*
 * Looks up ringtones by index and returns pointers into the shared vector, which hold only while
 * its elements are neither moved nor removed.
 */
#include "services/machine_status/RingToneCollection.h"

#include <stdexcept>

namespace Trelin::Services::Ringtones {

RingToneCollection::~RingToneCollection() = default;

const RingTone *RingToneCollection::GetItem(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_ringtones->size())
        throw std::out_of_range("vector");
    return &(*m_ringtones)[static_cast<std::size_t>(index)];
}

} // namespace Trelin::Services::Ringtones
