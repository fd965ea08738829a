#!/usr/bin/env bash
# Idempotent set-up: system packages from apt (only when missing), then the project venv
# in .venv with the pinned Python packages of requirements.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

need_apt=()
command -v ninja >/dev/null 2>&1 || need_apt+=(ninja-build)
command -v ccache >/dev/null 2>&1 || need_apt+=(ccache)
command -v cmake >/dev/null 2>&1 || need_apt+=(cmake)
command -v g++ >/dev/null 2>&1 || need_apt+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need_apt+=(libgmock-dev)
if [ ${#need_apt[@]} -gt 0 ]; then
  echo "setup: installing ${need_apt[*]} with apt"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${need_apt[@]}"
fi

find_python() {
  if command -v python3.12 >/dev/null 2>&1 && python3.12 -c 'import sys' >/dev/null 2>&1; then
    command -v python3.12
    return 0
  fi
  local root="${PYENV_ROOT:-$HOME/.pyenv}"
  local cand
  for cand in "$root"/versions/3.12*/bin/python3.12; do
    if [ -x "$cand" ]; then
      echo "$cand"
      return 0
    fi
  done
  return 1
}

if [ ! -x .venv/bin/python ] || ! .venv/bin/python -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
  py=$(find_python) || {
    echo "setup: Python 3.12 not found (neither python3.12 on the PATH nor a pyenv 3.12 version)" >&2
    exit 1
  }
  echo "setup: creating .venv from $py"
  rm -rf .venv
  "$py" -m venv .venv
fi

stamp=.venv/.requirements.stamp
if [ ! -f "$stamp" ] || ! cmp -s requirements.txt "$stamp"; then
  .venv/bin/python -m pip install -q --upgrade pip
  .venv/bin/python -m pip install -q -r requirements.txt
  cp requirements.txt "$stamp"
fi
