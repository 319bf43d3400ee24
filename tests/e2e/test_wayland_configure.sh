#!/usr/bin/env bash
# Sizes the compositor configures, as a shell would ask them: 0x0 leaves the window its
# own size; a huge one is taken as far as the window system lets a window reach past the
# screen, without the program ending and with a buffer of that reach, not of the size
# asked; shrunk back, the window shows as before.
source "$(dirname "$0")/wl_lib.sh"
wl_start_compositor 1
wl_start_app
read -r w0 h0 <<<"$CW $CH"
wl_away
wl_settled_shot "$WORK/before.png"

wl_cmd size 0 0 Form1
sleep 0.5
wl_await_size "$w0" "$h0" || fail "a 0x0 configure changed the client area to ${CW}x$CH"

wl_cmd size 16000 16000 Form1
for _ in $(seq 50); do
  wl_find Form1 10
  ((CW > w0)) && break
  sleep 0.1
done
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended on a 16000x16000 configure: $(cat "$WORK/app.err")"
((CW > w0 && CH > h0)) || fail "the huge configure was not taken (client ${CW}x$CH)"
note "client ${CW}x$CH, buffer ${VBW}x$VBH"
# The compositor shows what the buffer holds: within three screens each way, where a
# buffer of the size asked would be 16000 x 16000 x 4 bytes, a gigabyte.
((VBW <= 3 * 1280 && VBH <= 3 * 1024 && VBW == VW && VBH == VH)) ||
  fail "the window of ${VW}x$VH has a buffer of ${VBW}x$VBH"

wl_cmd size $((w0 + FL + FR)) $((h0 + FT + FB)) Form1
wl_await_size "$w0" "$h0" || fail "the window did not shrink back (client ${CW}x$CH)"
wl_away
wl_settled_shot "$WORK/after.png"
diff=$(compare -metric AE "$WORK/before.png" "$WORK/after.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "the window shrunk back differs from before ($diff pixels)"

wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
echo "PASS"
