#!/usr/bin/env bash
# sxres check as a build runs it: the program describes its classes (SX_CLASS_CATALOG),
# and each misspelling in a form is one line naming the form's file and line, exit 1;
# a form that fits passes silently.
set -euo pipefail
SXRES=${1:?usage: test_sxres_check.sh path/to/sxres path/to/sxdemo form work-dir}
PROGRAM=${2:?}
FORM=${3:?}
WORK=${4:?}
rm -rf "$WORK"; mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY SX_CLASS_CATALOG="$WORK/classes" "$PROGRAM" >"$WORK/run.out" 2>&1 ||
  fail "the program does not describe its classes: $(cat "$WORK/run.out")"
[[ ! -s $WORK/run.out ]] || fail "describing its classes, the program printed: $(cat "$WORK/run.out")"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SX_CLASS_CATALOG="$WORK/none/classes" "$PROGRAM" >"$WORK/run.out" 2>&1 || status=$?
[[ $status -eq 1 && $(cat "$WORK/run.out") == "SX_CLASS_CATALOG: cannot write the class catalog to $WORK/none/classes: No such file or directory" ]] ||
  fail "an unwritable catalog: exit $status, $(cat "$WORK/run.out")"

# name | sed script applied to the program's form | the one line expected on stderr ("" = passes)
cases=(
  "the form as it is||"
  "data DefineProperties streams|/Indent = 19/a\\    Items.NodeData = { 00 }|"
  "a handler of the right parameters|/Indent = 19/a\\    OnClick = Button1Click|"
  "no handler|s/OnClick = Button1Click/OnClick = nil/|"
  "class|s/TButton/TButon/|t.form:30: class TButon of Button1 is unknown: neither registered (RegisterClass) nor the class of a published field of TForm1"
  "root class|s/TForm1/TForm2/|t.form:1: class TForm2 is not a form class the program creates with CreateForm"
  "property|s/Caption = 'Button1'/Captoin = 'Button1'/|t.form:35: TButton has no published property Captoin"
  "property case-blind|s/Caption = 'Button1'/CAPTION = 'Button1'/|"
  "nested property|s/Font.Height = -13/Font.Hieght = -13/|t.form:48: TTreeView has no published property Font.Hieght"
  "nested object's property|s/HorzScrollBar.Visible/HorzScrollBar.Visibel/|t.form:4: TForm1 has no published property HorzScrollBar.Visibel"
  "streamed data|/Indent = 19/a\\    Items.NodeDate = { 00 }|t.form:52: TTreeView has no published property Items.NodeDate"
  "handler|s/Button1Click/Button1Clik/|t.form:37: TForm1 has no published method Button1Clik (for OnClick)"
  "handler with the wrong parameters|/Indent = 19/a\\    OnChange = FormCreate|t.form:52: TForm1::FormCreate takes (TObject*), OnChange needs (TObject*, TTreeNode*)"
  "event given a value|s/OnCreate = FormCreate/OnCreate = 1/|t.form:20: OnCreate takes the name of a method of TForm1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name script expected <<<"$c"
  sed -e "$script" "$FORM" >"$WORK/t.form"
  status=0
  (cd "$WORK" && "$SXRES" check t.form classes) >"$WORK/out" 2>"$WORK/err" || status=$?
  if [[ -z $expected ]]; then
    [[ $status -eq 0 && ! -s $WORK/err ]] || fail "$name: refused ($status): $(cat "$WORK/err")"
  else
    [[ $status -eq 1 ]] || fail "$name: exit $status, not 1"
    [[ $(cat "$WORK/err") == "sxres: $expected" ]] || fail "$name: said \"$(cat "$WORK/err")\", not \"sxres: $expected\""
  fi
  [[ ! -s $WORK/out ]] || fail "$name: wrote to stdout"
done

# Two problems are two lines, in the form's order.
sed -e 's/TabOrder = 1/TabOrdr = 1/' -e 's/KeyPreview/KeyPreveiw/' "$FORM" >"$WORK/two.form"
status=0
"$SXRES" check "$WORK/two.form" "$WORK/classes" 2>"$WORK/err" || status=$?
[[ $status -eq 1 && $(wc -l <"$WORK/err") -eq 2 ]] || fail "two problems: exit $status, $(cat "$WORK/err")"
head -1 "$WORK/err" | grep -q "two.form:16: TForm1 has no published property KeyPreveiw" || fail "first of two: $(cat "$WORK/err")"

# A file that is no catalog is said so, by its line.
printf 'class\tTForm1\n' >"$WORK/bad.classes"
status=0
"$SXRES" check "$FORM" "$WORK/bad.classes" 2>"$WORK/err" || status=$?
if [[ $status -ne 1 ]] || ! grep -q "bad.classes: class catalog line 1:" "$WORK/err"; then
  fail "a bad catalog: exit $status, $(cat "$WORK/err")"
fi
echo "sxres check: all cases pass"
