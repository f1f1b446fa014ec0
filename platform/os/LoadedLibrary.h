#pragma once

#include <QLibrary>
#include <QString>
#include <initializer_list>

namespace pelomir {

// A shared library loaded at run time rather than linked, so that its pages stay out of
// memory until a feature first needs it. It is never unloaded.
class LoadedLibrary {
public:
    struct Name {
        const char* file; // as QLibrary takes it: "tiff", "libtiff-6"
        int version = -1; // the ABI's major number, appended the system's way (libtiff.so.6)
    };

    // Loads the first of the names that loads. A name listed in the environment variable
    // PELOMIR_TEST_MISSING_LIBRARIES (comma-separated file names as given, "curl,jpeg") does
    // not, so that tests can see the program without it.
    explicit LoadedLibrary(std::initializer_list<Name> names);
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return m_loaded; }
    // Why loading or the last resolve failed; empty when neither did.
    const QString& error() const { return m_error; }

    // Points pointer at the library's function called name.
    template <typename Pointer> bool resolve(Pointer& pointer, const char* name) {
        pointer = reinterpret_cast<Pointer>(find(name));
        return pointer != nullptr;
    }

private:
    QFunctionPointer find(const char* name);

    QLibrary m_library;
    bool m_loaded = false;
    QString m_error;
};

// A table of function pointers filled from a LoadedLibrary: the api exists only when the
// library loaded and had every function.
template <typename Api> class LoadedApi {
public:
    // resolveAll(LoadedLibrary&, Api&) resolves each member, false when one is missing.
    template <typename ResolveAll>
    LoadedApi(std::initializer_list<LoadedLibrary::Name> names, ResolveAll resolveAll)
        : m_library(names) {
        m_ready = m_library.loaded() && resolveAll(m_library, m_api);
    }

    const Api* api() const { return m_ready ? &m_api : nullptr; }
    const QString& error() const { return m_library.error(); }

private:
    LoadedLibrary m_library;
    Api m_api;
    bool m_ready = false;
};

} // namespace pelomir
