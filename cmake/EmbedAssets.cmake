# Build-time step: substitutes the build settings into text assets (scripts, pages, style
# sheets, D-Bus interface descriptions), writes each to ASSET_DIR under its own file name, and
# embeds them as C++ string literals named after their file names ("bridge.js" -> bridge_js).
# Run by tm_embed_assets (shell/CMakeLists.txt) with -D arguments: SETTINGS (the settings to
# substitute), SOURCES (the assets, a list), NAMESPACE (of the literals), ASSET_DIR, OUTPUT
# (the C++ source), and HEADER (a header declaring the literals; optional).
include("${SETTINGS}")

set(TM_EMBEDDED_DECLARATIONS "")
set(TM_EMBEDDED_DEFINITIONS "")
set(TM_EMBEDDED_SOURCES "")
foreach(_source IN LISTS SOURCES)
    get_filename_component(_file "${_source}" NAME)
    configure_file("${_source}" "${ASSET_DIR}/${_file}" @ONLY)
    file(READ "${ASSET_DIR}/${_file}" _text)
    string(FIND "${_text}" ")TMASSET" _clash)
    if(NOT _clash EQUAL -1)
        message(FATAL_ERROR "${_file} contains the raw-string delimiter )TMASSET")
    endif()
    string(MAKE_C_IDENTIFIER "${_file}" _name)
    string(APPEND TM_EMBEDDED_DECLARATIONS "extern const std::string_view ${_name};\n")
    string(APPEND TM_EMBEDDED_DEFINITIONS
           "const std::string_view ${_name} = R\"TMASSET(${_text})TMASSET\";\n")
    string(APPEND TM_EMBEDDED_SOURCES " ${_file}")
endforeach()

get_filename_component(_template_dir "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
configure_file("${_template_dir}/embedded_assets.cpp.in" "${OUTPUT}" @ONLY)
if(HEADER)
    configure_file("${_template_dir}/embedded_assets.h.in" "${HEADER}" @ONLY)
endif()
