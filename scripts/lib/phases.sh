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
