#!/usr/bin/env bash
# The layers are folders. On a configured and built tree this judges what the
# compiler included and what CMake links, not how either is spelled:
# - every compile of the build (compile_commands.json) is preprocessed again with
#   -dI; the line markers tell which file each #include was made from and which
#   file it entered, and an include that a guard or #pragma once skipped is looked
#   up along the compiler's own search list (-v). Each include made from a file
#   under src/ must follow the arrows of that file's folder; a header read from
#   outside src/ (the build tree, a file beside src/ or directly in it) counts
#   as part of the nearest folder's file that brought it in. A file under src/
#   compiles into its own folder's library only, and only src/gui (and src/app,
#   which may use it) reads Qt Widgets or PrintSupport headers.
# - a fresh configure with --graphviz gives each library's direct links as CMake
#   resolved them (variables, generator expressions, link_libraries(), a link
#   made from another directory); each folder's library links exactly the folders
#   of its arrows, seen through any non-folder target in between, and only
#   plenara_gui reaches Qt Widgets or PrintSupport.
# The table is not transitive: gui may include a tree header that includes a
# sizing header, but not a sizing header itself. The LayerRules test runs this.
set -u
if [ "${1-}" = --one ]; then mode=one; shift; else mode=all; fi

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
# Inside src/gui the main window uses the subsystem windows and they use common;
# nothing points back up or sideways. The gui library is one: these are includes only.
gui=(
  "mainwindow: editors jobinfo reports backup common"
  "editors: common"
  "jobinfo: common"
  "reports: common"
  "backup: common"
  "common:"
)

