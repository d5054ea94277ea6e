#!/usr/bin/env bash
# Installs the Debian 12 packages the viewer needs.
#   install-deps.sh run    what building and running the program needs
#   install-deps.sh test   that, and the test and benchmark tools (default)
# Only what is missing is installed; run as root or with sudo available.
set -euo pipefail
WHAT="${1:-test}"

# Building and running: compiler, Qt, the chart, the workbook's zip, the help
# file compiler and a font with Hangul for Korean text in logs.
RUN_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev libqcustomplot-dev libqcustomplot2.1-qt6
  libminizip-dev zlib1g-dev
  fp-utils
  fonts-nanum
)
# Tests, benchmarks and their tools: test frameworks, a virtual desktop,
# screenshots, its clipboard, PDF and workbook readers, a comma locale, clang
# for fuzzing, KST for the comparison benchmark.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick openbox wmctrl
  poppler-utils python3-openpyxl xclip
  locales
  clang libclang-rt-14-dev
  kst time bc
  dpkg-dev appstream desktop-file-utils
)
case "$WHAT" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test]"; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale for the locale test run.
if [ "$WHAT" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
