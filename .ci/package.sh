#!/usr/bin/env bash
# The Debian package's checks: .ci/source_package.sh.
exec "$(dirname "$0")/source_package.sh" "$@"
