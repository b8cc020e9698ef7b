# Sourced by the scripts: phase NAME COMMAND... runs the command and records
# how long it took and the processor time its processes used;
# phase_summary prints every phase's times and the total.
_phase_names=()
_phase_secs=()
_phase_cpu=()
_phase_start=$SECONDS

# _children_cpu VAR: sets VAR to the processor seconds (user and system)
# used so far by the finished children of this shell. The builtin runs in
# this shell itself: in a command substitution it would count the
# substitution's own children.
_phase_times="$(mktemp)"
trap 'rm -f "$_phase_times"' EXIT
_children_cpu() {
  times > "$_phase_times"
  # "0m12.345s 0m1.234s" on the second line -> 13
  printf -v "$1" '%s' "$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }' "$_phase_times")"
}

_phase_record() {
  _phase_names+=("$1")
  _phase_secs+=("$2")
  _phase_cpu+=("$3")
  echo "== $1: $2 s (processor time $3 s)"
}

phase() {
  local name="$1"; shift
  local start=$SECONDS rc=0 before after
  _children_cpu before
  "$@" || rc=$?
  _children_cpu after
  _phase_record "$name" $((SECONDS - start)) $((after - before))
  return "$rc"
}

phase_summary() {
  local i
  echo "== time per phase (wall, processor)"
  for i in "${!_phase_names[@]}"; do
    printf '   %-22s %6d s %7d s\n' "${_phase_names[$i]}" "${_phase_secs[$i]}" "${_phase_cpu[$i]}"
  done
  local total
  _children_cpu total
  printf '   %-22s %6d s %7d s\n' "total" $((SECONDS - _phase_start)) "$total"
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
  ( rc=0; "$@" || rc=$?; echo "$SECONDS" > "$log.end"; _children_cpu cpu; echo "$cpu" > "$log.cpu"; exit "$rc" ) > "$log" 2>&1 &
  _phase_bg_pid[$name]=$!
}

phase_wait() {
  local name="$1" rc=0 log="${_phase_bg_log[$1]}"
  wait "${_phase_bg_pid[$name]}" || rc=$?
  cat "$log"
  local end cpu
  end="$(cat "$log.end" 2>/dev/null || echo "$SECONDS")"
  cpu="$(cat "$log.cpu" 2>/dev/null || echo 0)"
  rm -f "$log" "$log.end" "$log.cpu"
  _phase_record "$name" $((end - _phase_bg_start[$name])) "$cpu"
  return "$rc"
}
