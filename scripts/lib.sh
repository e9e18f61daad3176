# Shared by the build scripts (sourced, not run): `top`, and `configure_tree DIR
# CMAKE-ARGS...`, which configures a Ninja tree there with the compiler cache when
# there is one.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$top"

configure_tree() {
  local build=$1
  shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$top" -B "$build" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

# The optimised tree that scripts/run and scripts/bench use.
release_tree="$top/build/release"
configure_release_tree() {
  configure_tree "$release_tree" -DCMAKE_BUILD_TYPE=Release
}

# scripts/setup once per package list: it asks dpkg about every package, which takes a
# second or two; a stamp of the lists it last found installed skips that until they
# change (or the stamp is removed).
setup_once() {
  local stamp="$top/build/.setup-stamp" lists
  lists=$(cat "$top"/scripts/packages/*.txt | cksum)
  if [[ -f $stamp && $(<"$stamp") == "$lists" ]]; then
    return 0
  fi
  "$top/scripts/setup"
  mkdir -p "$top/build"
  echo "$lists" >"$stamp"
}

# Builds targets of the optimised tree, configuring it first when it is new. Nothing is
# run when no file of the checkout changed since the last build of the same targets:
# even a build with nothing to do re-checks every source folder, which takes seconds.
build_release() {
  local stamp="$release_tree/.built-$(echo "$*" | cksum | cut -d' ' -f1)"
  if [[ -f $release_tree/build.ninja && -f $stamp ]] \
    && [[ -z $(find "$top" \( -path "$top/build" -o -path "$top/.git" \) -prune -o -newer "$stamp" -print -quit) ]]; then
    return 0
  fi
  if [[ ! -f $release_tree/build.ninja ]]; then
    echo "build: the optimised tree, in $release_tree: the first build takes several minutes" >&2
    configure_release_tree
  fi
  if [[ ! -f $release_tree/build.ninja ]]; then
    echo "build: the optimised tree did not configure" >&2
    return 1
  fi
  rm -f "$stamp"
  # Stamped as of the build's start: a file changed while it runs is newer, and counts.
  touch "$stamp.new"
  cmake --build "$release_tree" --target "$@" || return 1
  mv "$stamp.new" "$stamp"
}

# Starts the demo's local portal host of a tree (testing/portal_host.h) in the
# background and exports the settings it prints, which point the program at it; it ends
# with this shell, or at stop_portal_host.
portal_host_pid=""
start_portal_host() {
  local tree=$1 line ready=0
  coproc PORTAL_HOST { exec "$tree/portal_host" "$top/resources/portal" "$tree/portal_pictures"; }
  portal_host_pid=$PORTAL_HOST_PID
  while IFS= read -r line <&"${PORTAL_HOST[0]}"; do
    if [[ -z $line ]]; then
      ready=1
      break
    fi
    export "${line?}"
  done
  if ((!ready)); then
    echo "portal host: it did not start" >&2
    return 1
  fi
}
stop_portal_host() {
  if [[ -n $portal_host_pid ]]; then
    kill "$portal_host_pid" 2>/dev/null || true
    wait "$portal_host_pid" 2>/dev/null || true
    portal_host_pid=""
  fi
}
