# Sourced by the scripts: sets jobs to how many compilations (and tests) run
# at once. KVZ_JOBS limits it, for a shared machine; unset, every core this
# process may use.
jobs="${KVZ_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "KVZ_JOBS must be a whole number of jobs above 0, not '$jobs'" >&2
  exit 2
fi
