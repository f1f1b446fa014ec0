/*
 * Tells pictures from other files by the name's ending alone or by a signature in the first bytes.
 * Files and data in memory go through the same signature test, and a hook shared under a mutex
 * runs just before a file is read.
 */
#include "features/PictureIntake.h"

#include "platform/imaging/PictureSignature.h"
#include "platform/os/BoundedFileReader.h"

#include <QFileInfo>
#include <mutex>

namespace pelomir {

namespace {

std::mutex g_hookMutex;
std::function<void(const QString&)> g_headReadHook;

void headReadBegins(const QString& path) {
    std::function<void(const QString&)> hook;
    {
        // Only the copy is made under the lock: a hook that holds the read would otherwise block
        // the setter, and one that calls the setter would deadlock.
        const std::lock_guard lock(g_hookMutex);
        hook = g_headReadHook;
    }
    if (hook) {
        hook(path);
    }
}

} // namespace

void setHeadReadHookForTesting(std::function<void(const QString& path)> hook) {
    const std::lock_guard lock(g_hookMutex);
    g_headReadHook = std::move(hook);
}

bool hasPictureName(const QString& path) {
    static const QStringList endings{"jpg",  "jpeg", "jpe",  "jfif", "png",  "bmp",  "gif", "tif",
                                     "tiff", "ico",  "webp", "heic", "heif", "avif", "jxl"};
    // Only the part after the last dot counts: "a.PNG" passes, "a.png.txt" does not.
    return endings.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool isPictureHead(QByteArrayView head) {
    return PictureSignature::of(head) != PictureFormat::None;
}

bool isPictureFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false; // a pipe would block the open
    }
    headReadBegins(path);
    // Stays false unless the callback runs and finds a signature.
    bool named = false;
    BoundedFileReader::read(path, PictureSignature::kHeadBytes, PictureSignature::kHeadBytes,
                            [&named](QByteArrayView head) {
                                named = isPictureHead(head);
                                return false; // the head is all it takes
                            });
    return named;
}

} // namespace pelomir
