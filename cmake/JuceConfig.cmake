# Every JUCE configuration flag of the project, in one place. The plug-in's shared code
# (which compiles JUCE once) exports them to everything that links it, the tests included.
add_library(zvx_juce_config INTERFACE)

target_compile_definitions(zvx_juce_config INTERFACE
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    # Debian's JUCE leaves the image codecs to the system libraries.
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

target_link_libraries(zvx_juce_config INTERFACE
    PNG::PNG
    JPEG::JPEG
    juce::juce_recommended_config_flags)
