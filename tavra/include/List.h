#pragma once
// The engine's growable array. Storage grows by a fixed step; a list created as
// owning deletes the objects its pointer entries point at when it goes.
#include "tavra/include/Debug.h"

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace tavra {

template <class T>
class List {
public:
    static constexpr int kDefaultGrowBy = 8;

    explicit List(int growBy = kDefaultGrowBy, bool owning = false) noexcept
        : m_nGrowBy(growBy > 0 ? growBy : kDefaultGrowBy), m_owning(owning)
    {
    }
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    List(List &&other) noexcept { TakeFrom(other); }
    List &operator=(List &&other) noexcept
    {
        if (this != &other) {
            Clear();
            TakeFrom(other);
        }
        return *this;
    }
    ~List() { Clear(); }

    int GetCount() const noexcept { return m_nSize; }
    int GetCapacity() const noexcept { return m_nCapacity; }
    int GetGrowBy() const noexcept { return m_nGrowBy; }
    bool IsEmpty() const noexcept { return m_nSize == 0; }
    bool IsOwning() const noexcept { return m_owning; }

    // Appends; grows by the grow step. A failed growth leaves the list as it was.
    bool Add(const T &item) { return Emplace(item); }
    bool Add(T &&item) { return Emplace(std::move(item)); }

    // Makes room for at least `capacity` entries.
    bool Reserve(int capacity)
    {
        if (capacity <= m_nCapacity)
            return true;
        T *storage = static_cast<T *>(std::malloc(sizeof(T) * static_cast<size_t>(capacity)));
        if (!storage) {
            TAVRA_ASSERT(false);
            return false;
        }
        for (int i = 0; i < m_nSize; ++i) {
            new (storage + i) T(std::move(m_pData[i]));
            m_pData[i].~T();
        }
        std::free(m_pData);
        m_pData = storage;
        m_nCapacity = capacity;
        return true;
    }

    // An index outside the list is reported and answers a default item, never
    // memory outside the storage.
    T &operator[](int value)
    {
        if (!(value >= 0 && value < m_nSize))
            return Outside(value);
        return m_pData[value];
    }
    const T &operator[](int value) const { return const_cast<List &>(*this)[value]; }

    void RemoveAt(int index)
    {
        if (index < 0 || index >= m_nSize)
            return;
        for (int i = index; i + 1 < m_nSize; ++i)
            m_pData[i] = std::move(m_pData[i + 1]);
        m_pData[--m_nSize].~T();
    }

    // Deletes owned objects from the first entry to the last, passing over empty
    // entries, then frees the storage.
    void Clear() noexcept
    {
        if constexpr (std::is_pointer_v<T>) {
            if (m_owning) {
                for (int i = 0; i < m_nSize; ++i) {
                    if (m_pData[i]) {
                        delete m_pData[i];
                        m_pData[i] = nullptr;
                    }
                }
            }
        }
        for (int i = 0; i < m_nSize; ++i)
            m_pData[i].~T();
        std::free(m_pData);
        m_pData = nullptr;
        m_nSize = 0;
        m_nCapacity = 0;
    }

    T *begin() noexcept { return m_pData; }
    T *end() noexcept { return m_pData + m_nSize; }
    const T *begin() const noexcept { return m_pData; }
    const T *end() const noexcept { return m_pData + m_nSize; }

private:
    template <class U>
    bool Emplace(U &&item)
    {
        if (m_nSize == m_nCapacity && !Reserve(m_nCapacity + m_nGrowBy))
            return false;
        new (m_pData + m_nSize) T(std::forward<U>(item));
        ++m_nSize;
        return true;
    }

    T &Outside(int value)
    {
        TAVRA_ASSERT(value >= 0 && value < m_nSize);
        static thread_local T s_outside{};
        s_outside = T{};
        return s_outside;
    }

    void TakeFrom(List &other) noexcept
    {
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
        m_nGrowBy = other.m_nGrowBy;
        m_owning = other.m_owning;
    }

    T *m_pData = nullptr;
    int m_nSize = 0;
    int m_nCapacity = 0;
    int m_nGrowBy = kDefaultGrowBy;
    bool m_owning = false;
};

} // namespace tavra
