#!/bin/sh
# check_initializer.sh <nm> <fuzz program>
# Fails unless the program defines LLVMFuzzerInitialize itself: libFuzzer's
# reference to it is weak, so without the definition the program still links
# and runs, but without the harnesses' set-up.
nm=$1
exe=$2
if "$nm" --defined-only "$exe" | grep -q ' T LLVMFuzzerInitialize$'; then
  exit 0
fi
echo "$exe: LLVMFuzzerInitialize is not defined (the fuzz set-up was not linked in)" >&2
# The program must not stay behind looking built.
rm -f "$exe"
exit 1
