#pragma once
// An out-parameter handed to script handlers: one pointer to a variable of the
// caller, which the script reads and sets through `value` (or get and set).
// Default visibility: the engine and the shell must share one type descriptor
// per instance.

template <class T>
class __attribute__((visibility("default"))) out_param {
public:
    explicit out_param(T *variable = nullptr) noexcept : m_value(variable) {}

    T get() const { return m_value ? *m_value : T(); }
    void set(const T &value)
    {
        if (m_value)
            *m_value = value;
    }

    T *pointer() const noexcept { return m_value; }

    static void *s_pvSwigType;

private:
    T *m_value;
};

template <class T>
void *out_param<T>::s_pvSwigType = nullptr;
