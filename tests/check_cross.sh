#!/usr/bin/env bash
# make check-aarch64, make check-s390x: cross-builds the program and the unit tests, with ICU,
# PCRE2 and GoogleTest for the target, and runs the unit tests, every golden case and a bounded
# number of generated runs on each path the target has, under qemu-user.
# The target's libraries come from multiarch where they install beside this system's own
# (arm64 does); otherwise their packages are downloaded and unpacked into a sysroot of the
# build's (s390x). The unit tests that measure the process from outside, which the emulator
# shows as its own, are left out by name (tests/qemu_skips). The last line is the count.
#   tests/check_cross.sh aarch64|s390x
set -u
cd "$(dirname "$0")/.."
arch=$1
case $arch in
  aarch64) deb=arm64 ;;
  s390x) deb=s390x ;;
  *) echo "no port for $arch"; exit 2 ;;
esac
BUILD=${BUILD:-build}
JOBS=${JOBS:-6}
out=$BUILD-$arch
triple=$arch-linux-gnu
dev_packages=(libicu-dev libpcre2-dev libgtest-dev libgmock-dev)
export DEBIAN_FRONTEND=noninteractive

need=()
command -v "$triple-g++" > /dev/null || need+=("g++-$triple")
command -v "qemu-$arch" > /dev/null || need+=(qemu-user)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  { apt-get update -qq && apt-get install -y -qq "${need[@]}"; } > /dev/null || exit 1
fi

start=$(date +%s)
mkdir -p "$out"
# the static libraries the build links, found in LIB/
have_all() {
  for f in libicuuc.a libpcre2-8.a libgmock.a; do [ -f "$1/$f" ] || return 1; done
}
have_multiarch() { have_all "/usr/lib/$triple"; }
sysroot=
if ! have_multiarch; then
  if ! dpkg --print-foreign-architectures | grep -qx "$deb"; then
    dpkg --add-architecture "$deb"
    apt-get update -qq > /dev/null
  fi
  # multiarch only when apt would install the packages without removing any of this system's
  if apt-get install -s "${dev_packages[@]/%/:$deb}" 2> /dev/null | grep -q '^Inst' &&
     ! apt-get install -s "${dev_packages[@]/%/:$deb}" 2> /dev/null | grep -q '^Remv'; then
    echo "installing ${dev_packages[*]/%/:$deb}"
    apt-get install -y -qq "${dev_packages[@]/%/:$deb}" > /dev/null || exit 1
  else
    sysroot=$PWD/$out/sysroot
    if ! have_all "$sysroot/usr/lib/$triple"; then
      echo "unpacking ${dev_packages[*]} for $deb into $sysroot"
      icu_lib=$(apt-cache depends "libicu-dev:$deb" 2> /dev/null | sed -n 's/^ *Depends: \(libicu[0-9][0-9]*\)\(:.*\)\{0,1\}$/\1/p' | head -n 1)
      debs=$(mktemp -d)
      chmod 755 "$debs"  # apt downloads as its own user
      (cd "$debs" && apt-get download "${dev_packages[@]/%/:$deb}" "$icu_lib:$deb" > /dev/null 2>&1) || exit 1
      mkdir -p "$sysroot"
      for f in "$debs"/*.deb; do dpkg -x "$f" "$sysroot"; done
      rm -rf "$debs"
    fi
  fi
fi

cmake --no-warn-unused-cli -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux.cmake -DINDEXER_CROSS_ARCH="$arch" \
  ${sysroot:+-DINDEXER_SYSROOT="$sysroot"} -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$JOBS" --target indexer unit_tests path_check > "$out/build.log" 2>&1 ||
  { tail -n 40 "$out/build.log"; exit 1; }
file "$out/indexer" | sed 's/, BuildID.*//'

# The unit tests, in JOBS shards at once.
filter=-$(grep -v '^#' tests/qemu_skips | cut -f1 | paste -sd: -)
grep -v '^#' tests/qemu_skips | while IFS=$'\t' read -r name reason; do echo "skipped $name: $reason"; done
# the tests those names and patterns stand for
unit_skipped=$("qemu-$arch" "$out/unit_tests" --gtest_list_tests --gtest_filter="${filter#-}" | grep -c '^  ')
logs=$(mktemp -d)
# each shard in a folder of its own: the tests make their files in the current folder
for ((k = 0; k < JOBS; k++)); do
  mkdir "$logs/run$k"
  (cd "$logs/run$k" && GTEST_TOTAL_SHARDS=$JOBS GTEST_SHARD_INDEX=$k \
    timeout 900 "qemu-$arch" "$OLDPWD/$out/unit_tests" --gtest_filter="$filter" > "$logs/shard$k" 2>&1) &
done
wait
unit_passed=$(cat "$logs"/shard* | grep -c '^\[       OK \]')
unit_failed=$(cat "$logs"/shard* | grep -c '^\[  FAILED  \] .* ([0-9]* ms)$')
# a shard that did not finish counts as a failure
for f in "$logs"/shard*; do grep -q '^\[==========\] .* ran\.' "$f" || { unit_failed=$((unit_failed + 1)); echo "unfinished: $f"; tail -n 5 "$f"; }; done
cat "$logs"/shard* | grep -B 20 '^\[  FAILED  \] .* ([0-9]* ms)$' | head -n 80
rm -rf "$logs"
echo "unit tests: $((unit_passed + unit_failed)) run, $unit_passed passed, $unit_failed failed, $unit_skipped skipped"

printf '#!/bin/sh\nexec qemu-%s -0 indexer "%s" "$@"\n' "$arch" "$PWD/$out/indexer" > "$out/indexer-qemu"
chmod +x "$out/indexer-qemu"
cases=$(mktemp)
bash tests/run_cases_with.sh "$out/indexer-qemu" /dev/null "$JOBS" | tee "$cases"
read -r cases_run passed failed skipped < <(sed -n 's/^cases: \([0-9]*\) run, \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3 \4/p' "$cases")
rm -f "$cases"
# The generated runs, a bounded number, on each path the target has (the portable one against
# the general one): the shortcuts' byte order and word loads are those of the target.
gen_dir=$(mktemp -d)
if (cd "$gen_dir" && timeout 900 "qemu-$arch" "$OLDPWD/$out/path_check" --cases 2000 --seconds 120 > log 2>&1); then
  gen_passed=1 gen_failed=0
else
  gen_passed=0 gen_failed=1
  tail -n 20 "$gen_dir/log"
fi
echo "generated runs: $(tail -n 1 "$gen_dir/log")"
rm -rf "$gen_dir"
passed=$((passed + unit_passed + gen_passed)) failed=$((failed + unit_failed + gen_failed))
skipped=$((skipped + unit_skipped))
echo "check-$arch: $((unit_passed + unit_failed)) unit tests, $cases_run golden cases and the generated runs, $skipped skipped; $(($(date +%s) - start)) s"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
