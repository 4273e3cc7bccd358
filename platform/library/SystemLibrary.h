#pragma once
// A library of the system (a dependency the build installs), opened privately by its
// soname when first needed rather than linked, so that programs which never need it
// neither map it nor the libraries it pulls in, and none of its symbols stand in the
// lookups of libraries loaded after it. It stays loaded for the process's life. A
// system without it, or without a function asked for (a broken installation), stops
// the program with a message naming what the library was wanted for, as the dynamic
// loader stopped it when the library was linked.
namespace platform::library {

class SystemLibrary {
public:
    // Opens the library (functions bound at their first call, or all at once with
    // `now`); stops the program when it cannot.
    SystemLibrary(const char *soname, const char *purpose, bool now = false);

    // Binds `slot` to the library's function `name`; stops the program when it is missing.
    template <class Function>
    void Bind(const char *name, Function &slot) const
    {
        slot = reinterpret_cast<Function>(Symbol(name));
    }

private:
    void *Symbol(const char *name) const;
    [[noreturn]] void Stop(const char *what) const;

    const char *m_soname;
    const char *m_purpose;
    void *m_handle;
};

} // namespace platform::library
