#pragma once
class QWidget;

namespace plenara {

// Keeps a window above all windows that are not topmost (or takes it out of that
// group); its position and size stay as they are.
void SetTopMost(QWidget* window, bool onTop);

} // namespace plenara