# One compile, preprocessed again: prints "I<TAB>context<TAB>child's folder<TAB>
# child<TAB>where" for each include of a file under src/ from another folder
# ("" for a file in no folder), and "W<TAB>context<TAB>where<TAB>header" for a Qt
# Widgets or PrintSupport header entered from outside those modules.
read -r -d '' edges <<'AWK'
function norm(p,   n, a, i, k, r, seg) {
  if (substr(p, 1, 1) == "<") return p
  if (substr(p, 1, 1) != "/") p = dir "/" p
  n = split(p, a, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (a[i] == "" || a[i] == ".") continue
    if (a[i] == "..") { if (k > 0) k--; continue }
    seg[++k] = a[i]
  }
  r = ""
  for (i = 1; i <= k; i++) r = r "/" seg[i]
  return r == "" ? "/" : r
}
# "-": outside src/; "": in src/ but in no folder (src/x.h, src/gui/x.h).
function layer(p,   n, a) {
  if (index(p, src "/") != 1) return "-"
  n = split(substr(p, length(src) + 2), a, "/")
  if (n == 1) return ""
  if (a[1] != "gui") return a[1]
  return n == 2 ? "" : "gui/" a[2]
}
function rel(p) { return index(p, src "/") == 1 ? substr(p, length(src) + 2) : p }
function curline(d) { return ML[d] + (out - MO[d] - 1) }
function where(d, line,   a, w) {
  a = A[d]
  if (a == d) return rel(P[d]) ":" line
  w = (a == 0 ? main : rel(P[a]) ":" IL[a])
  return w " through " rel(P[d]) ":" line
}
function edge(d, child, line,   k) {
  k = layer(child)
  if (C[d] == "") return
  if (k != "-" && k != C[d]) print "I\t" C[d] "\t" k "\t" rel(child) "\t" where(d, line)
  if (child ~ /\/Qt(Widgets|PrintSupport)\// && P[d] !~ /\/Qt(Widgets|PrintSupport)\//)
    print "W\t" C[d] "\t" where(d, line) "\t" child
}
function dirname(p) { sub(/\/[^\/]*$/, "", p); return p == "" ? "/" : p }
# The file an include that entered nothing had named: the first file along the
# search list that exists under src/ or was entered before (only a file read
# already is skipped by its guard or #pragma once).
function resolve(kind, name, parent, nxt,   key, n, i, from, best, p, c) {
  if (substr(name, 1, 1) == "/") return norm(name)
  key = kind SUBSEP name SUBSEP nxt SUBSEP (kind == "q" || nxt ? parent : "")
  if (key in cache) return cache[key]
  n = 0
  if (kind == "q" && !nxt) c[++n] = dirname(parent)
  from = 1
  if (nxt) {
    best = 0
    for (i = 1; i <= ns; i++)
      if (index(parent, S[i] "/") == 1 && length(S[i]) > best) { best = length(S[i]); from = i + 1 }
  }
  for (i = from; i <= ns; i++) if (kind == "q" || i > nq) c[++n] = S[i]
  for (i = 1; i <= n; i++) {
    p = norm(c[i] "/" name)
    if (p in srcfile || p in entered) return cache[key] = p
  }
  return ""
}
function skipped(   p) {
  if (!pend) return
  pend = 0
  p = resolve(pkind, pname, P[d], pnext)
  if (p != "") edge(d, p, pline)
}
FILENAME == ARGV[1] { srcfile[$0] = 1; next }
FILENAME == ARGV[2] {
  if ($0 ~ /^#include "\.\.\." search starts here:/) { mode = "q"; next }
  if ($0 ~ /^#include <\.\.\.> search starts here:/) { mode = "a"; nq = ns; next }
  if ($0 ~ /^End of search list/) { mode = ""; next }
  if (mode != "" && substr($0, 1, 1) == " ") {
    s = substr($0, 2); sub(/ \(framework directory\)$/, "", s)
    S[++ns] = norm(s)
  }
  next
}
{
  c = index($0, ":"); out = substr($0, 1, c - 1) + 0; t = substr($0, c + 1)
  if (t ~ /^# [0-9]+ "/) {
    q1 = index(t, "\""); r = substr(t, q1 + 1); q2 = length(r)
    while (q2 > 0 && substr(r, q2, 1) != "\"") q2--
    file = norm(substr(r, 1, q2 - 1)); flags = substr(r, q2 + 1)
    num = substr(t, 3, q1 - 4) + 0
    split(flags, f, " ")
    if (d == 0) {
      d = 1; P[1] = file; k = layer(file)
      if (k != "-" && k != "") { C[1] = k; A[1] = 1 } else { C[1] = ctx; A[1] = 0 }
      ML[1] = num; MO[1] = out
    } else if (f[1] == "1") {
      if (pend) { line = pline; pend = 0 } else line = curline(d)
      edge(d, file, line)
      IL[d] = line
      d++; P[d] = file; entered[file] = 1; k = layer(file)
      if (k != "-" && k != "") { C[d] = k; A[d] = d } else { C[d] = C[d - 1]; A[d] = A[d - 1] }
      ML[d] = num; MO[d] = out
    } else if (f[1] == "2") {
      skipped()
      while (d > 1 && P[d] != file) d--
      ML[d] = num; MO[d] = out
    } else {
      P[d] = file; ML[d] = num; MO[d] = out
    }
    next
  }
  skipped()
  if (match(t, /^#(include|include_next|import) [<"]/)) {
    pend = 1; pnext = (t ~ /^#include_next/)
    s = substr(t, RLENGTH); pkind = (substr(s, 1, 1) == "<" ? "a" : "q")
    pname = substr(s, 2, length(s) - 2)
    pline = curline(d)
  }
}
END { skipped() }
AWK

if [ $mode = one ]; then
  # --one WORK N: preprocess the compile on line N of WORK/units.
  work=$1 n=$2
  IFS=$'\t' read -r layer dir file command < <(sed -n "${n}p" "$work/units")
  # A compile of no folder's library (a test's) is judged only where it reads src/.
  [ "$layer" = - ] && layer=""
  eval "words=($command)"
  args=()
  skip=0
  for w in "${words[@]}"; do
    if [ $skip = 1 ]; then skip=0; continue; fi
    case $w in
      -o | -MF | -MT | -MQ) skip=1 ;;
      -c | -MD | -MMD) ;;
      *) args+=("$w") ;;
    esac
  done
  # A compiler launcher (ccache) stands before the compiler.
  [ "${args[0]##*/}" = ccache ] && args=("${args[@]:1}")
  # Directives only is twice as fast; a header that reads __COUNTER__ in an #if
  # needs the whole preprocessor.
  pp() { (set -o pipefail && cd "$dir" && "${args[@]}" -E "$@" -dI -v -o - 2>"$work/err.$n" | grep -n '^#' >"$work/pp.$n"); }
  pp -fdirectives-only || pp ||
    { echo "F	$file: the preprocessor failed: $(tail -3 "$work/err.$n" | tr '\n' ' ')" >"$work/edges.$n"; exit 0; }
  awk -v src="$source_src" -v dir="$dir" -v ctx="$layer" -v main="$file" "$edges" \
    "$work/srcfiles" "$work/err.$n" "$work/pp.$n" >"$work/edges.$n"
  rm -f "$work/pp.$n" "$work/err.$n"
  exit 0
fi

build=${1:?usage: checklayers.sh BUILD (a configured and built tree with compile_commands.json)}
build=$(cd "$build" && pwd) || exit 2
cache=$build/CMakeCache.txt
cacheval() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -1; }
source=$(cacheval CMAKE_HOME_DIRECTORY)
src=$source/src
[ -d "$src" ] || { echo "no src/ beside $cache"; exit 2; }
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
bad=0
report() { echo "$1"; bad=1; }

declare -A allowed=() guiallowed=()
for rule in "${top[@]}"; do allowed[${rule%%:*}]=" ${rule#*:} "; done
for rule in "${gui[@]}"; do guiallowed[${rule%%:*}]=" ${rule#*:} "; done
for d in "$src"/*/; do
  [ -d "$d" ] || continue
  f=$(basename "$d")
  [ -n "${allowed[$f]+set}" ] || report "$f has no rule in checklayers.sh"
done
for d in "$src"/gui/*/; do
  [ -d "$d" ] || continue
  f=$(basename "$d")
  [ -n "${guiallowed[$f]+set}" ] || report "gui/$f has no rule in checklayers.sh"
done
libof() { [ "$1" = app ] && echo plenara || echo "plenara_$1"; }

# --- Links: each folder's library against its arrows, as CMake resolved them.
conf=$work/conf
mkdir -p "$conf"
printf 'set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n' \
  >"$conf/CMakeGraphVizOptions.cmake"
opts=(-G "$(cacheval CMAKE_GENERATOR)" -DCMAKE_BUILD_TYPE="$(cacheval CMAKE_BUILD_TYPE)"
  -DCMAKE_CXX_COMPILER="$(cacheval CMAKE_CXX_COMPILER)")
for v in CMAKE_PREFIX_PATH $(sed -n 's/^\(PLENARA_[A-Z_]*\):BOOL=.*/\1/p' "$cache"); do
  val=$(cacheval "$v")
  [ -n "$val" ] && opts+=("-D$v=$val")
done
if ! "$(cacheval CMAKE_COMMAND)" -S "$source" -B "$conf" "${opts[@]}" --graphviz="$work/links.dot" >"$work/conf.log" 2>&1; then
  report "the link check could not configure the project again: $(tail -5 "$work/conf.log" | tr '\n' ' ')"
fi
# "A -> B" for each direct link, from the comments CMake writes on the edges.
sed -n 's|^ *"node[0-9]*" -> "node[0-9]*".*// \(.*\)$|\1|p' "$work/links.dot" 2>/dev/null >"$work/links"
# The folder a link item names: a folder's target, its archive or -l name.
folderof() {
  local base=${1##*/}
  base=${base#-l}
  base=${base#lib}
  base=${base%%.so*}
  base=${base%.a}
  case $base in
    plenara) echo app ;;
    plenara_*) [ -n "${allowed[${base#plenara_}]+set}" ] && echo "${base#plenara_}" ;;
  esac
}
declare -A out=()
while IFS= read -r l; do out[${l%% -> *}]+="${l#* -> }"$'\n'; done <"$work/links"
for rule in "${top[@]}"; do
  folder=${rule%%:*}
  [ -d "$src/$folder" ] || continue
  lib=$(libof "$folder")
  declare -A linked=() seen=()
  queue=("$lib")
  seen[$lib]=1
  while [ ${#queue[@]} -gt 0 ]; do
    node=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r next; do
      [ -n "$next" ] || continue
      f=$(folderof "$next")
      if [ -n "$f" ]; then
        [ "$f" = "$folder" ] || linked[$f]="$next$([ "$node" = "$lib" ] || echo " (through $node)")"
      elif [ -z "${seen[$next]+set}" ]; then
        seen[$next]=1
        queue+=("$next")
        case $next in
          Qt6::Widgets | Qt6::PrintSupport | Qt::Widgets | Qt::PrintSupport)
            [ "$folder" = gui ] ||
              report "links Qt Widgets or PrintSupport outside src/gui: $lib links $next$([ "$node" = "$lib" ] || echo " through $node")" ;;
        esac
      fi
    done <<<"${out[$node]-}"
  done
  for word in ${rule#*:}; do
    [ -d "$src/$word" ] || continue
    [ -n "${linked[$word]+set}" ] || report "$folder: $lib does not link $(libof "$word"), an arrow in checklayers.sh"
    unset "linked[$word]"
  done
  for word in "${!linked[@]}"; do
    report "$folder: $lib links ${linked[$word]}, which its arrows in checklayers.sh do not allow"
  done
  unset linked seen
done

# --- Includes: every compile of the build, preprocessed again.
[ -f "$build/compile_commands.json" ] || { report "no compile_commands.json in $build"; }
find "$src" -type f >"$work/srcfiles"
# compile_commands.json as "directory<TAB>file<TAB>command" lines.
awk '
  function val(s) {
    sub(/^[^:]*: *"/, "", s); sub(/",? *$/, "", s)
    gsub(/\\\\/, "\001", s); gsub(/\\"/, "\"", s); gsub(/\001/, "\\", s)
    return s
  }
  /^ *"directory":/ { d = val($0) }
  /^ *"command":/ { c = val($0) }
  /^ *"file":/ { f = val($0) }
  /^ *}/ { print d "\t" f "\t" c; d = c = f = "" }
' "$build/compile_commands.json" 2>/dev/null >"$work/commands"
: >"$work/units"
while IFS=$'\t' read -r dir file command; do
  [ -n "$command" ] || continue
  target=$(sed -n 's|.* -o [^ ]*CMakeFiles/\([^/ ]*\)\.dir/.*|\1|p' <<<"$command")
  layer=""
  case $target in
    plenara) layer=app ;;
    plenara_*) [ -n "${allowed[${target#plenara_}]+set}" ] && layer=${target#plenara_} ;;
  esac
  case $file in
    "$src"/*)
      rel=${file#"$src"/}
      home=${rel%%/*}
      [ "$home" = "$rel" ] && home=""
      if [ -z "$home" ]; then
        report "$rel lies in no folder of src/ and is compiled into ${target:-a target}"
      elif [ "$home" != "$layer" ]; then
        report "$rel is compiled into ${target:-another target}, not into $(libof "$home")"
      fi ;;
  esac
  printf '%s\t%s\t%s\t%s\n' "${layer:--}" "$dir" "$file" "$command" >>"$work/units"
done <"$work/commands"
export source_src=$src
n=$(wc -l <"$work/units")
jobs=${LAYERCHECK_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$n" -gt 0 ] && seq 1 "$n" | xargs -P "$jobs" -n 1 bash "$0" --one "$work"
cat "$work"/edges.* 2>/dev/null | sort -u >"$work/edges"

# Judge the includes against the arrows; "gui" alone (a compile of the build tree
# that belongs to plenara_gui) is held to the outer table only.
tops=""
for rule in "${top[@]}"; do tops+="${rule%%:*}=${rule#*:};"; done
guis=""
for rule in "${gui[@]}"; do guis+="${rule%%:*}=${rule#*:};"; done
while IFS= read -r line; do report "$line"; done < <(awk -F'\t' -v tops="$tops" -v guis="$guis" '
  function table(s, t,   n, a, i, kv) {
    n = split(s, a, ";")
    for (i = 1; i <= n; i++) if (a[i] != "") { split(a[i], kv, "="); t[kv[1]] = " " kv[2] " " }
  }
  BEGIN { table(tops, up); table(guis, down) }
  $1 == "F" { print $2; next }
  $1 == "W" {
    split($2, c, "/")
    if (c[1] != "gui" && index(up[c[1]], " gui ") == 0 && match($4, /Qt(Widgets|PrintSupport)\/.*/))
      print c[1] " includes a Qt Widgets or PrintSupport header: " $3 " (" substr($4, RSTART) ")"
    next
  }
  $1 == "I" {
    nc = split($2, c, "/"); nk = split($3, k, "/")
    if (!(c[1] in up)) next
    if ($3 == "") { print c[1] " includes " $4 ", which lies in no folder of src/: " $5; next }
    if (c[1] != k[1]) {
      if (index(up[c[1]], " " k[1] " ") == 0) print c[1] " includes from " k[1] ": " $5
    } else if (nc == 2 && nk == 2 && c[2] != k[2] && (c[2] in down) && index(down[c[2]], " " k[2] " ") == 0)
      print $2 " includes from " $3 ": " $5
  }
' "$work/edges")

[ $bad = 0 ] && echo "layers: 1 passed, 0 failed" || echo "layers: 0 passed, 1 failed"
exit $bad
