#!/usr/bin/env bash
# Installs the Debian packages the build and the programs need, when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config python3 qt6-base-dev qt6-multimedia-dev
      libsqlcipher-dev libarchive-dev libxlsxwriter-dev zlib1g-dev libical-dev qtkeychain-qt6-dev
      fonts-nanum fonts-nanum-coding qt6-translations-l10n poppler-utils p7zip-full
      radicale)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
