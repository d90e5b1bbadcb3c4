#!/usr/bin/env bash
# The browser build's toolchain: Debian's emscripten, and the C/C++ libraries the game links (Bullet,
# FreeType) compiled for it from Debian's source packages, once, into a cache outside the clone that
# every later build reuses. Input, WebGL 2 and OpenAL come with emscripten itself, so no SDL2.
#
#   tools/web-deps.sh             install what is missing, build the libraries unless cached, and
#                                 print the cache folder (the only line on stdout)
#   tools/web-deps.sh --check     the same, then build the smoke programs of tools/web against
#                                 the cache and run them under node (and natively, to compare)
#   tools/web-deps.sh --packages  only install the missing packages of debian-packages-web.txt
#
#   MORVANE_WEB_CACHE  cache root (default ${XDG_CACHE_HOME:-$HOME/.cache}/morvane-web)
#   MORVANE_WEB_JOBS   compile jobs (default 6)
#
# A CMake build for emscripten includes <cache folder>/web-libs.cmake: it defines WebLibs::Bullet,
# WebLibs::Freetype and WebLibs::Headers (nlohmann/json, stb).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/$(basename "$0")"

check=0
packages_only=0
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    --packages) packages_only=1 ;;
    -h | --help)
      awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$script"
      exit 0
      ;;
    *)
      echo "web-deps: unknown option $arg (see --help)" >&2
      exit 2
      ;;
  esac
done

# This script is the recipe: its whole text is hashed into the cache key, with the package versions.
# Measured with the smoke programs: Bullet at -Oz is 41 KB (gzip) smaller but steps a pile of bodies
# three times slower than at -O2 (-O3 is no faster); FreeType at -Oz is 12 KB smaller and renders as fast.
bullet_opt=-O2
freetype_opt=-Oz
jobs=${MORVANE_WEB_JOBS:-6}
root=${MORVANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvane-web}
export NODE_PATH=/usr/share/nodejs
# emcc is a Python program of Debian's; a python3 of another install earlier on PATH may lack parts.
export EMSDK_PYTHON=/usr/bin/python3

log() { echo "web-deps: $*" >&2; }
die() {
  log "$*"
  exit 1
}
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# apt-get, waiting while another apt run holds the lock (other builds may be installing too).
apt_run() {
  local out tries=0
  while :; do
    if out=$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 "$@" 2>&1); then
      [ -z "$out" ] || printf '%s\n' "$out" | grep -v 'unsandboxed as root' >&2 || true
      return 0
    fi
    case "$out" in
      *"Could not get lock"* | *"Unable to lock"* | *"is another process using it"*)
        tries=$((tries + 1))
        [ "$tries" -lt 90 ] || break
        sleep 2
        ;;
      *) break ;;
    esac
  done
  printf '%s\n' "$out" >&2
  return 1
}

install_packages() {
  local wanted missing=() p
  mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/debian-packages-web.txt")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  apt_run update -qq
  # The machine's own Node must stay: emscripten's nodejs dependency is met by it.
  if command -v node >/dev/null &&
    apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null | grep -qE '^(Inst|Remv) (nodejs|npm|libnode)'; then
    die "installing ${missing[*]} would replace the installed Node; install them by hand"
  fi
  apt_run install -y -qq --no-install-recommends "${missing[@]}"
}

install_packages
[ "$packages_only" -eq 1 ] && exit 0

