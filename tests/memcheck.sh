#!/usr/bin/env bash
# Runs every golden case with indexer under valgrind's memcheck: any invalid read or write,
# or use of an uninitialised value, fails the case. Entries live until the process ends by
# design, so leaks are not looked for.
set -u
indexer=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
wrapper=$(mktemp)
trap 'rm -f "$wrapper"' EXIT
cat > "$wrapper" <<WRAP
#!/usr/bin/env bash
exec valgrind -q --error-exitcode=99 --leak-check=no "$indexer" "\$@"
WRAP
chmod +x "$wrapper"
failed=0
total=0
for dir in "$here"/cases/*/; do
  total=$((total + 1))
  if ! bash "$here/run_case.sh" "$dir" "$wrapper" > /tmp/memcheck.$$ 2>&1; then
    failed=$((failed + 1))
    cat /tmp/memcheck.$$
  fi
done
rm -f /tmp/memcheck.$$
echo "memcheck: $((total - failed)) passed, $failed failed"
[ $failed = 0 ]
