# The build settings: the one place the service's hosts and the product's identity are set.
# C++ reads them from the generated build_settings.h; bridge.js and index.html get the same
# values substituted at build time.  A test build changes TM_SERVICE_DOMAIN alone, e.g.
#   cmake -B build-test -DTM_SERVICE_DOMAIN=tallowmere.test
# and the two app hosts follow it unless they are set too.

set(TM_SERVICE_DOMAIN "tallowmere.com" CACHE STRING "The service's apex domain")
set(TM_LUMEQ_HOST "" CACHE STRING "Lumeq host (empty: lumeq.<service domain>)")
set(TM_VORREL_HOST "" CACHE STRING "Vorrel host (empty: vorrel.<service domain>)")
set(TM_SIGN_IN_HOSTS
    "accounts.google.com;accounts.youtube.com;login.microsoftonline.com;login.microsoft.com;login.live.com;account.live.com;appleid.apple.com"
    CACHE STRING "The seven identity-provider hosts whose sign-in pages stay inside the shell")
set(TM_COPYRIGHT "© 2026 Tallowmere Inc." CACHE STRING "Copyright line")

set(TM_PRODUCT_NAME "Tallowmere")
# The version is the project's (CMakeLists.txt); everything else reads it from here.
set(TM_VERSION "${PROJECT_VERSION}")
set(TM_APP_ID "com.tallowmere.desktop")
set(TM_PACKAGE_NAME "tallowmere-desktop")
set(TM_AUTHORS "Tallowmere Inc.")
# The authors as software catalogues know them: a reverse-DNS name of their own domain.
set(TM_DEVELOPER_ID "com.tallowmere")
# The one-line summary of the Linux app: its desktop entry, AppStream metainfo, manual page
# and .deb.  The macOS property lists describe their bundle themselves.
set(TM_DESCRIPTION "Desktop app for Tallowmere shift scheduling")
set(TM_DEEP_LINK_SCHEME "tallowmere")
# Scheme under which the shell serves its own assets (the launch page) to its web views.
set(TM_ASSET_SCHEME "tallowmere-app")
# The executable's file name, which the desktop entry and the macOS bundle launch.
set(TM_EXECUTABLE "tallowmere")
# The day this version was released, for the software catalogues.
set(TM_RELEASE_DATE "2026-12-16")
# Where packaging questions go: the .deb's Maintainer and the AppStream update contact.
set(TM_CONTACT_EMAIL "desktop@tallowmere.com")
# What the macOS bundle calls the links of the deep-link scheme, and the oldest system it
# states.
set(TM_DEEP_LINK_NAME "Tallowmere Link")
set(TM_MACOS_MINIMUM_SYSTEM "10.13")
# Where the app's own objects live on the session bus: the app id as an object path, as
# GApplication exports its own ("com.example.app" -> "/com/example/app").
string(REPLACE "." "/" TM_DBUS_PATH "/${TM_APP_ID}")
string(REPLACE "-" "_" TM_DBUS_PATH "${TM_DBUS_PATH}")
# The script world the shell's own scripts run in, out of sight of the pages' scripts.
set(TM_SCRIPT_WORLD "${TM_EXECUTABLE}-shell")
# The main window's default and smallest inner size, in logical pixels.  The smallest takes
# half of a 1280 x 720 screen with a panel, its frame included, so that the window tiles to
# either half; the service's pages have a narrow layout of their own for it.
set(TM_MAIN_WIDTH 1360)
set(TM_MAIN_HEIGHT 880)
set(TM_MAIN_MIN_WIDTH 600)
set(TM_MAIN_MIN_HEIGHT 440)

if(TM_LUMEQ_HOST STREQUAL "")
    set(TM_LUMEQ_HOST_VALUE "lumeq.${TM_SERVICE_DOMAIN}")
else()
    set(TM_LUMEQ_HOST_VALUE "${TM_LUMEQ_HOST}")
endif()
if(TM_VORREL_HOST STREQUAL "")
    set(TM_VORREL_HOST_VALUE "vorrel.${TM_SERVICE_DOMAIN}")
else()
    set(TM_VORREL_HOST_VALUE "${TM_VORREL_HOST}")
endif()

list(LENGTH TM_SIGN_IN_HOSTS _tm_sign_in_count)
if(NOT _tm_sign_in_count EQUAL 7)
    message(FATAL_ERROR "TM_SIGN_IN_HOSTS must name exactly seven hosts")
endif()

# C++ initialiser list and JSON array of the sign-in hosts.
set(TM_SIGN_IN_HOSTS_CXX "")
set(TM_SIGN_IN_HOSTS_JSON "")
foreach(_host IN LISTS TM_SIGN_IN_HOSTS)
    string(APPEND TM_SIGN_IN_HOSTS_CXX "\"${_host}\", ")
    if(NOT TM_SIGN_IN_HOSTS_JSON STREQUAL "")
        string(APPEND TM_SIGN_IN_HOSTS_JSON ",")
    endif()
    string(APPEND TM_SIGN_IN_HOSTS_JSON "\"${_host}\"")
endforeach()

# The schemes of the system's own applications (mail, phone, calendar, maps): links to them
# leave the window for the desktop's handler.  The shell's URL policy and the bridge both
# take this list.
set(TM_SYSTEM_SCHEMES "mailto;tel;sms;webcal;webcals;facetime;facetime-audio;maps")
list(LENGTH TM_SYSTEM_SCHEMES TM_SYSTEM_SCHEMES_COUNT)
set(TM_SYSTEM_SCHEMES_CXX "")
set(TM_SYSTEM_SCHEMES_JSON "")
foreach(_scheme IN LISTS TM_SYSTEM_SCHEMES)
    string(APPEND TM_SYSTEM_SCHEMES_CXX "\"${_scheme}\", ")
    if(NOT TM_SYSTEM_SCHEMES_JSON STREQUAL "")
        string(APPEND TM_SYSTEM_SCHEMES_JSON ",")
    endif()
    string(APPEND TM_SYSTEM_SCHEMES_JSON "\"${_scheme}\"")
endforeach()

set(TM_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/cmake/build_settings.h.in"
               "${TM_GENERATED_DIR}/build_settings.h" @ONLY)
# The same values for scripts and test tooling that run outside C++.
configure_file("${PROJECT_SOURCE_DIR}/cmake/build_settings.json.in"
               "${TM_GENERATED_DIR}/build_settings.json" @ONLY)
# The same values for the build step that substitutes them into the web assets.
configure_file("${PROJECT_SOURCE_DIR}/cmake/asset_settings.cmake.in"
               "${TM_GENERATED_DIR}/asset_settings.cmake" @ONLY)
