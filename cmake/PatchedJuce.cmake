# Faults inside Debian's JUCE 7.0.5 that can only be mended in JUCE itself are mended in a copy
# of the modules they live in, made at configure time: every file in juce-patches/ mends one
# fault, says why at its top, and applies with "patch -p1" to the copy. The system's JUCE
# stays untouched; the JUCE targets below compile from the copy.
#
# In the copy, the files no patch changes are links to the originals: the wrapper reaches
# some of the module's headers both through the copy and through JUCE's module folder, and
# through a link they are one file to the compiler (its include guards are "#pragma once").
# The copy is made again only when the patches change, so that a reconfigure does not
# rebuild what compiles from it.
file(GLOB zvx_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT zvx_juce_patches)

# The JUCE targets whose sources come from the copy of their module.
set(zvx_patched_targets juce_core juce_audio_plugin_client_VST3)

set(zvx_patched_juce "${CMAKE_BINARY_DIR}/patched_juce")
set(zvx_patch_stamp "${zvx_patched_juce}/applied.txt")

# The files each patch changes ("+++ b/<module>/<file>"), and the modules they lie in.
set(zvx_patched_files "")
set(zvx_patched_modules "")
foreach(patch_file IN LISTS zvx_juce_patches)
    file(STRINGS "${patch_file}" changed_files REGEX "^\\+\\+\\+ ")
    list(TRANSFORM changed_files REPLACE "^\\+\\+\\+ [^/]*/([^\t]*).*$" "\\1")
    list(APPEND zvx_patched_files ${changed_files})
    list(TRANSFORM changed_files REPLACE "/.*$" "")
    list(APPEND zvx_patched_modules ${changed_files})
endforeach()
list(REMOVE_DUPLICATES zvx_patched_files)
list(REMOVE_DUPLICATES zvx_patched_modules)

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

    foreach(module IN LISTS zvx_patched_modules)
        file(GLOB_RECURSE module_files RELATIVE "${JUCE_MODULES_DIR}" "${JUCE_MODULES_DIR}/${module}/*")
        foreach(module_file IN LISTS module_files)
            get_filename_component(folder "${zvx_patched_juce}/${module_file}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(CREATE_LINK "${JUCE_MODULES_DIR}/${module_file}" "${zvx_patched_juce}/${module_file}" SYMBOLIC)
        endforeach()
    endforeach()

    # A file a patch changes becomes a copy of its own first, so that a later patch of the
    # same file applies on top of the earlier ones.
    foreach(changed_file IN LISTS zvx_patched_files)
        file(REMOVE "${zvx_patched_juce}/${changed_file}")
        file(COPY_FILE "${JUCE_MODULES_DIR}/${changed_file}" "${zvx_patched_juce}/${changed_file}")
    endforeach()

    foreach(patch_file IN LISTS zvx_juce_patches)
        execute_process(
            COMMAND "${ZVX_PATCH_PROGRAM}" -p1 --batch --forward --silent -d "${zvx_patched_juce}" -i "${patch_file}"
            RESULT_VARIABLE patch_result)
        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR "${patch_file} does not apply to the JUCE modules in ${JUCE_MODULES_DIR}")
        endif()
    endforeach()

    file(WRITE "${zvx_patch_stamp}" "${zvx_patch_digest}")
endif()

foreach(target IN LISTS zvx_patched_targets)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    foreach(module IN LISTS zvx_patched_modules)
        list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${zvx_patched_juce}/${module}/")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
endforeach()
