#!/usr/bin/env bash
# The floor check must refuse every kind of include that breaks the house:
# each probe adds one forbidden include to a copy of the sources and expects
# the check to fail with a message that says what is wrong.
set -euo pipefail
source_dir=$1
check=$source_dir/scripts/lib/check-floors
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/src"
  cp -r "$source_dir/src" "$work/src"
}

failures=0
probe() {  # probe NAME FILE LINE EXPECTED-MESSAGE
  local name=$1 file=$2 line=$3 expected=$4 output
  fresh_copy
  printf '%s\n' "$line" >>"$work/src/$file"
  if output=$("$check" "$work" 2>&1); then
    echo "FAIL $name: the check passed with $line in src/$file"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$output"; then
    echo "FAIL $name: the check failed without saying \"$expected\":"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

fresh_copy
if ! "$check" "$work" >/dev/null; then
  echo "FAIL the sources as they stand do not pass the check"
  exit 1
fi

probe relative-include bbs/door_log.cpp '#include "../run/floor_commands.h"' 'name it from src/'
probe bare-include bbs/door_log.cpp '#include "door_log.h"' 'name it from src/'
probe upward-include bbs/door_log.cpp '#include "run/floor_commands.h"' 'on a floor above it'
probe pc-host-above-pc bbs/door_log.cpp '#include "pc/host/line_stream.h"' "pc/host is the PC's own"
probe pc-out-of-order pc/dos/wildcard.cpp '#include "pc/bios/keyboard.h"' 'which the PC builds after pc/dos'
probe host-header-above-pc bbs/door_log.cpp '#include <unistd.h>' 'includes a host header'
probe calendar-sees-the-pc calendar/civil_calendar.cpp '#include "pc/dos/date_time.h"' 'on a floor above it'
probe calendar-allocates calendar/civil_calendar.cpp '#include <string>' 'safe in a signal handler'
probe format-sees-a-device format/text.cpp '#include "pc/uart.h"' 'format takes ticks'

[ "$failures" -eq 0 ]
