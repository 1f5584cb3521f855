#!/usr/bin/env bash
# The layers are folders: fails when an include runs against the arrows
# (app -> gui -> subsystem logic -> sizing -> core) or a library outside src/gui
# links Qt Widgets or Qt PrintSupport. The build runs it, so does the LayerRules
# test. A header-only arrow is seen by no linker; the *_linkcheck libraries catch
# the calls.
src=${1:?usage: checklayers.sh SRC}
cd "$src" || exit 2
bad=0
report() { echo "$1"; bad=1; }

# arrows ROOT RULE...: each RULE is "folder: the folders it may include from".
# Every folder under ROOT needs a rule. A quoted include "x/..." (under ROOT other
# than ".", "ROOT/x/...") in a file below ROOT/folder must name the folder itself
# or one of the folders of its rule.
arrows() {
  local root=$1 prefix="" rule dir folder file line target
  shift
  [ "$root" = . ] || prefix="$root/"
  local -a folders=()
  local -A allowed=()
  for rule in "$@"; do
    folders+=("${rule%%:*}")
    allowed[${rule%%:*}]=" ${rule%%:*} ${rule#*:} "
  done
  for dir in "$root"/*/; do
    folder=$(basename "$dir")
    [ -n "${allowed[$folder]+set}" ] || report "${prefix}$folder has no rule in checklayers.sh"
  done
  for folder in "${folders[@]}"; do
    [ -d "$root/$folder" ] || continue
    while IFS=: read -r file line target; do
      [[ ${allowed[$folder]} == *" $target "* ]] ||
        report "${prefix}$folder includes from ${prefix}$target: ${file#./}:$line"
    done < <(grep -rnoE "^\s*#\s*include\s*\"$prefix[^\"/]+/" "$root/$folder" --include='*.cpp' --include='*.h' |
               sed -E "s|:\s*#\s*include\s*\"$prefix([^/]+)/\$|:\1|")
  done
}

# The folders of src/, each with the folders it may include from: the table in
# src/CMakeLists.txt, which each folder's target_link_libraries follows.
arrows . \
  "core:" \
  "sizing: core" \
  "tree: core sizing" \
  "editors: core sizing tree" \
  "jobinfo: core tree" \
  "reports: core sizing tree jobinfo" \
  "backup: core tree" \
  "gui: core tree editors jobinfo reports backup" \
  "app: core gui"

while IFS= read -r f; do
  report "links Qt Widgets or PrintSupport outside src/gui: $f"
done < <(grep -rl 'Qt6::Widgets\|Qt6::PrintSupport' . --include=CMakeLists.txt | sed 's|^\./||' | grep -v '^gui/')
while IFS= read -r f; do
  report "widget header outside src/gui: $f"
done < <(grep -rlE '#include <Q(Widget|Dialog|MainWindow|Action|LineEdit|Label|PushButton|Menu|TreeView|TableWidget|Printer|PrintDialog|MessageBox|FileDialog|ApplicationStatic)>' . --include=*.cpp --include=*.h | sed 's|^\./||' | grep -v '^gui/')

# Inside src/gui the main window uses the subsystem windows and they use common;
# nothing points back up or sideways.
arrows gui \
  "mainwindow: editors jobinfo reports backup common" \
  "editors: common" \
  "jobinfo: common" \
  "reports: common" \
  "backup: common" \
  "common:"
[ $bad = 0 ] && echo "layers: 1 passed, 0 failed" || echo "layers: 0 passed, 1 failed"
exit $bad
