#!/usr/bin/env bash
# Without a display the program says so in one line and fails; so it does, within a
# bounded wait, with a display whose server takes the connection and never answers.
source "$(dirname "$0")/lib.sh"
rc=0
env -u DISPLAY "$SXDEMO" >"$WORK/out" 2>"$WORK/err" || rc=$?
((rc != 0)) || fail "exit code 0 without a display"
[[ $(wc -l <"$WORK/err") == 1 ]] || fail "expected one line on stderr, got: $(cat "$WORK/err")"
grep -qi display "$WORK/err" || fail "message does not mention the display: $(cat "$WORK/err")"

note "a display that never answers"
# A listener on the TCP port of a free display number that accepts and then says nothing.
python3 - "$WORK/mute" <<'PY' &
import socket, sys, time
for n in range(50, 100):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        s.close()
s.listen(4)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(n))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
held = []
deadline = time.time() + 60
s.settimeout(1)
while time.time() < deadline and not os.path.exists(sys.argv[1] + ".done"):
    try:
        held.append(s.accept()[0])
    except socket.timeout:
        pass
PY
MUTE_PID=$!
for _ in $(seq 50); do [[ -e $WORK/mute ]] && break; sleep 0.1; done
[[ -e $WORK/mute ]] || fail "the silent listener did not start"
rc=0
DISPLAY="127.0.0.1:$(cat "$WORK/mute")" timeout 60 "$SXDEMO" >"$WORK/out" 2>"$WORK/err" || rc=$?
touch "$WORK/mute.done"
wait "$MUTE_PID" 2>/dev/null || true
((rc == 1)) || fail "exit code $rc with a display that never answers: $(cat "$WORK/err")"
[[ $(wc -l <"$WORK/err") == 1 ]] || fail "expected one line on stderr, got: $(cat "$WORK/err")"
grep -q "^sxdemo: the X server took the connection but did not answer within 10 s; is it stuck?$" "$WORK/err" ||
  fail "the line does not say why: $(cat "$WORK/err")"
note "$(cat "$WORK/err")"
echo "PASS"
