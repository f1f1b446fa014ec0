#pragma once

namespace pelomir {

class RunTime;

// The pointer moved over the icon box: ask its window to follow the pointer
// as a window follows a press on its caption. Without the left button held
// the request moves nothing.
void dragIconBox(RunTime& runTime);

} // namespace pelomir
