#!/bin/sh
# kelvorn-cli as help2man reads it: its --help with the usage's forms one to a line ("Usage:",
# then "  or:"), which help2man turns into the manual page's synopsis; --version as it is.
#   help2man ... help2man-help.sh, with KELVORN_CLI naming the program
set -eu
case "${1:-}" in
--help)
  "$KELVORN_CLI" --help | awk '
    /^Usage:$/ { usage = 1; forms = 0; next }
    usage && /^ *$/ { usage = 0 }
    usage && /^  kelvorn-cli/ { line[++forms] = substr($0, 3); next }
    usage && /^ +/ { sub(/^ +/, ""); line[forms] = line[forms] " " $0; next }
    !usage && forms && !printed {
      for (i = 1; i <= forms; i++) print (i == 1 ? "Usage: " : "  or:  ") line[i]
      printed = 1
    }
    { print }'
  ;;
*) exec "$KELVORN_CLI" "$@" ;;
esac
