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
