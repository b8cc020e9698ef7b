# Sourced by the scripts: phase NAME COMMAND... runs the command and records
# how long it took; phase_summary prints every phase's time and the total.
_phase_names=()
_phase_secs=()
_phase_start=$SECONDS

phase() {
  local name="$1"; shift
  local start=$SECONDS rc=0
  "$@" || rc=$?
  _phase_names+=("$name")
  _phase_secs+=($((SECONDS - start)))
  echo "== $name: $((SECONDS - start)) s"
  return "$rc"
}

phase_summary() {
  local i
  echo "== time per phase"
  for i in "${!_phase_names[@]}"; do
    printf '   %-22s %6d s\n' "${_phase_names[$i]}" "${_phase_secs[$i]}"
  done
  printf '   %-22s %6d s\n' "total" $((SECONDS - _phase_start))
}

# phase_start NAME COMMAND... starts the command in the background, its
# output kept aside; phase_wait NAME waits for it, prints that output and
# records the phase's time from its start to its own end.
declare -A _phase_bg_pid _phase_bg_log _phase_bg_start

phase_start() {
  local name="$1"; shift
  local log
  log="$(mktemp)"
  _phase_bg_log[$name]="$log"
  _phase_bg_start[$name]=$SECONDS
  ( rc=0; "$@" || rc=$?; echo "$SECONDS" > "$log.end"; exit "$rc" ) > "$log" 2>&1 &
  _phase_bg_pid[$name]=$!
}

phase_wait() {
  local name="$1" rc=0 log="${_phase_bg_log[$1]}"
  wait "${_phase_bg_pid[$name]}" || rc=$?
  cat "$log"
  local end
  end="$(cat "$log.end" 2>/dev/null || echo "$SECONDS")"
  rm -f "$log" "$log.end"
  _phase_names+=("$name")
  _phase_secs+=($((end - _phase_bg_start[$name])))
  echo "== $name: $((end - _phase_bg_start[$name])) s"
  return "$rc"
}
