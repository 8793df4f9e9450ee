#!/bin/sh
# The Debian packages of mk/debian-packages, by group.
#
#   mk/deps.sh list GROUP...     the packages of the groups, one line
#   mk/deps.sh missing GROUP...  those not installed, one line (empty: none)
#   mk/deps.sh need GROUP...     nothing when all are installed; otherwise,
#                                as root, install them, and as anyone else
#                                print the one install line and exit 1
#   mk/deps.sh try GROUP...      as root, install what can be installed and
#                                name on standard error what could not; never
#                                fails (for programs whose tests skip)
#
# Whether packages are installed is asked of dpkg once over the whole list,
# so a ready machine pays a few milliseconds. On a system without dpkg
# nothing is checked: the configure step then says what it lacks.
set -eu

LIST=$(dirname "$0")/debian-packages
export DEBIAN_FRONTEND=noninteractive

usage() {
  echo "usage: mk/deps.sh list|missing|need|try GROUP..." >&2
  exit 2
}

packages_of() {
  awk -v groups=" $* " '
    /^[ \t]*(#|$)/ { next }
    index(groups, " " $1 " ") && !seen[$2]++ { printf "%s%s", sep, $2; sep = " " }
    END { print "" }' "$LIST"
}

# The packages of "$@" that dpkg does not report as installed ("ii"), in
# the order given, on one line.
not_installed() {
  [ $# -gt 0 ] || return 0
  dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "$@" 2>/dev/null |
    awk -v wanted="$*" '
      $2 == "ii" { installed[$1] = 1 }
      END {
        n = split(wanted, w, " ")
        for (i = 1; i <= n; i++) {
          if (!(w[i] in installed)) { printf "%s%s", sep, w[i]; sep = " " }
        }
        print ""
      }'
}

is_root() { [ "$(id -u)" = 0 ]; }

apt_updated=
apt_install() {
  if [ -z "$apt_updated" ]; then
    apt-get update -qq || return 1
    apt_updated=yes
  fi
  apt-get install -y -qq "$@"
}

[ $# -ge 2 ] || usage
action=$1
shift
for group in "$@"; do
  grep -qE "^$group[[:space:]]" "$LIST" || { echo "mk/deps.sh: no group '$group' in $LIST" >&2; exit 2; }
done
# shellcheck disable=SC2046 # package names hold no spaces
set -- $(packages_of "$@")

if [ "$action" = list ]; then
  echo "$*"
  exit 0
fi
if ! command -v dpkg-query >/dev/null 2>&1; then
  [ "$action" = missing ] || echo "mk/deps.sh: no dpkg here, so these are not checked: $*" >&2
  exit 0
fi
missing=$(not_installed "$@")

case $action in
  missing)
    echo "$missing"
    ;;
  need)
    [ -n "$missing" ] || exit 0
    if ! is_root; then
      echo "These Debian packages are needed and not installed. Install them with:" >&2
      echo "  sudo apt-get install -y $missing" >&2
      exit 1
    fi
    echo "mk/deps.sh: installing $missing" >&2
    # shellcheck disable=SC2086
    if ! apt_install $missing; then
      echo "mk/deps.sh: apt-get could not install: $missing" >&2
      exit 1
    fi
    ;;
  try)
    [ -n "$missing" ] || exit 0
    if ! is_root; then
      echo "mk/deps.sh: not installed, so the tests that need them are skipped: $missing" >&2
      echo "  (sudo apt-get install -y $missing)" >&2
      exit 0
    fi
    echo "mk/deps.sh: installing $missing" >&2
    # shellcheck disable=SC2086
    apt_install $missing || for p in $missing; do apt_install "$p" || true; done
    # shellcheck disable=SC2086
    still=$(not_installed $missing)
    if [ -n "$still" ]; then
      echo "mk/deps.sh: could not install $still; the tests that need it are skipped" >&2
    fi
    ;;
  *)
    usage
    ;;
esac
