#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the bundled demo
# project. Without a display it starts a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --run
bash scripts/build.sh
bundle="$PWD/build/Quindro.app/Contents"
export PATH="$bundle/MacOS:$PATH"
demo="$bundle/Resources/Demo/Demo.zuz"
args=()
[[ -f "$demo" ]] && args+=("$demo")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$bundle/MacOS/Quindro" "${args[@]}" "$@"
fi
exec "$bundle/MacOS/Quindro" "${args[@]}" "$@"
