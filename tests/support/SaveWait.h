#pragma once

#include "features/SaveHandler.h"

#include <QSignalSpy>

namespace pelomir::test {

// Saves as the save button does and waits until the save's message has been shown. False when
// no save started or it did not end in time.
inline bool saveAndWait(SaveHandler& save, int timeoutMs = 30000) {
    QSignalSpy ended(&save, &SaveHandler::finished);
    return save.save() && (!ended.isEmpty() || ended.wait(timeoutMs));
}

} // namespace pelomir::test
