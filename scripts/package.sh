#!/usr/bin/env bash
# Builds the Debian package build-pkg/zentrello_1.01-1_amd64.deb: a release
# build for the prefix /usr with Debian's hardening flags, stripped, with its
# dependencies taken from the shared libraries the program links.
. "$(dirname "$0")/lib.sh"
setup
build="$top/build-pkg"
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
configure "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DZENTRELLO_TESTS=OFF -DZENTRELLO_BENCH=OFF
build "$build"
rm -f "$build"/zentrello_*.deb
(cd "$build" && cpack --config CPackConfig.cmake -G DEB >/dev/null)
ls "$build"/zentrello_*.deb
