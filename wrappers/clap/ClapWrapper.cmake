# The CLAP deliverable: our own wrapper around the plug-in's shared code, built like JUCE
# builds its format wrappers (a module that links the shared code and sees its headers).
#
#   zvx_add_clap_plugin(<shared code target> CLAP_ID <reverse-domain id>)
#
# makes <shared code target>_CLAP, a module named <product>.clap that exports clap_entry
# and nothing else.
function(zvx_add_clap_plugin shared_code_target)
    cmake_parse_arguments(ARG "" "CLAP_ID" "" ${ARGN})
    set(target ${shared_code_target}_CLAP)

    add_library(${target} MODULE
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ClapEntry.cpp"
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ClapPlugin.cpp"
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ClapParameters.cpp"
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ClapOutgoingEvents.cpp"
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ClapEditorComponent.cpp")

    # On Windows JUCE's messages run in the host's own message loop; on Linux the host drives
    # JUCE's event loop through timer-support and posix-fd-support.
    if(NOT WIN32)
        target_sources(${target} PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ClapMessageLoop.cpp")
    endif()

    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:${shared_code_target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        CLAP_WRAPPER_PLUGIN_ID="${ARG_CLAP_ID}")
    target_link_libraries(${target} PRIVATE ${shared_code_target})

    # A Windows module exports only what is marked for export; an ELF one follows the map.
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    if(NOT WIN32)
        set(export_map "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/clap_entry.map")
        target_link_options(${target} PRIVATE "LINKER:--version-script=${export_map}")
        set_target_properties(${target} PROPERTIES LINK_DEPENDS "${export_map}")
    endif()

    # Next to JUCE's own formats: <shared code artefacts>/<config>/CLAP/<product>.clap
    get_target_property(product ${shared_code_target} JUCE_PRODUCT_NAME)
    get_target_property(products_folder ${shared_code_target} LIBRARY_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        SUFFIX ".clap"
        OUTPUT_NAME "${product}"
        LIBRARY_OUTPUT_DIRECTORY "${products_folder}/CLAP"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)

    add_dependencies(${shared_code_target}_All ${target})
endfunction()
