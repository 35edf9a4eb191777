#!/bin/sh
# planted-skip-fails.sh PROGRAM: a test program whose one test skips must fail and name that test.
out=$("$1" --gtest_color=no 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
    echo "a program with a skipped test passed:"; echo "$out"; exit 1
fi
echo "$out" | grep -q '^  Planted.Skip$' || { echo "the report does not name the skipped test:"; echo "$out"; exit 1; }
echo "planted-skip-fails: the skipped test failed its program"
