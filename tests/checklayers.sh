#!/usr/bin/env bash
# The layers are folders: fails when an include runs against the arrows
# (app -> gui -> subsystem logic -> sizing -> core), when a folder's
# target_link_libraries and its arrows here differ, or when a library outside
# src/gui links Qt Widgets or Qt PrintSupport. The build runs it, so does the
# LayerRules test. A header-only arrow is seen by no linker; the *_linkcheck
# libraries catch the calls.
src=${1:?usage: checklayers.sh SRC}
cd "$src" || exit 2
bad=0
report() { echo "$1"; bad=1; }

# arrows ROOT RULE...: each RULE is "folder: the folders it may include from".
# Every folder under ROOT needs a rule. An include "x/..." or <x/...> (under ROOT
# other than ".", "ROOT/x/...") in a file below ROOT/folder must name the folder
# itself or one of the folders of its rule. <x/...> of a name that is no folder
# under ROOT is a system or Qt header (<sys/stat.h>, <QtCore/QString>).
arrows() {
  local root=$1 prefix="" rule dir folder file line quote target
  shift
  [ "$root" = . ] || prefix="$root/"
  local -a folders=()
  local -A allowed=()
  for rule in "$@"; do
    folders+=("${rule%%:*}")
    allowed[${rule%%:*}]=" ${rule%%:*} ${rule#*:} "
  done
  for dir in "$root"/*/; do
    [ -d "$dir" ] || continue
    folder=$(basename "$dir")
    [ -n "${allowed[$folder]+set}" ] || report "${prefix}$folder has no rule in checklayers.sh"
  done
  for folder in "${folders[@]}"; do
    [ -d "$root/$folder" ] || continue
    while IFS=: read -r file line quote target; do
      [ "$quote" = '<' ] && [ ! -d "$root/$target" ] && continue
      [[ ${allowed[$folder]} == *" $target "* ]] ||
        report "${prefix}$folder includes from ${prefix}$target: ${file#./}:$line"
    done < <(grep -rnoE "^\s*#\s*include\s*[\"<]$prefix[^\"<>/]+/" "$root/$folder" --include='*.cpp' --include='*.h' |
               sed -E "s|:\s*#\s*include\s*([\"<])$prefix([^/]+)/\$|:\1:\2|")
  done
}

# links RULE...: each folder's library must name in its target_link_libraries
# exactly the folders of its rule (src/app's library is plenara, the others
# plenara_<folder>), so that the linker and this check hold the same arrows.
links() {
  local rule folder lib line text word
  local -a words
  for rule in "$@"; do
    folder=${rule%%:*}
    [ -d "$folder" ] || continue
    [ "$folder" = app ] && lib=plenara || lib=plenara_$folder
    local -A linked=()
    text=""
    if [ -f "$folder/CMakeLists.txt" ]; then
      while IFS= read -r line || [ -n "$line" ]; do text+=" ${line%%#*}"; done <"$folder/CMakeLists.txt"
    fi
    while [[ $text =~ target_link_libraries[[:space:]]*\(([^\)]*)\) ]]; do
      text=${text#*"${BASH_REMATCH[0]}"}
      read -ra words <<<"${BASH_REMATCH[1]}"
      [ "${words[0]}" = "$lib" ] || continue
      for word in "${words[@]:1}"; do
        case $word in
          plenara) linked[app]=1 ;;
          plenara_*) linked[${word#plenara_}]=1 ;;
        esac
      done
    done
    for word in ${rule#*:}; do
      [ -n "${linked[$word]+set}" ] || report "$folder: $lib does not link $([ "$word" = app ] && echo plenara || echo "plenara_$word"), an arrow in checklayers.sh"
      unset "linked[$word]"
    done
    for word in "${!linked[@]}"; do
      report "$folder: $lib links $([ "$word" = app ] && echo plenara || echo "plenara_$word"), which its arrows in checklayers.sh do not allow"
    done
    unset linked
  done
}

# The folders of src/, each with the folders it may include from and link: the
# table in src/CMakeLists.txt and the README.
top=(
  "core:"
  "sizing: core"
  "tree: core sizing"
  "editors: core sizing tree"
  "jobinfo: core tree"
  "reports: core sizing tree jobinfo"
  "backup: core tree"
  "gui: core tree editors jobinfo reports backup"
  "app: core gui"
)
arrows . "${top[@]}"
links "${top[@]}"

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
