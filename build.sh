#!/usr/bin/env bash
# Set-up, build and test of Morvel on Debian 12.
#   ./build.sh run [FILE]   install what is missing, build, start the program
#   ./build.sh test         install what is missing, build, run every test
#                           (then again under AddressSanitizer + UBSan)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-pdf-dev libjpeg-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libssl-dev libcrypto++-dev
          fonts-dejavu-core clang clang-format xvfb)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

JOBS=$(nproc)

configure_and_build() { # DIR [CMAKE ARGS...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

run_tests() { # DIR
    # Under the sanitizers Qt's own leftovers are suppressed by library, and
    # the TLS interceptor is off: the leak checker's runtime can crash at exit
    # once Qt has loaded libjpeg.
    QT_QPA_PLATFORM=offscreen \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0" \
    ctest --test-dir "$1" -j "$JOBS" --output-on-failure --timeout 600
}

case "${1:-}" in
run)
    shift
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [[ ! -x build/bin/morvel ]]; then
        echo "The program itself is not built yet; the libraries and tools are in build/bin."
        exit 0
    fi
    exec build/bin/morvel "$@"
    ;;
test)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_SANITIZE=ON -DMORVEL_BENCH=OFF
    UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
*)
    echo "usage: $0 run [FILE] | test" >&2
    exit 2
    ;;
esac
