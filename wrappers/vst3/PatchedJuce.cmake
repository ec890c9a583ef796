# Faults inside Debian's JUCE 7.0.5 that can only be mended in JUCE itself are mended in a copy
# of the module they live in, made at configure time: every file in juce-patches/ mends one
# fault, says why at its top, and applies with "patch -p1" to the copy. The system's JUCE
# stays untouched; the VST3 wrapper compiles from the copy.
#
# The copy is made again only when the patches change, so that a reconfigure does not
# rebuild the wrapper.
file(GLOB zvx_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT zvx_juce_patches)

set(zvx_patched_juce "${CMAKE_BINARY_DIR}/patched_juce")
set(zvx_patched_module "${zvx_patched_juce}/juce_audio_plugin_client")
set(zvx_patch_stamp "${zvx_patched_juce}/applied.txt")

set(zvx_patch_digest "${JUCE_MODULES_DIR}")
foreach(patch_file IN LISTS zvx_juce_patches)
    file(SHA256 "${patch_file}" digest)
    string(APPEND zvx_patch_digest "\n${digest}")
endforeach()

set(zvx_applied_digest "")
if(EXISTS "${zvx_patch_stamp}")
    file(READ "${zvx_patch_stamp}" zvx_applied_digest)
endif()

if(NOT zvx_applied_digest STREQUAL zvx_patch_digest)
    find_program(ZVX_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${zvx_patched_juce}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${zvx_patched_juce}")

    foreach(patch_file IN LISTS zvx_juce_patches)
        execute_process(
            COMMAND "${ZVX_PATCH_PROGRAM}" -p1 --batch --forward --silent -d "${zvx_patched_juce}" -i "${patch_file}"
            RESULT_VARIABLE patch_result)
        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR "${patch_file} does not apply to ${JUCE_MODULES_DIR}/juce_audio_plugin_client")
        endif()
    endforeach()

    file(WRITE "${zvx_patch_stamp}" "${zvx_patch_digest}")
endif()

get_target_property(zvx_vst3_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM zvx_vst3_wrapper_sources
    REPLACE "^${JUCE_MODULES_DIR}/juce_audio_plugin_client/" "${zvx_patched_module}/")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${zvx_vst3_wrapper_sources}")
