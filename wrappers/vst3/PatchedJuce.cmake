# Faults inside Debian's JUCE 7.0.5 that can only be mended in JUCE itself are mended in a copy
# of the module they live in, made at configure time: every file in juce-patches/ mends one
# fault, says why at its top, and applies with "patch -p1" to the copy. The system's JUCE
# stays untouched; the VST3 wrapper compiles from the copy.
#
# In the copy, the files no patch changes are links to the originals: the wrapper reaches
# some of the module's headers both through the copy and through JUCE's module folder, and
# through a link they are one file to the compiler (its include guards are "#pragma once").
# The copy is made again only when the patches change, so that a reconfigure does not
# rebuild the wrapper.
file(GLOB zvx_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT zvx_juce_patches)

set(zvx_patched_juce "${CMAKE_BINARY_DIR}/patched_juce")
set(zvx_patched_module "${zvx_patched_juce}/juce_audio_plugin_client")
set(zvx_patch_stamp "${zvx_patched_juce}/applied.txt")

file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" zvx_patch_digest)
string(APPEND zvx_patch_digest "\n${JUCE_MODULES_DIR}")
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
    file(GLOB_RECURSE module_files RELATIVE "${JUCE_MODULES_DIR}" "${JUCE_MODULES_DIR}/juce_audio_plugin_client/*")

    foreach(module_file IN LISTS module_files)
        get_filename_component(folder "${zvx_patched_juce}/${module_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(CREATE_LINK "${JUCE_MODULES_DIR}/${module_file}" "${zvx_patched_juce}/${module_file}" SYMBOLIC)
    endforeach()

    foreach(patch_file IN LISTS zvx_juce_patches)
        # The files a patch changes ("+++ b/<file>") become copies of their own first, once:
        # a later patch of the same file applies on top of the earlier ones.
        file(STRINGS "${patch_file}" changed_files REGEX "^\\+\\+\\+ ")
        foreach(changed_file IN LISTS changed_files)
            string(REGEX REPLACE "^\\+\\+\\+ [^/]*/([^\t]*).*$" "\\1" changed_file "${changed_file}")
            if(IS_SYMLINK "${zvx_patched_juce}/${changed_file}")
                file(REMOVE "${zvx_patched_juce}/${changed_file}")
                file(COPY_FILE "${JUCE_MODULES_DIR}/${changed_file}" "${zvx_patched_juce}/${changed_file}")
            endif()
        endforeach()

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
