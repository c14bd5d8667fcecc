# Shared set-up for scripts/run and scripts/test: install what is missing,
# then configure and build.  Sourced, not run.
set -euo pipefail
VELM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 4)"

velm_install_packages() {
    local missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$VELM_ROOT/scripts/packages.txt"
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "velm: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        apt-get install -y "${missing[@]}"
    else
        echo "velm: these packages are missing; run as root:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

# velm_configure DIR [cmake options...]
velm_configure() {
    local dir="$1"; shift
    cmake -S "$VELM_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# velm_build DIR [cmake options...]: everything, tests and benchmarks too.
velm_build() {
    local dir="$1"; shift
    velm_configure "$dir" "$@"
    cmake --build "$dir" -j "$JOBS"
}

XVFB_PID=""
velm_stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
}

# Starts a private Xvfb (depth $1, default 24) and exports DISPLAY.
velm_start_xvfb() {
    local depth="${1:-24}" fifo
    fifo="$(mktemp -u)"; mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local num
    read -r num < "$fifo"
    rm -f "$fifo"
    export DISPLAY=":$num"
    trap velm_stop_xvfb EXIT
}
