/*
 * Finds the icon box's window by its control name and sends it a synthetic caption press.
 */
#include "features/DragHandler.h"

#include "features/ControlNames.h"
#include "platform/os/PropertyIds.h"
#include "platform/os/RunTime.h"

namespace pelomir {

void dragIconBox(RunTime& runTime) {
    const WindowHandle handle = runTime.windowHandle(names::IconBox);
    runTime.sendMessage(handle, msg::NonClientLeftButtonDown, msg::HitCaption, 0);
}

} // namespace pelomir
