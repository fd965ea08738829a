#!/usr/bin/env bash
# Idempotent set-up of a fresh machine: the system packages that are missing (from apt), then
# the project venv .venv from the machine's Python 3.12 with the pinned packages of
# requirements.txt (the build tools cmake and ninja among them). Concurrent runs wait for
# each other.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 9<"$0"
flock 9

need_apt=()
command -v g++ >/dev/null 2>&1 || need_apt+=(g++)
command -v ccache >/dev/null 2>&1 || need_apt+=(ccache)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need_apt+=(libgmock-dev)
if [ ${#need_apt[@]} -gt 0 ]; then
  echo "setup: installing ${need_apt[*]} with apt"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${need_apt[@]}"
fi

# python3.12 on the PATH when it runs (a pyenv shim may exist without the version being
# active), else the newest 3.12 under the pyenv versions folder.
find_python() {
  if command -v python3.12 >/dev/null 2>&1 && python3.12 -c 'import sys' >/dev/null 2>&1; then
    command -v python3.12
    return 0
  fi
  local root="${PYENV_ROOT:-$HOME/.pyenv}"
  local cand
  for cand in $(ls -d "$root"/versions/3.12*/bin/python3.12 2>/dev/null | sort -V -r); do
    if [ -x "$cand" ] && "$cand" -c 'import sys' >/dev/null 2>&1; then
      echo "$cand"
      return 0
    fi
  done
  return 1
}

if [ ! -x .venv/bin/python ] ||
  ! .venv/bin/python -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
  py=$(find_python) || {
    echo "setup: Python 3.12 not found: no working python3.12 on the PATH and none under" \
      "${PYENV_ROOT:-$HOME/.pyenv}/versions/3.12*" >&2
    exit 1
  }
  echo "setup: creating .venv from $py"
  rm -rf .venv
  "$py" -m venv .venv
fi

stamp=.venv/.requirements.stamp
if [ ! -f "$stamp" ] || ! cmp -s requirements.txt "$stamp"; then
  echo "setup: installing the pinned Python packages"
  .venv/bin/python -m pip install -q --disable-pip-version-check -r requirements.txt
  cp requirements.txt "$stamp"
fi

# The venv's Python finds the module of the default build folder without installing it.
site=$(.venv/bin/python -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
echo "$(pwd)/build/python" >"$site/libPyGraphApi_build.pth"
