#include "features/DragHandler.h"

#include "features/ControlNames.h"
#include "platform/PropertyIds.h"
#include "platform/RunTime.h"

namespace pelomir {

void dragIconBox(RunTime& runTime) {
    const WindowHandle handle = runTime.windowHandle(names::IconBox);
    runTime.sendMessage(handle, msg::NonClientLeftButtonDown, msg::HitCaption, 0);
}

} // namespace pelomir
