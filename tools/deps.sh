#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and benchmarks need, when
# any of them is missing. Uses sudo when not run as root.
set -euo pipefail
packages=(g++ cmake make pkg-config qt6-base-dev qt6-multimedia-dev libpulse-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libx11-dev libxcb1-dev libxdamage-dev libfontconfig-dev dpkg-dev desktop-file-utils appstream clang libclang-rt-14-dev xvfb xauth x11-apps x11-xserver-utils xdotool python3 imagemagick fonts-liberation fonts-dejavu-core
          pulseaudio pulseaudio-utils locales libzstd-dev libwayland-dev scdoc)
# The sounds as heard on PulseAudio and on PipeWire (tools/sound_listen.sh).
packages+=(pipewire pipewire-pulse wireplumber dbus python3-numpy)
# The desktops players log in to (tools/desktops_test.sh): Wayland compositors,
# Xwayland, a compositing X window manager, and Qt's Wayland platform.
packages+=(weston mutter xwayland qt6-wayland xfwm4 libgl1-mesa-dri gsettings-desktop-schemas python3-pil x11-utils)
# The Debian packages as debhelper builds them, checked by lintian (tools/package.sh).
packages+=(debhelper lintian libboost1.81-dev)
# The manuals' tests: spelling and the text of the typeset pages.
packages+=(hunspell hunspell-en-us hunspell-de-de poppler-utils)
# Screen readers' view of the game (tests/e2e/atspi_test.sh): the AT-SPI
# registry and bus, its Python client, and a speech synthesizer that shows
# what is spelled.
packages+=(at-spi2-core python3-pyatspi espeak-ng dbus-daemon)
bash "$(dirname "$0")/install_packages.sh" "${packages[@]}"

# The tests start the game in both editions through LANG: the German and the
# English locale must exist.
locales_missing=()
for l in de_DE en_US; do
  locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || locales_missing+=("$l")
done
if ((${#locales_missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  for l in "${locales_missing[@]}"; do
    $sudo sed -i "s/^# *\($l\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
  done
  $sudo locale-gen >/dev/null
fi
