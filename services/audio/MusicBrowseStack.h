#pragma once
// The history of the music pages' browsing, bottom first, for the life of the
// process; each entry holds one reference to its data.
#include <list>

#include <boost/intrusive_ptr.hpp>

#include "services/audio/MusicBrowseStackData.h"

namespace Trelin::Services::AudioManager {

class MusicBrowseStack {
public:
    using DataPtr = boost::intrusive_ptr<MusicBrowseStackData>;

    static MusicBrowseStack &Instance();

    void Push(const DataPtr &data);
    DataPtr Peek() const;
    // The top entry; every entry holding that same data leaves with it.
    DataPtr Pop();
    void Clear() { m_entries.clear(); }
    // The Values from bottom to top joined by "|".
    Bstrlib::BString Serialize() const;
    bool GetEmpty() const { return m_entries.empty(); }

private:
    std::list<DataPtr> m_entries;
};

} // namespace Trelin::Services::AudioManager
