#pragma once
// A walk over one ordered map, from its first to its last element. The map's end
// stands both before the first element and past the last, so one more MoveNext
// after a false one starts again at the first element. The cursor walks the live
// map: the map must outlive it, and the element it stands on must stay.
namespace lodrin {

class MapCursorBase {
public:
    virtual ~MapCursorBase() = default;
};

template <class Map>
class MapCursor : public MapCursorBase {
public:
    using iterator = typename Map::iterator;

    explicit MapCursor(Map &map) : m_map(&map), m_current(map.end()) {}

    // Before the first element; true when the map has one.
    virtual bool Reset()
    {
        m_current = m_map->end();
        return !m_map->empty();
    }

    // True when the cursor now stands on an element.
    virtual bool MoveNext()
    {
        if (m_current == m_map->end())
            m_current = m_map->begin();
        else
            ++m_current;
        return m_current != m_map->end();
    }

    bool IsOnElement() const { return m_current != m_map->end(); }
    // Null unless the cursor stands on an element.
    const typename Map::key_type *GetKey() const { return IsOnElement() ? &m_current->first : nullptr; }
    typename Map::mapped_type *GetValuePointer() const { return IsOnElement() ? &m_current->second : nullptr; }

private:
    Map *m_map;
    iterator m_current;
};

} // namespace lodrin
