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
