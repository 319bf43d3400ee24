#!/usr/bin/env bash
# sxres as a person runs it: every failure is one line on stderr naming the file, with
# exit code 1; an input over the documented cap is refused before it is read; a failed
# conversion leaves the output as it was; messages show no raw control or invalid
# bytes; the memory a conversion takes is a small multiple of its input.
set -euo pipefail
SXRES=${1:?usage: test_sxres.sh path/to/sxres work-dir sanitized}
WORK=${2:?}
SANITIZED=${3:-0}
rm -rf "$WORK"; mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

printf 'object Form1: TForm1\n  Caption = %s\nend\n' "'ok'" >"$WORK/good.txt"
"$SXRES" text2bin "$WORK/good.txt" "$WORK/good.bin" || fail "a good text does not convert"
printf 'object A: TB\n  X = \001\377\nend\n' >"$WORK/control.txt"
printf 'TPF0\002TB\003A\000B\000\000' >"$WORK/nul-name.bin"
printf 'TPF0\002TB\001A\004T\377ue\007\004True\000\000' >"$WORK/bad-prop.bin"
printf 'TPF0\002TB\001A\001X\007\004True\000\000' >"$WORK/true-ident.bin"
truncate -s 300M "$WORK/huge.txt"
echo "kept" >"$WORK/kept.txt"
echo "linked" >"$WORK/linked.txt"
ln -s linked.txt "$WORK/link.txt"
ln -s nowhere.txt "$WORK/dangling.txt"
echo "read-only" >"$WORK/read-only.txt"
chmod 0444 "$WORK/read-only.txt"
chmod 000 "$WORK/kept.txt" 2>/dev/null || true
python3 - "$WORK/long-string.txt" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("object A: TB\n  S = 'x' + '" + "y" * (16 * 1024 * 1024) + "'\nend\n")
PY

# mode, input, output, file the line must name, what it must say
cases=(
  "text2bin|$WORK/missing.txt|$WORK/out.bin|$WORK/missing.txt|No such file"
  "text2bin|$WORK/huge.txt|$WORK/out.bin|$WORK/huge.txt|more than the limit of 268435456 bytes"
  "bin2text|/dev/zero|$WORK/out.txt|/dev/zero|more than the limit"
  "bin2text|$WORK/good.bin|/dev/full|/dev/full|No space left"
  "bin2text|$WORK/good.bin|$WORK/no/such/dir/out.txt|$WORK/no/such/dir/out.txt|cannot create"
  "text2bin|$WORK/control.txt|$WORK/out.bin|$WORK/control.txt|found '\\\\x01'"
  "bin2text|$WORK/nul-name.bin|$WORK/out.txt|$WORK/nul-name.bin|Invalid component name \"A\\\\x00B\" (at stream offset 7)"
  "bin2text|$WORK/bad-prop.bin|$WORK/out.txt|$WORK/bad-prop.bin|Invalid property name \"T\\\\xFFue\" (at stream offset 9)"
  "bin2text|$WORK/true-ident.bin|$WORK/out.txt|$WORK/true-ident.bin|identifier True cannot be written as text"
  "text2bin|$WORK/long-string.txt|$WORK/out.bin|$WORK/long-string.txt|line 2, column 7: String longer than 16777216 bytes"
  "text2bin|$WORK/good.txt|$WORK/good.bin/sub|$WORK/good.bin/sub|Not a directory"
  "bin2text|$WORK/good.bin|$WORK/link.txt|$WORK/link.txt|is a symbolic link; not replaced"
  "bin2text|$WORK/good.bin|$WORK/dangling.txt|$WORK/dangling.txt|is a symbolic link; not replaced"
  "bin2text|$WORK/good.bin|$WORK/read-only.txt|$WORK/read-only.txt|is read-only; not replaced"
)
for c in "${cases[@]}"; do
  IFS='|' read -r mode in out file says <<<"$c"
  status=0
  "$SXRES" "$mode" "$in" "$out" >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
  [[ $status == 1 ]] || fail "$mode $in $out: exit code $status, stderr: $(cat "$WORK/stderr")"
  [[ $(wc -l <"$WORK/stderr") == 1 ]] || fail "$mode $in $out: stderr is not one line: $(cat -v "$WORK/stderr")"
  grep -qF "sxres: $file: " "$WORK/stderr" || fail "$mode $in $out: the line does not name $file: $(cat -v "$WORK/stderr")"
  grep -qF -- "$(printf '%b' "${says//\\\\\\\\/\\\\}")" "$WORK/stderr" ||
    fail "$mode $in $out: the line does not say '$says': $(cat -v "$WORK/stderr")"
  LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f-\xff]' "$WORK/stderr" && fail "$mode $in $out: raw bytes in $(cat -v "$WORK/stderr")"
  note "$(cat "$WORK/stderr")"
done
[[ ! -e $WORK/out.bin && ! -e $WORK/out.txt ]] || fail "a failed conversion left an output file"
[[ -c /dev/full ]] || fail "/dev/full is no longer a device"
[[ -L $WORK/link.txt && -L $WORK/dangling.txt && ! -e $WORK/nowhere.txt ]] || fail "a link was replaced"
[[ $(cat "$WORK/linked.txt") == linked && $(cat "$WORK/read-only.txt") == read-only ]] ||
  fail "a refused output was changed"
[[ $(stat -c %a "$WORK/read-only.txt") == 444 ]] || fail "the read-only output's mode changed"
# A link to a device is written through, as the device itself is.
ln -s /dev/null "$WORK/to-null"
"$SXRES" bin2text "$WORK/good.bin" "$WORK/to-null" || fail "writing through a link to a device failed"
[[ -L $WORK/to-null ]] || fail "the link to a device was replaced"

# A failed conversion over an existing file leaves it as it was.
echo "previous" >"$WORK/previous.txt"
"$SXRES" bin2text "$WORK/nul-name.bin" "$WORK/previous.txt" 2>/dev/null && fail "bad input converted"
[[ $(cat "$WORK/previous.txt") == previous ]] || fail "a failed conversion changed the existing output"
compgen -G "$WORK/previous.txt.*" >/dev/null && fail "a temporary file was left behind"

# Peak memory: a small multiple of the input (sanitizers inflate it, so not there); the
# binary value of 16 MiB, more than a string may hold, converts both ways.
if [[ $SANITIZED != 1 && $SANITIZED != ON && $SANITIZED != TRUE ]]; then
  python3 - "$WORK/big.txt" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("object A: TB\n")
    for i in range(400000):
        f.write("  P%d = 'some text of a node, %d' + #13#10\n" % (i, i))
    f.write("  D = {" + "0123456789ABCDEF" * (1 << 20) + "}\nend\n")
PY
  size_kb=$(( $(stat -c %s "$WORK/big.txt") / 1024 ))
  for step in "text2bin $WORK/big.txt $WORK/big.bin" "bin2text $WORK/big.bin $WORK/big2.txt"; do
    read -ra args <<<"$step"
    peak_kb=$(python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$SXRES" "${args[@]}")
    note "$step: peak ${peak_kb} kB for ${size_kb} kB of text"
    ((peak_kb < 6 * size_kb + 20000)) || fail "$step took ${peak_kb} kB for ${size_kb} kB of text"
  done
  "$SXRES" text2bin "$WORK/big2.txt" "$WORK/big2.bin"
  cmp -s "$WORK/big.bin" "$WORK/big2.bin" || fail "binary to text and back changed the stream"
fi
echo "PASS"
