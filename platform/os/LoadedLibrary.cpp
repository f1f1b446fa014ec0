/*
 * Tries library names in order, keeps the first that loads and looks up functions in it. Failures
 * are kept as text in m_error.
 */
#include "platform/os/LoadedLibrary.h"

namespace pelomir {

namespace {

bool leftOut(const char* file) {
    const QByteArray missing = qgetenv("PELOMIR_TEST_MISSING_LIBRARIES");
    // Whole entries are compared, so listing "tiff" does not also leave out "libtiff-6".
    return !missing.isEmpty() && missing.split(',').contains(QByteArray(file));
}

} // namespace

LoadedLibrary::LoadedLibrary(std::initializer_list<Name> names) {
    for (const Name& name : names) {
        if (leftOut(name.file)) {
            m_error = QStringLiteral("%1 is missing (test)").arg(QLatin1String(name.file));
            continue;
        }
        m_library.setFileNameAndVersion(QString::fromLatin1(name.file), name.version);
        if (m_library.load()) {
            m_loaded = true;
            return;
        }
        m_error = m_library.errorString();
    }
}

QFunctionPointer LoadedLibrary::find(const char* name) {
    const QFunctionPointer function = m_library.resolve(name);
    if (!function) {
        // The null pointer returned after this makes resolve() report false.
        m_error = QStringLiteral("%1 lacks %2").arg(m_library.fileName(), QLatin1String(name));
    }
    return function;
}

} // namespace pelomir
