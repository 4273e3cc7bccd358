#pragma once
// Lets code that calls out (script callbacks, event handlers) learn whether the
// object it runs for survived the call. The object owns one; each call site
// opens a Scope on the stack and asks it afterwards. Nothing is allocated.
namespace tavra {

class PropertyLiveness {
public:
    class Scope {
    public:
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
// The destructor unlinks the scope again before its frame ends.
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Scope(PropertyLiveness &owner) noexcept : m_owner(owner), m_outer(owner.m_innermost)
        {
            owner.m_innermost = this;
        }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        ~Scope()
        {
            if (m_alive)
                m_owner.m_innermost = m_outer;
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

        bool IsAlive() const noexcept { return m_alive; }

    private:
        friend class PropertyLiveness;
        PropertyLiveness &m_owner;
        Scope *m_outer;
        bool m_alive = true;
    };

    PropertyLiveness() noexcept = default;
    // A copy is another object: no call runs for it yet.
    PropertyLiveness(const PropertyLiveness &) noexcept {}
    PropertyLiveness &operator=(const PropertyLiveness &) noexcept { return *this; }
    ~PropertyLiveness()
    {
        for (Scope *scope = m_innermost; scope; scope = scope->m_outer)
            scope->m_alive = false;
    }

private:
    Scope *m_innermost = nullptr;
};

} // namespace tavra
