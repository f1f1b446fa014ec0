#pragma once

#include "features/ImportHandler.h"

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

// Runs the gesture that starts an import and waits for its outcome; a small picture may be in
// before the gesture has returned. True when the box took the picture.
template <typename Gesture>
bool importBy(ImportHandler& importer, Gesture gesture, int timeoutMs = 60000) {
    QSignalSpy ended(&importer, &ImportHandler::finished);
    gesture();
    if (ended.isEmpty() && !ended.wait(timeoutMs)) {
        return false;
    }
    return ended.takeFirst().at(0).toBool();
}

// Reads the file for the layer as the import buttons do, and waits for the outcome.
inline bool importFile(ImportHandler& importer, Layer layer, const QString& path) {
    return importer.loadFile(layer, path) && waitForImport(importer);
}

} // namespace pelomir::test
