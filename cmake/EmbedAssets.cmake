# Build-time step: substitutes the build settings into the bridge and the launch page, and embeds
# both as C++ string literals.  Run by the rule in shell/CMakeLists.txt with -D arguments:
# SETTINGS (the settings to substitute), BRIDGE, INDEX, TEMPLATE, ASSET_DIR, OUTPUT.
include("${SETTINGS}")

configure_file("${BRIDGE}" "${ASSET_DIR}/bridge.js" @ONLY)
configure_file("${INDEX}" "${ASSET_DIR}/index.html" @ONLY)

file(READ "${ASSET_DIR}/bridge.js" TM_BRIDGE_JS)
file(READ "${ASSET_DIR}/index.html" TM_INDEX_HTML)
foreach(_asset IN ITEMS TM_BRIDGE_JS TM_INDEX_HTML)
    string(FIND "${${_asset}}" ")TMASSET" _clash)
    if(NOT _clash EQUAL -1)
        message(FATAL_ERROR "an embedded asset contains the raw-string delimiter )TMASSET")
    endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
