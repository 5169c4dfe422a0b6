# Sourced by run.sh and test.sh: installs the missing Debian packages, then configures and builds.
set -euo pipefail

KORVEL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libfmt-dev libssl-dev openssl libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  rapidjson-dev nlohmann-json3-dev libstb-dev
  clang libclang-rt-14-dev
  libsecret-1-dev gnome-keyring dbus libglib2.0-bin
  libharfbuzz-dev libglfw3-dev libvulkan-dev libvulkan-volk-dev vulkan-validationlayers
  glslc spirv-tools xvfb xauth fonts-dejavu-core fonts-symbola fonts-inter fonts-inter-variable
  libxrandr-dev  # the X11 headers GLFW's native-handle header includes
)

korvel_install_missing() {
  local missing=()
  for package in "${KORVEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# The official MCP SDK client that one test drives korvel mcp with, pinned by its lock file and
# installed under the build tree. Debian's Node is installed only when none is there: its npm
# conflicts with a Node installed from elsewhere.
korvel_install_sdk_client() {
  local build_dir=$1
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends nodejs npm
  fi
  mkdir -p "$build_dir/mcp-sdk-client"
  cp tools/mcp_sdk_client/package.json tools/mcp_sdk_client/package-lock.json "$build_dir/mcp-sdk-client/"
  (cd "$build_dir/mcp-sdk-client" && npm ci --no-audit --no-fund --loglevel=error)
}

korvel_build() {
  local build_dir=$1
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build_dir" -j "$(nproc)"
}
