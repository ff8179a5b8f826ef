# Sourced by the developer scripts (tools/test-all.sh, tools/bench-all.sh).

# install_packages PACKAGE ...
#   Installs, with apt-get, every listed Debian package that is not installed yet.
install_packages() {
  local pkg missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "== installing: ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# require_commands COMMAND:PACKAGE ...
#   Checks that each command is on PATH. A missing command stops the script with one
#   line naming every absent command and the package it comes from, before anything
#   is built.
require_commands() {
  local entry absent=()
  for entry in "$@"; do
    command -v "${entry%%:*}" >/dev/null 2>&1 || absent+=("${entry%%:*} (Debian package ${entry#*:})")
  done
  ((${#absent[@]})) || return 0
  echo "missing commands: ${absent[*]}" >&2
  exit 1
}
