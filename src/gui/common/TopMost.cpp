#include "TopMost.h"

#include <QWidget>

namespace plenara {

void SetTopMost(QWidget* window, bool onTop)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window flag hides the window; show it again where it was.
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}

} // namespace plenara
