#!/bin/sh
# Installs the build into a temporary prefix, then uses the installation as
# a stranger would: builds a C host with pkg-config and one with the CMake
# package, runs both on a sample, and runs the installed m11view on it; then
# builds the conversion library's example both ways and runs it.
#   install_test.sh BUILD_DIR SOURCE_DIR CC [HOST_FLAGS]
# HOST_FLAGS go to every compile and link of the hosts: a sanitizer build
# needs its own flags in the programs that load its library.
set -eu
build=$1 source=$2 cc=$3 flags=${4:-}
sample=$source/samples/table.m11
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
for tool in pkg-config readelf; do
  command -v $tool >/dev/null 2>&1 || fail "$tool is needed (Debian: pkg-config, binutils)"
done

cmake --install "$build" --prefix "$prefix/usr" > "$prefix/install.log" || { cat "$prefix/install.log"; fail "cmake --install"; }
root=$prefix/usr
for file in lib/libvs_m11.so.1.0.0 lib/libvs_m11.so.1 lib/libvs_m11.so include/vs_m11.h \
    lib/pkgconfig/vs_m11.pc lib/cmake/vs_m11/vs_m11Config.cmake \
    lib/cmake/vs_m11/vs_m11ConfigVersion.cmake bin/m11view share/man/man1/m11view.1 \
    lib/libm11convert.so.1.2.0 lib/libm11convert.so.1 lib/libm11convert.so include/m11convert.h \
    lib/pkgconfig/m11convert.pc lib/cmake/m11convert/m11convertConfig.cmake \
    lib/cmake/m11convert/m11convertConfigVersion.cmake share/mime/packages/vs_m11-mass11.xml; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$root/lib/libvs_m11.so")" = libvs_m11.so.1 ] || fail "libvs_m11.so does not point at libvs_m11.so.1"
readelf -d "$root/lib/libvs_m11.so.1.0.0" | grep -q 'SONAME.*\[libvs_m11\.so\.1\]' || fail "the SONAME is not libvs_m11.so.1"
readelf -d "$root/lib/libm11convert.so.1.2.0" | grep -q 'SONAME.*\[libm11convert\.so\.1\]' || fail "the SONAME is not libm11convert.so.1"
# The desktop's type of the documents, in the prefix's MIME database where
# the tool to build it is installed.
if command -v update-mime-database >/dev/null 2>&1; then
  grep -q '^50:application/x-mass11:\*\.m11$' "$root/share/mime/globs2" ||
    fail "the MIME database does not give *.m11 the type application/x-mass11"
fi

expect_sample_text() {  # OUTPUT_FILE WHO
  grep -q "Ferry timetable, winter 2026" "$1" || { cat "$1"; fail "$2 did not show the sample's text"; }
}

# A C host through pkg-config.
export PKG_CONFIG_PATH=$root/lib/pkgconfig
[ "$(pkg-config --modversion vs_m11)" = 1.0.0 ] || fail "pkg-config does not know vs_m11 1.0.0"
# shellcheck disable=SC2046,SC2086
"$cc" -std=c11 -Wall -Wextra -Werror $flags -o "$prefix/host" "$source/tests/samples/install_host.c" \
  $(pkg-config --cflags --libs vs_m11) -Wl,-rpath,"$(pkg-config --variable=libdir vs_m11)" \
  || fail "the C host does not build with pkg-config"
"$prefix/host" "$sample" > "$prefix/host.out" || fail "the C host failed"
expect_sample_text "$prefix/host.out" "the pkg-config host"
grep -q "^Mass 11: [1-9][0-9]* paragraphs$" "$prefix/host.out" || { cat "$prefix/host.out"; fail "the C host read no paragraphs"; }

# The same host through the CMake package.
mkdir "$prefix/project"
cat > "$prefix/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(install_host C)
find_package(vs_m11 1.0 REQUIRED)
add_executable(install_host $source/tests/samples/install_host.c)
target_link_libraries(install_host PRIVATE vs_m11::vs_m11)
CMAKE
cmake -S "$prefix/project" -B "$prefix/project/build" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$root" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$prefix/cmake.log" 2>&1 || { cat "$prefix/cmake.log"; fail "find_package(vs_m11)"; }
cmake --build "$prefix/project/build" > "$prefix/build.log" 2>&1 || { cat "$prefix/build.log"; fail "the CMake host does not build"; }
"$prefix/project/build/install_host" "$sample" > "$prefix/cmake-host.out" || fail "the CMake host failed"
expect_sample_text "$prefix/cmake-host.out" "the CMake package host"

# The installed m11view finds the installed filter by itself.
env -u M11VIEW_FILTER "$root/bin/m11view" --format=plain "$sample" > "$prefix/view.out" || fail "the installed m11view failed"
expect_sample_text "$prefix/view.out" "the installed m11view"

# The conversion library's example, through pkg-config and the CMake
# package; the installed library finds the installed filter beside itself.
[ "$(pkg-config --modversion m11convert)" = 1.2.0 ] || fail "pkg-config does not know m11convert 1.2.0"
# shellcheck disable=SC2046,SC2086
"$cc" -std=c11 -Wall -Wextra -Werror $flags -o "$prefix/convert" "$source/doc/convert_example.c" \
  $(pkg-config --cflags --libs m11convert) -Wl,-rpath,"$(pkg-config --variable=libdir m11convert)" \
  || fail "the conversion example does not build with pkg-config"
env -u M11VIEW_FILTER "$prefix/convert" "$sample" plain > "$prefix/convert.out" || fail "the conversion example failed"
cmp "$prefix/convert.out" "$prefix/view.out" || fail "the conversion example's plain text is not m11view's"
mkdir "$prefix/convert-project"
cat > "$prefix/convert-project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(convert_example C)
find_package(m11convert 1.0 REQUIRED)
add_executable(convert_example $source/doc/convert_example.c)
target_link_libraries(convert_example PRIVATE m11convert::m11convert)
CMAKE
cmake -S "$prefix/convert-project" -B "$prefix/convert-project/build" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$root" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$prefix/cmake.log" 2>&1 || { cat "$prefix/cmake.log"; fail "find_package(m11convert)"; }
cmake --build "$prefix/convert-project/build" > "$prefix/build.log" 2>&1 || { cat "$prefix/build.log"; fail "the CMake conversion example does not build"; }
env -u M11VIEW_FILTER "$prefix/convert-project/build/convert_example" "$sample" odt "$prefix/table.odt" \
  || fail "the CMake conversion example failed"
[ -s "$prefix/table.odt" ] || fail "the CMake conversion example wrote no ODT"
echo "installed into a temporary prefix and used it: pkg-config, CMake package, m11view, m11convert"
