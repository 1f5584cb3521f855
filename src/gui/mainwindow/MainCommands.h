#pragma once
// Puts every tool of the main window on it (bars, drop-downs, pop-ups) and the
// mouse handling on its design tree, and lets the About tool show the About box.

namespace plenara {

class CommandBars;
class frmMain;

CommandBars* InstallMainCommands(frmMain* window);

} // namespace plenara
