#!/usr/bin/env bash
# The Debian package: a release build with the distribution's hardening
# flags, cpack -G DEB, its contents listed and checked, lintian with no error,
# and the programs and manual pages taken from the unpacked package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=build/package
echo "=== package"
rm -rf "$dir"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKESTRYN_TESTS=OFF -DKESTRYN_WERROR=ON \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) -fstack-protector-strong" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" > "$dir.log"
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G DEB > cpack.log) || { cat "$dir/cpack.log"; exit 1; }

debs=("$dir"/*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}
dpkg-deb -c "$deb"
dpkg-deb -I "$deb"

fail=0
mapfile -t programs < programs
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
pkg=$(dpkg-deb -f "$deb" Package)
for prog in "${programs[@]}"; do
  for f in "./usr/bin/$prog" "./usr/share/man/man1/$prog.1.gz"; do
    grep -qxF "$f" <<< "$contents" || { echo "FAIL: $f is not in the package"; fail=1; }
  done
done
for f in README.md copyright changelog.gz; do
  grep -qxF "./usr/share/doc/$pkg/$f" <<< "$contents" ||
    { echo "FAIL: usr/share/doc/$pkg/$f is not in the package"; fail=1; }
done
[ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "FAIL: no library dependencies worked out"; fail=1; }

# lintian: errors fail the step; warnings and notes are shown.
lintian --tag-display-limit 0 --fail-on error "$deb" || { echo "FAIL: lintian reports errors"; fail=1; }

# The unpacked programs run and the pages are found where man looks.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for prog in "${programs[@]}"; do
  file "$unpacked/usr/bin/$prog" | grep -q 'stripped' && ! file "$unpacked/usr/bin/$prog" | grep -q 'not stripped' ||
    { echo "FAIL: $prog is not stripped"; fail=1; }
  MANPATH="$unpacked/usr/share/man" MANWIDTH=80 man "$prog" 2> /dev/null | grep -q "^NAME" ||
    { echo "FAIL: man $prog does not show the page"; fail=1; }
done
"$unpacked/usr/bin/credits" < /dev/null | grep -q '^\*\{70\}' || { echo "FAIL: the packaged credits does not run"; fail=1; }
exit $fail
