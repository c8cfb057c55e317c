# The desktop icon's drawing tool (packaging/make_icon) for a build that
# cross-compiles (the browser edition, the Windows edition): the tool runs at
# build time, so it is built for the build machine, as a native build of this
# project that builds only that tool. Gives the target make_icon_host to
# depend on and the tool's path in ZENTRELLO_ICON_TOOL.
include_guard(GLOBAL)
include(ExternalProject)
find_program(ZENTRELLO_HOST_CC NAMES cc gcc clang REQUIRED)
find_program(ZENTRELLO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(ZENTRELLO_ICON_TOOL ${CMAKE_BINARY_DIR}/host-icon/packaging/make_icon CACHE INTERNAL
    "The icon's drawing tool, built for the build machine")
ExternalProject_Add(make_icon_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-icon
    CMAKE_ARGS -DCMAKE_C_COMPILER=${ZENTRELLO_HOST_CC}
               -DCMAKE_CXX_COMPILER=${ZENTRELLO_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
               -DZENTRELLO_WERROR=${ZENTRELLO_WERROR} -DZENTRELLO_TESTS=OFF
               -DZENTRELLO_BENCH=OFF -DZENTRELLO_BACKEND=headless
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}/host-icon --target make_icon
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${ZENTRELLO_ICON_TOOL}
    INSTALL_COMMAND "")
