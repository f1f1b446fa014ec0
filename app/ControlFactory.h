#pragma once

#include <memory>

namespace pelomir {

class SkinControl;
class SkinFrame;
class SkinWindow;
struct ControlDescription;

// The skin control of the window description, with the skin's settings but its images.
std::unique_ptr<SkinFrame> makeSkinFrame(const ControlDescription& d);
// A visual control of the description on the window, with its caption, colours, font, place,
// tool tip and accessible name; nullptr for a kind that is no widget.
SkinControl* makeControlWidget(const ControlDescription& d, SkinWindow* window);

} // namespace pelomir
