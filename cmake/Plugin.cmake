# The deliverables: one shared-code library (all subsystems and one copy of JUCE) wrapped
# once per plug-in format.
juce_add_plugin(Zentravoxv2
    PRODUCT_NAME "Zentravoxv2"
    COMPANY_NAME "Ravolt"
    VERSION 2.6.0
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE ZvxR
    FORMATS Standalone VST3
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
