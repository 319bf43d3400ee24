#!/usr/bin/env bash
# With no usable font (an empty fontconfig configuration) the program draws nothing:
# it says so in one line and exits with code 1.
source "$(dirname "$0")/lib.sh"
e2e_start_display none
cat >"$WORK/fonts.conf" <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig></fontconfig>
XML
status=0
FONTCONFIG_FILE="$WORK/fonts.conf" timeout 60 "$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" || status=$?
[[ $status == 1 ]] || fail "exit code $status without fonts: $(cat "$WORK/app.err")"
[[ $(grep -c . "$WORK/app.err") == 1 ]] || fail "stderr is not one line: $(cat "$WORK/app.err")"
grep -q "no usable font" "$WORK/app.err" || fail "stderr does not say why: $(cat "$WORK/app.err")"
note "$(cat "$WORK/app.err")"
echo "PASS"
