# The deliverables: one shared-code library (all subsystems and one copy of JUCE) wrapped
# once per plug-in format.

# JUCE's VST2 wrapper compiles against our own declarations of the VST2 interface.
juce_set_vst2_sdk_path("${CMAKE_SOURCE_DIR}/wrappers/vst2")
include("${CMAKE_SOURCE_DIR}/wrappers/clap/ClapWrapper.cmake")

juce_add_plugin(Zentravoxv2
    PRODUCT_NAME "Zentravoxv2"
    COMPANY_NAME "Ravolt"
    VERSION 2.6.0
    DESCRIPTION "A remote Control for the Ravolt Zentravox by Ravolt Tonwerke"
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE ZvxR
    FORMATS Standalone VST3 VST
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_link_libraries(Zentravoxv2
    PRIVATE
        zvx_editor
    PUBLIC
        zvx_juce_config)

# The VST2 module is named like the other deliverables, without a "lib" prefix.
set_target_properties(Zentravoxv2_VST PROPERTIES PREFIX "")

zvx_add_clap_plugin(Zentravoxv2 CLAP_ID "com.ravolt.zentravoxv2")

# The Windows binaries carry the version resource that JUCE writes for the standalone
# program (product, company and version as the plug-in reports them to hosts).
if(WIN32)
    get_target_property(generated_sources Zentravoxv2 JUCE_GENERATED_SOURCES_DIRECTORY)
    foreach(plugin Zentravoxv2_VST3 Zentravoxv2_VST Zentravoxv2_CLAP)
        target_sources(${plugin} PRIVATE "${generated_sources}/resources.rc")
    endforeach()
endif()

# Installation into the folders where each platform's hosts look for plug-ins, with the
# standalone program beside them; `cmake --install <build> --strip` leaves out the debug
# information. For all users, under the install prefix:
#   Linux (by default /usr/local):  lib/vst3, lib/vst, lib/clap, bin
#   Windows:                        vst3, vst, clap, bin
# For one user on Linux, in the home folder (component "user", installed only when asked for):
#   cmake --install build --component user --prefix ~ .vst3, .vst, .clap, .local/bin
function(zvx_install_deliverables component vst3_folder vst2_folder clap_folder standalone_folder)
    if(component STREQUAL "user")
        set(only_when_asked EXCLUDE_FROM_ALL)
    endif()

    if(WIN32)
        set(vst3_platform win)
    else()
        set(vst3_platform linux)
    endif()

    install(TARGETS Zentravoxv2_VST3
        LIBRARY DESTINATION "${vst3_folder}/Zentravoxv2.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-${vst3_platform}"
        COMPONENT ${component} ${only_when_asked})
    install(TARGETS Zentravoxv2_VST LIBRARY DESTINATION "${vst2_folder}" COMPONENT ${component} ${only_when_asked})
    install(TARGETS Zentravoxv2_CLAP LIBRARY DESTINATION "${clap_folder}" COMPONENT ${component} ${only_when_asked})
    install(TARGETS Zentravoxv2_Standalone RUNTIME DESTINATION "${standalone_folder}" COMPONENT ${component} ${only_when_asked})
endfunction()

if(WIN32)
    zvx_install_deliverables(system vst3 vst clap bin)
else()
    zvx_install_deliverables(system lib/vst3 lib/vst lib/clap bin)
    zvx_install_deliverables(user .vst3 .vst .clap .local/bin)
endif()
