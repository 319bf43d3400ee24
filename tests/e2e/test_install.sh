#!/usr/bin/env bash
# Installing puts the program, its desktop entry and its icon where a desktop finds them.
source "$(dirname "$0")/lib.sh"
build=$(cd "$(dirname "$SXDEMO")/.." && pwd)
[[ -f $build/CMakeCache.txt ]] || fail "no build directory above $SXDEMO"
prefix=$WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 || fail "cmake --install failed: $(tail -5 "$WORK/install.log")"

[[ -x $prefix/bin/sxdemo ]] || fail "bin/sxdemo missing or not executable"
cmp -s "$prefix/bin/sxdemo" "$SXDEMO" || fail "bin/sxdemo is not the built program"
# The accessibility bridge, where the installed program looks for it beside its own folder.
[[ $(od -An -c -N4 "$prefix/lib/sx/libsx_a11y.so" 2>/dev/null | tr -d ' ') == 177ELF ]] ||
  fail "lib/sx/libsx_a11y.so missing or not a shared object"
entry=$prefix/share/applications/sxdemo.desktop
[[ -f $entry ]] || fail "share/applications/sxdemo.desktop missing"
[[ $(head -1 "$entry") == "[Desktop Entry]" ]] || fail "sxdemo.desktop does not begin with [Desktop Entry]"
key() { grep -E "^$1=" "$entry" | head -1 | cut -d= -f2-; }
[[ $(key Type) == Application ]] || fail "sxdemo.desktop: Type is '$(key Type)', expected Application"
[[ -n $(key Name) ]] || fail "sxdemo.desktop: no Name"
[[ $(key Exec) == sxdemo ]] || fail "sxdemo.desktop: Exec is '$(key Exec)', expected sxdemo"
[[ $(key Icon) == sxdemo ]] || fail "sxdemo.desktop: Icon is '$(key Icon)', expected sxdemo"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" >"$WORK/validate.log" 2>&1 || fail "sxdemo.desktop is not valid: $(cat "$WORK/validate.log")"
fi
for size in 48 96; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/sxdemo.png
  [[ -f $icon ]] || fail "share/icons/hicolor/${size}x$size/apps/sxdemo.png missing"
  [[ $(identify -format '%m %w %h' "$icon" 2>/dev/null) == "PNG $size $size" ]] ||
    fail "the icon is not a ${size}x$size PNG ($(identify -format '%m %w %h' "$icon" 2>&1))"
done
echo "PASS"
