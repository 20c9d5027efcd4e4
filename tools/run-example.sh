#!/usr/bin/env bash
# Builds korval if needed and runs it on a shipped example: prints the
# main node of examples/counter.lus and the node it calls as Lustre.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" build
cd "$root/examples"
exec "$root/build/src/korval" counter.lus counter -l
