#pragma once

#include "features/ExportHandler.h"

#include <QSignalSpy>

namespace pelomir::test {

// Runs one export to its end, its questions answered as they are scripted; whether it wrote a
// file. False too when it did not end in time.
inline bool exportAndWait(ExportHandler& exporter, int timeoutMs = 10000) {
    QSignalSpy done(&exporter, &ExportHandler::finished);
    exporter.exportAvatar();
    if (done.isEmpty() && !done.wait(timeoutMs)) {
        return false;
    }
    return done.first().first().toBool();
}

} // namespace pelomir::test
