#!/usr/bin/env bash
# Set-up, build and test of Morvel on Debian 12.
#   ./build.sh run [FILE]   install what the program needs, build it, start it
#                           (FILE is taken from the folder you are in)
#   ./build.sh test         install everything, build, run every test
#                           (then again under AddressSanitizer + UBSan)
set -euo pipefail
CALLER_DIR=$PWD
cd "$(dirname "$0")"

# What building and running the program needs.
RUN_PACKAGES=(cmake ninja-build g++ pkg-config
              qt6-base-dev qt6-pdf-dev libjpeg-dev zlib1g-dev
              fonts-dejavu-core
              fonts-noto-cjk) # Chinese, Japanese and Korean letters of pages in their encodings
# What the tests and benchmarks need on top of it.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev
               libssl-dev libcrypto++-dev # peers of the cipher and hash benchmarks
               clang clang-format xvfb openbox x11-utils xdotool libx11-dev
               locales # localedef: a Turkish locale the tests make for themselves
               flex-doc w3m # real manuals and a text browser for the real-page check
               fonts-droid-fallback # a font that draws ideographs, for the fallback line height
               fonts-liberation fonts-urw-base35 gsfonts # the fonts a desktop brings: tests must hold with them
               bindfs # a FUSE mount: a file system without unnamed files
               qpdf # PDFs with a password of their own
               libjemalloc2 libgoogle-perftools4 libmimalloc2.0) # allocators a user may preload

install_missing() { # PACKAGE...
    local missing=()
    for p in "$@"; do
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
    # A relative FILE names a file in the caller's folder, not in ours.
    if (($# > 0)) && [[ $1 != -* && $1 != /* ]]; then
        set -- "$CALLER_DIR/$1" "${@:2}"
    fi
    install_missing "${RUN_PACKAGES[@]}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_TESTS=OFF -DMORVEL_BENCH=OFF >/dev/null
    cmake --build build -j "$JOBS" --target morvel
    exec build/bin/morvel "$@"
    ;;
test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_TESTS=ON -DMORVEL_BENCH=ON
    run_tests build
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_SANITIZE=ON -DMORVEL_TESTS=ON -DMORVEL_BENCH=OFF
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_tests build-asan
    ;;
*)
    echo "usage: $0 run [FILE] | test" >&2
    exit 2
    ;;
esac
