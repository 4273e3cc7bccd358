#pragma once
// Script iterators over the shell's ordered maps of object pointers. An iterator
// walks the live map (the map lives inside its owner and must outlive it) and is
// reference counted: the creator's pointer and a script's value hold one each.
#include <map>
#include <memory>
#include <new>

#include <boost/intrusive_ptr.hpp>

#include "foundation/MapCursor.h"
#include "foundation/RefCounted.h"

namespace lodrin {

template <class K, class V>
class ILUAMapIterator : public RefCounted {
public:
    // Before the first element; true when there is one.
    virtual bool First() = 0;
    // To the first element from before it, else to the next; true when on an element.
    virtual bool Next() = 0;
    // Null (and nil to scripts) when not on an element.
    virtual const K *GetKey() = 0;
    virtual V *GetValue() = 0;
    // The number of elements now.
    virtual int GetCount() = 0;
};

template <class Map>
class LUAMapIterator final
    : public ILUAMapIterator<typename Map::key_type, std::remove_pointer_t<typename Map::mapped_type>> {
public:
    using Key = typename Map::key_type;
    using Value = std::remove_pointer_t<typename Map::mapped_type>;

    explicit LUAMapIterator(Map &map) : m_map(&map), m_cursor(new (std::nothrow) MapCursor<Map>(map)) {}

    bool First() override { return m_cursor && m_cursor->Reset(); }
    bool Next() override { return m_cursor && m_cursor->MoveNext(); }
    const Key *GetKey() override { return m_cursor ? m_cursor->GetKey() : nullptr; }
    Value *GetValue() override
    {
        auto *value = m_cursor ? m_cursor->GetValuePointer() : nullptr;
        return value ? *value : nullptr;
    }
    int GetCount() override { return static_cast<int>(m_map->size()); }

private:
    Map *m_map;
    std::unique_ptr<MapCursor<Map>> m_cursor;
};

// The creator's reference to a new iterator over the map.
template <class Map>
boost::intrusive_ptr<LUAMapIterator<Map>> MakeMapIterator(Map &map)
{
    return boost::intrusive_ptr<LUAMapIterator<Map>>(new LUAMapIterator<Map>(map));
}

} // namespace lodrin
