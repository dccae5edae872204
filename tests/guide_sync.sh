#!/usr/bin/env bash
# Keeps the user guide's worked examples identical to the golden cases that run them: every
# code block of the guide must carry a marker naming the case files it shows, and each block
# must equal those files byte for byte, so the guide cannot drift from the program.
#
# Markers are HTML comments on the line right before what they mark:
#   <!-- case: NAME [NAME...] file: PATH [skip: N] -->   before a fenced block: the block equals
#                      tests/cases/NAME/PATH without its first N lines (for a transcript shown
#                      after its banner line), for every NAME listed
#   <!-- case: NAME command -->   before a line "Command: `indexer ARGS`": ARGS equal the
#                      case's args file, one argument a line, joined by single spaces
# Every tests/cases/guide-* folder must be named by a command marker, and only once.
#
# Usage: tests/guide_sync.sh docs/guide.md tests/cases
set -u
export LC_ALL=C
guide=$1
cases=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# One manifest line per marker: line number, kind, case names (comma-separated), path, skip;
# each fenced block goes to a file of its own, named by the marker's line number.
awk -v out="$work" '
  function fail(msg) { print "guide line " NR ": " msg > "/dev/stderr"; bad = 1 }
  in_block {
    if ($0 == "```") { in_block = 0; close(block); next }
    print > block; next
  }
  pending_cmd {
    pending_cmd = 0
    if (match($0, /^Command: `[^`]*`/)) {
      print substr($0, 11, RLENGTH - 11) > (out "/" cmd_line ".cmd")
      close(out "/" cmd_line ".cmd")
    } else fail("a command marker is not followed by a line \"Command: `...`\"")
    next
  }
  pending_file {
    pending_file = 0
    if ($0 == "```") { in_block = 1; block = out "/" file_line ".block"; printf "" > block; next }
    fail("a file marker is not followed by a fenced block")
  }
  /^<!-- case: .* -->$/ {
    n = split(substr($0, 12, length($0) - 15), w, " ")
    names = ""; kind = ""; path = ""; skip = 0
    for (i = 1; i <= n; i++) {
      if (w[i] == "command") kind = "command"
      else if (w[i] == "file:" && i < n) { kind = "file"; path = w[++i] }
      else if (w[i] == "skip:" && i < n) skip = w[++i]
      else if (kind == "") names = names (names == "" ? "" : ",") w[i]
      else fail("cannot read the marker")
    }
    if (names == "" || kind == "") { fail("cannot read the marker"); next }
    print NR "\t" kind "\t" names "\t" path "\t" skip > (out "/manifest")
    if (kind == "command") { pending_cmd = 1; cmd_line = NR } else { pending_file = 1; file_line = NR }
    next
  }
  /^```/ { fail("a code block without a case marker"); in_block = 1; block = "/dev/null" }
  END { if (in_block) fail("a code block is not closed"); exit bad }
' "$guide" || status=1

touch "$work/manifest" "$work/commanded"
while IFS=$'\t' read -r line kind names path skip; do
  IFS=, read -r -a list <<< "$names"
  for name in "${list[@]}"; do
    dir=$cases/$name
    if [ ! -d "$dir" ]; then
      echo "guide line $line: no case $name"; status=1; continue
    fi
    if [ "$kind" = command ]; then
      echo "$name" >> "$work/commanded"
      want="indexer"
      if [ -f "$dir/args" ]; then
        while IFS= read -r a; do want+=" $a"; done < "$dir/args"
      fi
      got=$(cat "$work/$line.cmd")
      if [ "$got" != "$want" ]; then
        echo "guide line $line: the command reads \`$got' but case $name runs \`$want'"
        status=1
      fi
    elif [ ! -f "$dir/$path" ]; then
      echo "guide line $line: case $name has no file $path"; status=1
    elif ! cmp -s "$work/$line.block" <(tail -n +"$((skip + 1))" "$dir/$path"); then
      echo "guide line $line: the block differs from $name/$path (guide, case)"
      diff -a -u "$work/$line.block" <(tail -n +"$((skip + 1))" "$dir/$path") | tail -n +3 |
        cat -A | head -40
      status=1
    fi
  done
done < "$work/manifest"

for dir in "$cases"/guide-*/; do
  [ -d "$dir" ] || continue
  name=$(basename "$dir")
  count=$(grep -cxF "$name" "$work/commanded")
  if [ "$count" != 1 ]; then
    echo "case $name is shown by $count command markers in the guide (one expected)"
    status=1
  fi
done

[ $status = 0 ] && echo "guide: every example matches its case"
exit $status
