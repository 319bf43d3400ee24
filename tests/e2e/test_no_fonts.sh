#!/usr/bin/env bash
# With no usable font (an empty fontconfig configuration, or no file descriptor free to
# read one) the program draws nothing: it says so in one line and exits with code 1.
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

# With one file descriptor left, which the display connection takes, fontconfig can open
# neither its configuration nor a font: the line says that, not that there are none.
# (Under the sanitizers there is nothing to see: their checks need descriptors too.)
if [[ ${SX_E2E_SANITIZED:-0} == 1 ]]; then
  echo "PASS"
  exit 0
fi
status=0
# shellcheck disable=SC2016 # $fd and $0 belong to the inner shell
timeout 60 bash -c 'ulimit -n 64; for ((fd = 3; fd < 63; fd++)); do eval "exec $fd</dev/null"; done; exec "$0"' "$SXDEMO" \
  >"$WORK/app.out" 2>"$WORK/app.err" || status=$?
[[ $status == 1 ]] || fail "exit code $status without a file descriptor: $(cat "$WORK/app.err")"
grep -q "^sxdemo: no usable font: fontconfig could not open its files: Too many open files$" "$WORK/app.err" ||
  fail "stderr does not say why: $(cat "$WORK/app.err")"
note "$(grep sxdemo: "$WORK/app.err")"
echo "PASS"
