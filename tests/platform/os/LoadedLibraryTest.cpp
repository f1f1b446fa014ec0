/*
 * Checks finding a shared library by trying names in turn and filling a struct of function
 * pointers from it, using libpng as one that is sure to load. LoadedApi hands out the struct only
 * when a library loaded and its callback resolved what it asked for.
 */
#include "platform/os/LoadedLibrary.h"

#include <QTest>

namespace pelomir {

namespace {

// libpng, which the program links, under its names on Linux and Windows.
const std::initializer_list<LoadedLibrary::Name> kPng = {{"png16", 16}, {"libpng16"}};

struct PngApi {
    unsigned (*png_access_version_number)() = nullptr;
    int (*noSuchFunction)() = nullptr;
};

} // namespace

class LoadedLibraryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takesTheFirstNameThatLoads() {
        // The first name cannot load, so success proves that the later ones are tried.
        LoadedLibrary library({{"pelomir-no-such-library"}, {"png16", 16}, {"libpng16"}});
        QVERIFY2(library.loaded(), qPrintable(library.error()));
        PngApi api;
        QVERIFY(library.resolve(api.png_access_version_number, "png_access_version_number"));
        // libpng counts major * 10000 + minor * 100 + release, so 10600 is 1.6.0.
        QVERIFY(api.png_access_version_number() >= 10600);
    }

    void anApiMissingAFunctionIsNone() {
        const LoadedApi<PngApi> whole(kPng, [](LoadedLibrary& library, PngApi& api) {
            return library.resolve(api.png_access_version_number, "png_access_version_number");
        });
        QVERIFY(whole.api());
        // The first function resolves and the second does not: one gap withholds the whole struct,
        // and the error names the function.
        const LoadedApi<PngApi> lacking(kPng, [](LoadedLibrary& library, PngApi& api) {
            return library.resolve(api.png_access_version_number, "png_access_version_number") &&
                   library.resolve(api.noSuchFunction, "pelomirNoSuchFunction");
        });
        QVERIFY(!lacking.api());
        QVERIFY(lacking.error().contains(QLatin1String("pelomirNoSuchFunction")));
    }

    void noLibraryNoApi() {
        const LoadedApi<PngApi> none({{"pelomir-no-such-library"}, {"pelomir-nor-this", 3}},
                                     [](LoadedLibrary&, PngApi&) { return true; });
        QVERIFY(!none.api());
        QVERIFY(!none.error().isEmpty());
    }
};

} // namespace pelomir

QTEST_GUILESS_MAIN(pelomir::LoadedLibraryTest)
#include "LoadedLibraryTest.moc"
