#!/usr/bin/env bash
# Runs one golden case: copies the case folder to a fresh directory, runs indexer there with
# argument 0 set to "indexer", and compares the standard streams, the exit status and every
# file the run created or changed with the case's expected/ folder, byte for byte.
#
# A case folder holds:
#   args            the arguments, one a line (optional: no arguments)
#   stdin           the standard input (optional: empty)
#   stdin-from      instead of stdin, one line naming a file of the work directory (an input of
#                   the case or a file setup made) that is the standard input itself, the very
#                   file and not a copy, for runs that must tell their input from their outputs
#   stdout-to       one line naming a character device (such as /dev/full) that the standard
#                   output goes to instead of being captured; the case then has no
#                   expected/stdout
#   closed          the standard streams the run starts without, one a line (stdin, stdout,
#                   stderr); what a closed one would have shown is empty
#   env             VAR=value lines added to the environment (optional)
#   setup           a bash script run in the work directory before indexer (optional); it finds
#                   the case folder as $(dirname "$0"), and the files it makes count as inputs
#   expected/stdout expected/stderr expected/rc
#                   the standard streams and the exit status; absent they mean empty, empty and 0
#   expected/files/ every file that the run leaves in the work directory besides the inputs
#   any other file  an input, copied into the work directory
# With UPDATE=1 the expected/ folder is written from the run instead, leaving out the streams
# that are empty and an exit status of 0 (check what it writes by hand).
set -u
case_dir=$(cd "$1" && pwd)
indexer=$(realpath "$2")
name=$(basename "$case_dir")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first_line() { local line; IFS= read -r line < "$1"; printf '%s' "$line"; }

mkdir "$work/run" "$work/out"
(cd "$case_dir" && find . -path ./expected -prune -o -type f -print0 |
  grep -zv -E '^\./(args|stdin|stdin-from|stdout-to|closed|env|setup)$' |
  xargs -0 -r cp --parents -t "$work/run")
(cd "$work/run" && find . -type f | sort) > "$work/before"

args=()
[ -f "$case_dir/args" ] && mapfile -t args < "$case_dir/args"
envs=()
[ -f "$case_dir/env" ] && mapfile -t envs < "$case_dir/env"
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin=$case_dir/stdin
stdout=$work/out/stdout
if [ -f "$case_dir/stdout-to" ]; then
  stdout=$(first_line "$case_dir/stdout-to")
  if [ ! -c "$stdout" ]; then echo "$name: stdout-to names no character device: $stdout"; exit 1; fi
  if [ -f "$case_dir/expected/stdout" ]; then
    echo "$name: the standard output goes to $stdout, so expected/stdout cannot hold"; exit 1
  fi
fi

if [ -f "$case_dir/setup" ]; then
  (cd "$work/run" && bash "$case_dir/setup") || { echo "$name: setup failed"; exit 1; }
  (cd "$work/run" && find . -type f | sort) > "$work/before"
fi
if [ -f "$case_dir/stdin-from" ]; then
  if [ -f "$case_dir/stdin" ]; then echo "$name: both stdin and stdin-from"; exit 1; fi
  stdin=$work/run/$(first_line "$case_dir/stdin-from")
  if [ ! -f "$stdin" ]; then echo "$name: stdin-from names no file of the work directory"; exit 1; fi
fi
# What the run found, setup's files included, to tell the files it created or changed.
cp -a "$work/run" "$work/snap"

closed_fds=
if [ -f "$case_dir/closed" ]; then
  while read -r s; do
    case $s in
      stdin) closed_fds+=" 0" ;; stdout) closed_fds+=" 1" ;; stderr) closed_fds+=" 2" ;;
      *) echo "$name: closed names no standard stream: $s"; exit 1 ;;
    esac
  done < "$case_dir/closed"
fi
(cd "$work/run" && env "${envs[@]}" CLOSED_FDS="$closed_fds" timeout 120 bash -c \
  'for fd in $CLOSED_FDS; do eval "exec $fd>&-"; done; unset CLOSED_FDS; exec -a indexer "$0" "$@"' \
  "$indexer" "${args[@]}" < "$stdin" > "$stdout" 2> "$work/out/stderr")
echo $? > "$work/out/rc"
[ -f "$work/out/stdout" ] || : > "$work/out/stdout"

# The files the run created or changed.
mkdir "$work/out/files"
(cd "$work/run" && find . -type f | sort) | while read -r f; do
  if grep -qxF "$f" "$work/before" && cmp -s "$work/run/$f" "$work/snap/$f"; then
    continue
  fi
  mkdir -p "$work/out/files/$(dirname "$f")"
  cp "$work/run/$f" "$work/out/files/$f"
done

# What an absent expected file stands for.
echo 0 > "$work/rc0"
default_of() { case $1 in rc) echo "$work/rc0" ;; *) echo /dev/null ;; esac; }

if [ "${UPDATE:-0}" = 1 ]; then
  rm -rf "$case_dir/expected"
  mkdir -p "$case_dir/expected"
  for s in stdout stderr rc; do
    cmp -s "$work/out/$s" "$(default_of $s)" || cp "$work/out/$s" "$case_dir/expected/$s"
  done
  if [ -n "$(ls -A "$work/out/files")" ]; then cp -r "$work/out/files" "$case_dir/expected/"; fi
  rmdir "$case_dir/expected" 2>/dev/null
  echo "$name: expected output written"
  exit 0
fi

status=0
for s in stdout stderr rc; do
  exp=$case_dir/expected/$s
  [ -f "$exp" ] || exp=$(default_of $s)
  if ! cmp -s "$exp" "$work/out/$s"; then
    echo "--- $name: $s differs (expected, actual)"
    diff -a -u "$exp" "$work/out/$s" | head -60 | cat -A | sed 's/\$$//'
    status=1
  fi
done
expf=$case_dir/expected/files
if [ ! -d "$expf" ]; then expf=$work/empty; mkdir -p "$expf"; fi
if ! diff -r -q "$expf" "$work/out/files" > "$work/filediff"; then
  cat "$work/filediff"
  (cd "$work/out/files" && find . -type f) | while read -r f; do
    if [ -f "$expf/$f" ] && ! cmp -s "$expf/$f" "$work/out/files/$f"; then
      echo "--- $name: $f differs (expected, actual)"
      diff -a -u "$expf/$f" "$work/out/files/$f" | head -60 | cat -A | sed 's/\$$//'
    fi
  done
  status=1
fi
[ $status = 0 ] && echo "$name: ok"
exit $status
