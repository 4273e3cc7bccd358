/*
 * Reads a condition as a number whichever kind it is, with 0 for a position past the last
 * condition.
 */
#include "services/audio/MusicWhereConditions.h"

#include "services/audio/PlaylistId.h"

namespace Trelin::database {

std::int32_t MusicWhereConditions::integer(std::size_t k) const
{
    if (k >= size())
        return 0;
    if (m_conditions[k]->isInteger)
        return m_conditions[k]->integer;
    return Trelin::Services::AudioManager::LeadingInteger(m_conditions[k]->text.view());
}

} // namespace Trelin::database
