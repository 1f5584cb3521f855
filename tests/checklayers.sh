#!/usr/bin/env bash
# The layers are folders: fails when an include runs against the arrows
# (app -> gui -> subsystem logic -> sizing -> core) or a library outside src/gui
# links Qt Widgets or Qt PrintSupport.
src=${1:?usage: checklayers.sh SRC}
cd "$src" || exit 2
bad=0
report() { echo "$1"; bad=1; }
while IFS= read -r f; do
  report "outside src/gui includes from it: $f"
done < <(grep -rl '#include "gui/' . --include=*.cpp --include=*.h | sed 's|^\./||' | grep -v '^gui/\|^app/')
while IFS= read -r line; do
  report "src/core includes another folder: $line"
done < <(grep -rn '#include "[A-Za-z_]*/' core --include=*.cpp --include=*.h | grep -v '#include "core/')
while IFS= read -r line; do
  report "sizing includes above it: $line"
done < <(grep -rn '#include "[A-Za-z_]*/' sizing --include=*.cpp --include=*.h | grep -v '#include "\(core\|sizing\)/')
while IFS= read -r f; do
  report "links Qt Widgets or PrintSupport outside src/gui: $f"
done < <(grep -rl 'Qt6::Widgets\|Qt6::PrintSupport' . --include=CMakeLists.txt | sed 's|^\./||' | grep -v '^gui/')
while IFS= read -r f; do
  report "widget header outside src/gui: $f"
done < <(grep -rlE '#include <Q(Widget|Dialog|MainWindow|Action|LineEdit|Label|PushButton|Menu|TreeView|TableWidget|Printer|PrintDialog|MessageBox|FileDialog|ApplicationStatic)>' . --include=*.cpp --include=*.h | sed 's|^\./||' | grep -v '^gui/')
[ $bad = 0 ] && echo "layers: 1 passed, 0 failed" || echo "layers: 0 passed, 1 failed"
exit $bad
