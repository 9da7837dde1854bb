#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the bundled demo
# project. Without a display it starts a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --run
bash scripts/build.sh
bundle="$PWD/build/Quindro.app/Contents"
export PATH="$bundle/MacOS:$PATH"
# The layout program is simulated: an installed version for the detection, and an
# open document for the commands to work on.
apps="$PWD/build/demo-applications"
"$bundle/MacOS/osascript" --standin install "$apps" 2021 >/dev/null
export QUINDRO_APPLICATIONS_ROOT="$apps"
if [[ -z "${QUINDRO_STANDIN_DIR:-}" ]]; then
    export QUINDRO_STANDIN_DIR="$PWD/build/demo-layout"
fi
mkdir -p "$QUINDRO_STANDIN_DIR"
demo="$bundle/Resources/Demo/Demo.zuz"
# The demo's catalogue document is the one open in the layout program; File > Open
# InDesign documents opens the others.
document="$bundle/Resources/Demo/Impaginati/Catalogo Casa Lario 2027.indd"
"$bundle/MacOS/osascript" --standin open "$document" >/dev/null
args=()
[[ -f "$demo" ]] && args+=("$demo")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$bundle/MacOS/Quindro" "${args[@]}" "$@"
fi
exec "$bundle/MacOS/Quindro" "${args[@]}" "$@"
