#!/usr/bin/env bash
# Installs, from Debian's packages, whatever building, running and testing the program needs and
# the machine lacks. Safe to run again: it installs nothing that is already there.
set -euo pipefail

packages=(
    g++ make cmake clang-format  # the build, and the layout check
    qt6-base-dev              # Qt 6 Widgets and Qt Test, uic and moc
    qt6-svg-dev               # the pictures of a session and of a group, as SVG
    qt6-l10n-tools            # lupdate and lrelease: the interface in English beside Japanese
    fonts-ipafont-gothic      # IPAPGothic, the window's Japanese font
    libxcb1-dev               # the X protocol library, which hands a box's picture to the server
    xvfb xauth                # a screen for the program where there is none
    libx11-dev libxtst-dev    # the end-to-end tests: real input (XTest), the screen read back
    libbenchmark-dev          # the benchmark: a step's cost inside the program (Google Benchmark)
    python3 python3-pandas    # /usr/bin/python3: the tests read the results files back with it,
    r-base-core               # and with the README's commands for pandas and R
    time                      # /usr/bin/time: the benchmark's peak memory of a group report
    e2fsprogs                 # mkfs.ext4, mkfs.ext2: the tests' small disk images
    chromium                  # the tests: a picture's SVG as a browser shows it, beside its PNG
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
# Node.js and npm, for the BIDS validator below; a machine may have them from elsewhere.
command -v npm > /dev/null || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The BIDS validator, which the tests run on the program's files: from the npm registry, once per
# machine, outside the repository (tests/bids_validator.sh finds it there).
validator="${LIGHTNESS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lightness}/bids-validator-1.15.0"
if [ ! -x "$validator/node_modules/.bin/bids-validator" ]; then
    echo "Installing the BIDS validator into $validator (remove that folder to remove it)"
    mkdir -p "$validator"
    npm install --prefix "$validator" --no-audit --no-fund --loglevel=error bids-validator@1.15.0
fi
