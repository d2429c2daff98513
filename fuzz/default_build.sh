# Sourced by the seeding scripts: default_build TARGET... builds those targets of the default preset
# (configuring it first if need be) when build/default lacks them, and says so, so that seeds are
# never silently missing. A failed build ends the script with its error.
default_build() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  echo "seeds: building $* in build/default for the seeds" >&2
  (cd "$root" && { [[ -f build/default/CMakeCache.txt ]] || cmake --preset default >/dev/null; } &&
    cmake --build --preset default --target "$@" >&2)
}
