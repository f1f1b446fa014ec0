#pragma once

#include <QIcon>

namespace pelomir {

// The small pictures of the layers' list buttons, drawn here so that they look alike on every
// desktop: an eye (crossed out while hidden), a padlock (open while unlocked), a cross.
namespace glyphs {

constexpr int kSide = 16;

QIcon eye(bool shown);
QIcon padlock(bool locked);
QIcon cross();

} // namespace glyphs

} // namespace pelomir
