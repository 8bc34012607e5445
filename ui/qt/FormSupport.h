// Building a window from its design: a group's controls placed in its client area.
#pragma once

class QGroupBox;

namespace kelvorn_ui {

// The design places a group's controls relative to its client area, inside the frame and below
// the caption's line, whose sizes depend on the style; this moves them there.
void PlaceInClientArea(QGroupBox* group);

}  // namespace kelvorn_ui
