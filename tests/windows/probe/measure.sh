#!/usr/bin/env bash
# Start-up time (process start to the main window shown) and peak memory of the tool's main
# window beside a minimal Qt Widgets program, in the same run, under Xvfb.
#   measure.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
probe_dir="$build/tests/windows"

run_one() { # program -> "ms kb"
  local program=$1 log
  log=$(mktemp)
  PROBE_T0=$(date +%s%N) /usr/bin/time -v "$program" >"$log.out" 2>"$log"
  printf '%s %s\n' "$(awk '/^shown_ms/ {print $2}' "$log.out")" \
    "$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")"
  rm -f "$log" "$log.out"
}

for program in windowprobe minimal_windowprobe; do
  run_one "$probe_dir/$program" >/dev/null # warm the file cache
  for _ in $(seq "$runs"); do
    printf '%s ' "$program"
    run_one "$probe_dir/$program"
  done
done | awk '{ ms[$1] = ms[$1] " " $2; kb[$1] = kb[$1] " " $3; n[$1]++ }
  END { for (p in n) printf "%-20s shown after (ms):%s   peak RSS (kB):%s\n", p, ms[p], kb[p] }'
