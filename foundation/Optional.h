/*
 * Keeps an optional value in place, without a heap block of its own, by holding it in a union and
 * running T's constructor and destructor by hand. Building goes through emplace and destruction
 * through reset, and the flag changes only in these two. Assigning from another optional picks
 * between T's own assignment, emplace and reset by looking at both flags.
 */
#pragma once
// lodrin::optional: a set flag followed by the value; the value exists (and is
// owned) only while the flag is set.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace lodrin {

template <typename T>
class optional {
public:
    using value_type = T;

    optional() noexcept : m_empty() {}
    optional(const T &value) { emplace(value); }
    optional(T &&value) { emplace(std::move(value)); }
    optional(const optional &other)
    {
        if (other.m_set)
            emplace(other.m_value);
    }
    optional(optional &&other) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        // The source keeps its flag and a moved-from value, so it still tests as set afterwards.
        if (other.m_set)
            emplace(std::move(other.m_value));
    }
    ~optional() { reset(); }

    optional &operator=(const optional &other)
    {
        if (this == &other)
            return *this;
        if (!other.m_set)
            reset();
        else if (m_set)
            m_value = other.m_value;
        else
            emplace(other.m_value);
        return *this;
    }
    optional &operator=(optional &&other) noexcept(std::is_nothrow_move_constructible_v<T> &&
                                                   std::is_nothrow_move_assignable_v<T>)
    {
        if (this == &other)
            return *this;
        if (!other.m_set)
            reset();
        else if (m_set)
            m_value = std::move(other.m_value);
        else
            emplace(std::move(other.m_value));
        return *this;
    }
    optional &operator=(const T &value)
    {
        if (m_set)
            m_value = value;
        else
            emplace(value);
        return *this;
    }
    optional &operator=(T &&value)
    {
        if (m_set)
            m_value = std::move(value);
        else
            emplace(std::move(value));
        return *this;
    }

    template <typename... Args>
    T &emplace(Args &&...args)
    {
        // The old value goes first, so the arguments must not refer to it. If T's constructor
        // throws, the flag stays clear and the optional is left empty.
        reset();
        ::new (static_cast<void *>(std::addressof(m_value))) T(std::forward<Args>(args)...);
        m_set = true;
        return m_value;
    }

    // Destroys the value (releasing what it holds) and clears the flag.
    void reset() noexcept
    {
        if (m_set) {
            // Cleared before the destructor runs, so code reached from there sees an empty
            // optional and cannot destroy the value twice.
            m_set = false;
            m_value.~T();
        }
    }

    bool is_initialized() const noexcept { return m_set; }
    bool has_value() const noexcept { return m_set; }
    explicit operator bool() const noexcept { return m_set; }

    // None of the accessors checks the flag; the caller must know that a value is held.
    T &get() noexcept { return m_value; }
    const T &get() const noexcept { return m_value; }
    T &operator*() noexcept { return m_value; }
    const T &operator*() const noexcept { return m_value; }
    T *operator->() noexcept { return std::addressof(m_value); }
    const T *operator->() const noexcept { return std::addressof(m_value); }

    template <typename U>
    T value_or(U &&fallback) const
    {
        return m_set ? m_value : static_cast<T>(std::forward<U>(fallback));
    }

    friend bool operator==(const optional &a, const optional &b)
    {
        if (a.m_set != b.m_set)
            return false;
        // Two empty optionals are equal, while an empty one and one holding 0 already differ at
        // the flag test.
        return !a.m_set || a.m_value == b.m_value;
    }

private:
    bool m_set = false;
    // A union member is neither built nor destroyed by itself; m_empty gives the empty constructor
    // something to initialise.
    union {
        char m_empty;
        T m_value;
    };
};

} // namespace lodrin
