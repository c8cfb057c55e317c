# The browser edition's site: zentrello_web_site(TARGET) makes the program
# TARGET (zentrello.js and zentrello.wasm, the templates embedded) part of a
# static site in ${CMAKE_BINARY_DIR}/site, with the page's own files, the
# icons, the web app manifest and the service worker. It also builds the bare
# reference page that the measurements compare the start-up with, in
# ${CMAKE_BINARY_DIR}/bare, which is not part of the site.
#
# The site's files (the one list; the service worker precaches all of them):
#   copied from page/    page.css, the page's scripts (page.js, templates.js,
#                        outputs.js, touch.js, scale.js, offline.js), manifest
#   drawn by make_icon   icon-32.png (favicon), icon-192.png (touch icon and
#                        the manifest's, as icon-512.png)
#   linked               zentrello.js, zentrello.wasm
#   written last         index.html (page/index.html with the key list made
#                        from the README, and the build's hash), sw.js
#
# The functions are called from the program's folder; the lists live here,
# as cache entries, since a folder's variables do not reach its siblings.
set(ZENTRELLO_WEB_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "The web backend's folder")
set(ZENTRELLO_WEB_PAGE_FILES page.css templates.js outputs.js touch.js page.js scale.js offline.js
    manifest.webmanifest
    CACHE INTERNAL "The page's files in page/, copied into the site as they are")
set(ZENTRELLO_WEB_ICON_SIDES 32 192 512 CACHE INTERNAL "The sides of the site's icons")

# The icons come from the desktop icon's drawing tool, which runs at build
# time and so is built for the build machine, as a native build of this
# project that builds only that tool.
function(zentrello_web_icons out_files)
    include(ExternalProject)
    find_program(ZENTRELLO_HOST_CC NAMES cc gcc clang REQUIRED)
    find_program(ZENTRELLO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
    set(host ${CMAKE_BINARY_DIR}/host-icon)
    set(tool ${host}/packaging/make_icon)
    ExternalProject_Add(make_icon_host
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${host}
        CMAKE_ARGS -DCMAKE_C_COMPILER=${ZENTRELLO_HOST_CC}
                   -DCMAKE_CXX_COMPILER=${ZENTRELLO_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
                   -DZENTRELLO_WERROR=${ZENTRELLO_WERROR} -DZENTRELLO_TESTS=OFF
                   -DZENTRELLO_BENCH=OFF -DZENTRELLO_BACKEND=headless
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${host} --target make_icon
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${tool}
        INSTALL_COMMAND "")
    set(drawn ${CMAKE_CURRENT_BINARY_DIR}/icons)
    set(files "")
    set(copies "")
    foreach(side ${ZENTRELLO_WEB_ICON_SIDES})
        list(APPEND files ${CMAKE_BINARY_DIR}/site/icon-${side}.png)
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy
             ${drawn}/${side}x${side}/apps/zentrello.png ${CMAKE_BINARY_DIR}/site/icon-${side}.png)
    endforeach()
    add_custom_command(OUTPUT ${files}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/site
                       COMMAND ${tool} ${drawn} ${ZENTRELLO_WEB_ICON_SIDES}
                       ${copies}
                       DEPENDS make_icon_host ${tool}
                       COMMENT "Drawing the web page's icons"
                       VERBATIM)
    set(${out_files} ${files} PARENT_SCOPE)
endfunction()

function(zentrello_web_site target)
    set(site ${CMAKE_BINARY_DIR}/site)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site})
    foreach(template cMenu.scr pasMenu.scr)
        set(file ${PROJECT_SOURCE_DIR}/templates/${template})
        target_link_options(${target} PRIVATE "SHELL:--embed-file ${file}@/templates/${template}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
    endforeach()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ZENTRELLO_WEB_PRE_JS})

    set(names ${ZENTRELLO_WEB_PAGE_FILES})
    set(copied "")
    foreach(name ${ZENTRELLO_WEB_PAGE_FILES})
        add_custom_command(OUTPUT ${site}/${name}
                           COMMAND ${CMAKE_COMMAND} -E copy ${ZENTRELLO_WEB_DIR}/page/${name}
                                   ${site}/${name}
                           DEPENDS ${ZENTRELLO_WEB_DIR}/page/${name}
                           VERBATIM)
        list(APPEND copied ${site}/${name})
    endforeach()
    zentrello_web_icons(icons)
    foreach(side ${ZENTRELLO_WEB_ICON_SIDES})
        list(APPEND names icon-${side}.png)
    endforeach()
    list(APPEND names zentrello.js zentrello.wasm)

    # Commas, not semicolons: the list passes through a shell.
    string(REPLACE ";" "," name_list "${names}")
    add_custom_command(OUTPUT ${site}/index.html ${site}/sw.js
                       COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DPAGE=${ZENTRELLO_WEB_DIR}/page
                               -DREADME=${PROJECT_SOURCE_DIR}/README.md
                               -DKEYS_SCRIPT=${PROJECT_SOURCE_DIR}/packaging/readme_keys.cmake
                               -DFILES=${name_list} -P ${ZENTRELLO_WEB_DIR}/write_site.cmake
                       DEPENDS ${target} ${copied} ${icons} ${ZENTRELLO_WEB_DIR}/page/index.html
                               ${ZENTRELLO_WEB_DIR}/page/sw.js ${ZENTRELLO_WEB_DIR}/write_site.cmake
                               ${PROJECT_SOURCE_DIR}/README.md
                               ${PROJECT_SOURCE_DIR}/packaging/readme_keys.cmake
                       COMMENT "Writing the site's index.html and service worker"
                       VERBATIM)
    add_custom_target(site ALL DEPENDS ${site}/index.html ${site}/sw.js)

    # The bare reference page: one 640 x 480 canvas drawn by a tiny program.
    add_executable(bare_page ${ZENTRELLO_WEB_DIR}/bare/bare_page.cpp)
    target_link_options(bare_page PRIVATE -sENVIRONMENT=web)
    set_target_properties(bare_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bare)
    add_custom_command(TARGET bare_page POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy ${ZENTRELLO_WEB_DIR}/bare/index.html
                               ${CMAKE_BINARY_DIR}/bare/index.html
                       VERBATIM)
endfunction()
