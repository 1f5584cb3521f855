#pragma once
// What the tree's commands keep between one call and the next. One instance; it is
// put back to its start values with the core's state (ResetAppState()).
#include <QString>

namespace plenara {

struct TreeState {
    // Re-entry flags; set them through FlagGuard so they are cleared on every way out.
    bool SuppressEvents = false;
    bool RemovingItem = false;

    // Tree clipboard.
    QString ClipboardKey;
    QString ClipboardMode;
    // The last tablet-mode drop: its source and target, kept apart from the clipboard.
    QString DropSourceKey;
    QString DropTargetKey;
    // "Tablet Drag Mode": a drop asks whether to copy or move.
    bool TabletDrag = false;
};

TreeState& treeState();

} // namespace plenara
