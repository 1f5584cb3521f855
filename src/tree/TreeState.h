#pragma once
// What the tree keeps between one call and the next and the parts above it read:
// the re-entry flags, the clipboard, the drag state and the open job's link to the
// load program. One instance; it is put back to its start values with the core's
// state (ResetAppState()).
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

    // The open job's link to the load program: the load program's open job
    // (CalorinTempJob) or one of its saved jobs (CalorinJob).
    QString CalorinTempJob;
    QString CalorinJob;
};

TreeState& treeState();

} // namespace plenara
