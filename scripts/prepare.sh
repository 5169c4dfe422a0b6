# Sourced by run.sh and test.sh: installs the missing Debian packages, then configures and builds.
# scripts/check_packages.sh reads its package lists.
set -euo pipefail

KORVEL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libfmt-dev libssl-dev openssl libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  rapidjson-dev nlohmann-json3-dev libstb-dev
  clang libclang-rt-14-dev
  libsecret-1-dev gnome-keyring dbus libglib2.0-bin
  libharfbuzz-dev libfontconfig-dev libglfw3-dev libvulkan-dev libvulkan-volk-dev vulkan-validationlayers libx11-dev
  glslc spirv-tools xvfb xauth fonts-dejavu-core fonts-symbola fonts-inter fonts-inter-variable
  libxrandr-dev  # the X11 headers GLFW's native-handle header includes
  zenity xdg-utils  # the hub's dialogs and what opens folders and pages
  xdotool xclip     # the windowed hub's tests drive it as a user and read its clipboard
)
# Installed apart from the list, each by its own step below.
KORVEL_BACKPORTS_PACKAGE=mesa-vulkan-drivers
KORVEL_NODE_PACKAGES=(nodejs npm)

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

# Vesk needs VK_EXT_descriptor_buffer from lavapipe, which only the backports Mesa has. The
# backports suite is added beside the machine's own Debian sources, and only the driver package
# (with what it depends on) is taken from it, so the rest of the GL stack stays as it is.
korvel_backports_sources=/etc/apt/sources.list.d/korvel-bookworm-backports.sources
# Where the machine's own Debian mirror is named, in the deb822 form and the one-line form.
korvel_debian_sources=/etc/apt/sources.list.d/debian.sources
korvel_sources_list=/etc/apt/sources.list

korvel_write_backports_sources() {
  local uri=
  if [ -f "$korvel_debian_sources" ]; then
    uri=$(awk '/^URIs:/ && !/security/ {print $2; exit}' "$korvel_debian_sources")
  fi
  if [ -z "$uri" ] && [ -f "$korvel_sources_list" ]; then
    uri=$(awk '/^deb / && !/security/ {print $2; exit}' "$korvel_sources_list")
  fi
  # The mirror is the machine's own choice: with none configured there is nothing to add beside.
  if [ -z "$uri" ]; then
    echo "No Debian mirror to take bookworm-backports from: neither $korvel_debian_sources nor $korvel_sources_list names one apart from the security archive; configure the machine's Debian source first." >&2
    return 1
  fi
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" | "$@" tee "$korvel_backports_sources" >/dev/null
}

korvel_has_descriptor_buffer_mesa() {
  local version
  version=$(dpkg-query -W -f='${Version}' "$KORVEL_BACKPORTS_PACKAGE" 2>/dev/null) || return 1
  dpkg-query -W -f='${Status}' "$KORVEL_BACKPORTS_PACKAGE" 2>/dev/null | grep -q 'install ok installed' || return 1
  dpkg --compare-versions "$version" ge 24
}

korvel_install_backports_mesa() {
  korvel_has_descriptor_buffer_mesa && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    korvel_write_backports_sources "${sudo[@]}"
  fi
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "$KORVEL_BACKPORTS_PACKAGE/bookworm-backports"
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
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${KORVEL_NODE_PACKAGES[@]}"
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