# "bullet VERSION" and "freetype VERSION": the source packages of libbullet-dev and libfreetype-dev,
# as apt would fetch them now (one apt-cache call: it is most of a warm run's time).
source_versions() {
  apt-cache show --no-all-versions libbullet-dev libfreetype-dev 2>/dev/null | awk '
    function put() { if (package != "") print (source != "" ? source : package), (built != "" ? built : version) }
    /^Package: / { package = $2; version = ""; source = ""; built = "" }
    /^Version: / { version = $2 }
    /^Source: / { source = $2; if ($3 ~ /^\(/) { built = $3; gsub(/[()]/, "", built) } }
    /^$/ { put(); package = "" }
    END { put() }'
}
version_of() { awk -v name="$1" '$1 == name { print $2; exit }' <<<"$versions"; }

versions=$(source_versions)
if [ -z "$(version_of bullet)" ] || [ -z "$(version_of freetype)" ]; then
  log "the package lists know no bullet/freetype; updating them"
  apt_run update -qq
  versions=$(source_versions)
fi
bullet_version=$(version_of bullet)
freetype_version=$(version_of freetype)
if [ -z "$bullet_version" ] || [ -z "$freetype_version" ]; then die "apt knows no bullet or freetype source package"; fi
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
stb_version=$(dpkg-query -W -f='${Version}' libstb-dev)
key=$(printf '%s\n' "bullet $bullet_version" "freetype $freetype_version" "emscripten $emscripten_version" \
  "nlohmann-json3-dev $json_version" "libstb-dev $stb_version" | cat - "$script" | sha256sum | cut -c1-16)
prefix="$root/$key"

# Runs in a subshell of its own: its traps and globals end with it.
build_libraries() {
  local work started=$SECONDS
  added_src=""  # global: the EXIT trap reads it after this function has returned
  work=$(mktemp -d "$root/build.XXXXXX")
  local stage="$work/out" sources="$root/sources"
  local bullet_dsc="$sources/bullet_${bullet_version#*:}.dsc"
  local freetype_dsc="$sources/freetype_${freetype_version#*:}.dsc"

  # Debian's sources need a deb-src entry; one is added for the download only, and the machine's
  # apt set-up is put back however this ends.
  restore_apt() {
    [ -n "$added_src" ] || return 0
    local f=$added_src
    added_src=""
    $sudo rm -f "$f"
    apt_run update -qq || log "warning: apt-get update after removing $f failed; run it again by hand"
  }
  # shellcheck disable=SC2064 # $work is fixed from here on
  trap "restore_apt; rm -rf '$work'" EXIT
  trap 'exit 130' INT TERM HUP

  if [ ! -f "$bullet_dsc" ] || [ ! -f "$freetype_dsc" ]; then
    log "fetching the source packages bullet $bullet_version and freetype $freetype_version"
    if ! grep -qsE '^\s*(Types:.*\<deb-src\>|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources; then
      [ -f /etc/apt/sources.list.d/debian.sources ] || die "no /etc/apt/sources.list.d/debian.sources to take the source archives from"
      added_src=/etc/apt/sources.list.d/morvane-web-src.sources
      sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$added_src" >/dev/null
      apt_run update -qq
    fi
    mkdir -p "$work/download" "$sources"
    (cd "$work/download" && apt-get source --download-only -qq "bullet=$bullet_version" "freetype=$freetype_version" 2>&1 |
      { grep -v 'unsandboxed as root' || true; } >&2)
    restore_apt
    if [ ! -f "$work/download/$(basename "$bullet_dsc")" ] || [ ! -f "$work/download/$(basename "$freetype_dsc")" ]; then
      die "apt-get source did not deliver bullet $bullet_version and freetype $freetype_version"
    fi
    mv "$work/download"/* "$sources/"
  fi

  # Runs a build step with its output in a log, shown when the step fails.
  step() {
    local name=$1
    shift
    if ! "$@" >>"$work/$name.log" 2>&1; then
      log "$name failed; the end of its log:"
      tail -n 40 "$work/$name.log" >&2
      exit 1
    fi
  }
  step unpack dpkg-source --no-copy -x "$bullet_dsc" "$work/bullet"
  step unpack dpkg-source --no-copy -x "$freetype_dsc" "$work/freetype"

  local cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "-DCMAKE_INSTALL_PREFIX=$stage")

  # Bullet: the three libraries the engine links, in single precision like Debian's libbullet-dev
  # (whose headers the desktop build compiles against), without threads.
  log "building Bullet $bullet_version"
  step bullet emcmake cmake -S "$work/bullet" -B "$work/bullet-build" "${cmake_common[@]}" \
    "-DCMAKE_C_FLAGS_RELEASE=$bullet_opt -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=$bullet_opt -DNDEBUG" \
    -DUSE_DOUBLE_PRECISION=OFF -DBULLET2_MULTITHREADING=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_EGL=OFF -DUSE_GLUT=OFF \
    -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
  step bullet cmake --build "$work/bullet-build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
  local lib
  for lib in LinearMath BulletCollision BulletDynamics; do
    step bullet cmake "-DCMAKE_INSTALL_PREFIX=$stage" -P "$work/bullet-build/src/$lib/cmake_install.cmake"
  done
  install -m 644 "$work/bullet/src/btBulletCollisionCommon.h" "$work/bullet/src/btBulletDynamicsCommon.h" \
    "$stage/include/bullet/"

  # FreeType: TrueType faces (the shipped fonts are TrueType, the CJK one cut out of its collection),
  # the auto-hinter that FT_LOAD_TARGET_LIGHT uses, and the anti-aliased renderer. No zlib, PNG,
  # bzip2, Brotli or HarfBuzz: no compressed, bitmap-colour or WOFF fonts are shipped.
  log "building FreeType $freetype_version"
  cat >"$work/freetype/include/freetype/config/ftmodule.h" <<'EOF'
/* The modules of the browser build's FreeType (written by tools/web-deps.sh). */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
EOF
  # The desktop's FreeType (x86-64, arm64) flattens curves by DDA, which rounds a little differently
  # from the binary splits it uses elsewhere: the same here, so glyphs get the desktop's exact pixels.
  local grays="$work/freetype/src/smooth/ftgrays.c"
  sed -i -E 's/^#if FT_SSE2( +)\|\| \\$/#if FT_SSE2 || defined( __EMSCRIPTEN__ ) || \\/' "$grays"
  grep -q '^#if FT_SSE2 || defined( __EMSCRIPTEN__ ) || \\$' "$grays" || die "ftgrays.c no longer reads as expected"
  step freetype emcmake cmake -S "$work/freetype" -B "$work/freetype-build" "${cmake_common[@]}" \
    "-DCMAKE_C_FLAGS_RELEASE=$freetype_opt -DNDEBUG" \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_BROTLI=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE
  step freetype cmake --build "$work/freetype-build" -j "$jobs"
  step freetype cmake --install "$work/freetype-build"

  # The header-only libraries the engine compiles in are not in emscripten's sysroot: the desktop's
  # own copies (no system include folder may go on a wasm build's path).
  mkdir -p "$stage/include/headers"
  cp -r /usr/include/nlohmann /usr/include/stb "$stage/include/headers/"

  for lib in libBulletDynamics.a libBulletCollision.a libLinearMath.a libfreetype.a; do
    [ -f "$stage/lib/$lib" ] || die "the build made no $lib"
  done

  cat >"$stage/web-libs.cmake" <<'EOF'
# Bullet and FreeType for the browser build, compiled by tools/web-deps.sh from Debian's source
# packages (see recipe.txt beside this file). Include it from a CMake build configured with
# emcmake; it defines
#   WebLibs::Bullet    BulletDynamics, BulletCollision, LinearMath; headers as <btBulletDynamicsCommon.h>
#   WebLibs::Freetype  FreeType; headers as <ft2build.h>
#   WebLibs::Headers   Debian's nlohmann/json and stb headers, as <nlohmann/json.hpp>, <stb/stb_image.h>
# and the variables WEB_LIBS_ROOT, WEB_BULLET_INCLUDE_DIRS, WEB_BULLET_LIBRARIES,
# WEB_FREETYPE_INCLUDE_DIRS, WEB_FREETYPE_LIBRARIES, WEB_HEADERS_INCLUDE_DIRS.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "web-libs.cmake holds WebAssembly libraries: configure with emcmake")
endif()
get_filename_component(WEB_LIBS_ROOT "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
set(WEB_BULLET_INCLUDE_DIRS "${WEB_LIBS_ROOT}/include/bullet")
set(WEB_BULLET_LIBRARIES "${WEB_LIBS_ROOT}/lib/libBulletDynamics.a" "${WEB_LIBS_ROOT}/lib/libBulletCollision.a"
    "${WEB_LIBS_ROOT}/lib/libLinearMath.a")
set(WEB_FREETYPE_INCLUDE_DIRS "${WEB_LIBS_ROOT}/include/freetype2")
set(WEB_FREETYPE_LIBRARIES "${WEB_LIBS_ROOT}/lib/libfreetype.a")
set(WEB_HEADERS_INCLUDE_DIRS "${WEB_LIBS_ROOT}/include/headers")
if(NOT TARGET WebLibs::Bullet)
  add_library(WebLibs::LinearMath STATIC IMPORTED)
  set_target_properties(WebLibs::LinearMath PROPERTIES IMPORTED_LOCATION "${WEB_LIBS_ROOT}/lib/libLinearMath.a")
  add_library(WebLibs::BulletCollision STATIC IMPORTED)
  set_target_properties(WebLibs::BulletCollision PROPERTIES
    IMPORTED_LOCATION "${WEB_LIBS_ROOT}/lib/libBulletCollision.a" INTERFACE_LINK_LIBRARIES WebLibs::LinearMath)
  add_library(WebLibs::BulletDynamics STATIC IMPORTED)
  set_target_properties(WebLibs::BulletDynamics PROPERTIES
    IMPORTED_LOCATION "${WEB_LIBS_ROOT}/lib/libBulletDynamics.a" INTERFACE_LINK_LIBRARIES WebLibs::BulletCollision)
  add_library(WebLibs::Bullet INTERFACE IMPORTED)
  set_target_properties(WebLibs::Bullet PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${WEB_BULLET_INCLUDE_DIRS}" INTERFACE_LINK_LIBRARIES WebLibs::BulletDynamics)
  add_library(WebLibs::Freetype STATIC IMPORTED)
  set_target_properties(WebLibs::Freetype PROPERTIES
    IMPORTED_LOCATION "${WEB_LIBS_ROOT}/lib/libfreetype.a" INTERFACE_INCLUDE_DIRECTORIES "${WEB_FREETYPE_INCLUDE_DIRS}")
  add_library(WebLibs::Headers INTERFACE IMPORTED)
  set_target_properties(WebLibs::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${WEB_HEADERS_INCLUDE_DIRS}")
endif()
EOF
  {
    echo "key $key"
    echo "bullet $bullet_version: BulletDynamics BulletCollision LinearMath, single precision, $bullet_opt -DNDEBUG"
    echo "freetype $freetype_version: modules autofit truetype sfnt smooth, curves by DDA, $freetype_opt -DNDEBUG"
    echo "emscripten $emscripten_version"
    echo "headers: nlohmann-json3-dev $json_version, libstb-dev $stb_version (the installed ones)"
    echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - started)) s"
  } >"$stage/recipe.txt"
  touch "$stage/.stamp"
  rm -rf "$prefix"
  mv "$stage" "$prefix"
  log "built in $((SECONDS - started)) s: $prefix"
}

# Under the lock: builds left by a killed run, and keys unused for 30 days (another branch's recipe,
# older package versions), so that the cache does not grow without end.
prune() {
  local d
  for d in "$root"/build.* "$root"/*/.stamp; do
    if [ "${d#"$root"/build.}" != "$d" ] && [ -d "$d" ]; then
      rm -rf "$d"
    elif [ -f "$d" ] && [ -n "$(find "$d" -mtime +30)" ]; then
      rm -rf "$(dirname "$d")"
    fi
  done
}

mkdir -p "$root"
if [ -f "$prefix/.stamp" ]; then
  touch "$prefix/.stamp"  # in use
else
  # One build at a time per cache; whoever waited finds the result.
  exec 9>"$root/.lock"
  flock 9
  if [ ! -f "$prefix/.stamp" ]; then
    prune
    (build_libraries)
  fi
  flock -u 9
fi
if [ "$check" -eq 1 ]; then
  MORVANE_WEB_JOBS=$jobs "$here/web/check.sh" "$prefix"
fi
echo "$prefix"
