#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake make pkg-config clang-format
  # clang and its sanitizer runtimes: the sanitizer and fuzzing builds
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libcurl4-openssl-dev curl libxerces-c-dev libzip-dev libcpp-httplib-dev
  libssl-dev openssl
  libifcplusplus-dev libboost-dev
  chromium
  libcairo2-dev libpng-dev libjpeg-dev libdxflib-dev fonts-dejavu-core poppler-utils python3-ezdxf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js runs the tests' independent readers; machines that lack it get Debian's.
command -v node >/dev/null || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests' npm tools (web-ifc) into Tests/Tools/node_modules, exactly as the lock file says.
tools="$(dirname "$0")/../Tests/Tools"
if [ ! -f "$tools/node_modules/.package-lock.json" ] || [ "$tools/package-lock.json" -nt "$tools/node_modules/.package-lock.json" ]; then
  echo "setup: installing the test tools in Tests/Tools"
  (cd "$tools" && npm ci --no-audit --no-fund)
fi
