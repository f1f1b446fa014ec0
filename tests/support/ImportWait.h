#pragma once

#include "features/ImportHandler.h"

#include <QFile>
#include <QSignalSpy>

namespace pelomir::test {

// Waits for the import under way to end, its message box (if any) driven meanwhile. True when
// the box took the picture; false at once when no import runs.
inline bool waitForImport(ImportHandler& importer, int timeoutMs = 60000) {
    if (!importer.busy()) {
        return false;
    }
    QSignalSpy ended(&importer, &ImportHandler::finished);
    if (!ended.wait(timeoutMs)) {
        return false;
    }
    return ended.takeFirst().at(0).toBool();
}

// Reads the file for the layer as the import buttons do, and waits for the outcome.
inline bool importFile(ImportHandler& importer, Layer layer, const QString& path) {
    return importer.loadFile(layer, path) && waitForImport(importer);
}

// Whether the layer holds what a decode of the file's bytes gives: a picture imported from a
// file keeps no bytes to compare.
inline bool showsFile(const AvatarDocument& document, Layer layer, const QString& path) {
    QFile file(path);
    const PictureRef want =
        file.open(QIODevice::ReadOnly) ? holdPicture(file.readAll()).picture : nullptr;
    const PictureRef& held = document.picture(layer);
    return want && held && held->image() == want->image();
}

} // namespace pelomir::test
