# The system's own code, one library per subsystem. They are INTERFACE libraries: their
# sources compile into the binary that links them, next to the single copy of JUCE there.

# State vocabulary: the state tree's identifiers, the snapshot read off the message thread and
# the writes posted to it. The lowest floor of the system's own code; it knows no other layer.
file(GLOB zvx_state_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/state/*.cpp")
add_library(zvx_state INTERFACE)
target_sources(zvx_state INTERFACE ${zvx_state_sources})
target_include_directories(zvx_state INTERFACE "${CMAKE_SOURCE_DIR}/source")
target_link_libraries(zvx_state INTERFACE juce::juce_data_structures)

# Device link: unit discovery, the HTTP client, the unit check and the event log. No GUI.
# The platform layers share their headers; each has one implementation per platform, in
# source/platform/posix or source/platform/windows.
if (WIN32)
    set(zvx_platform_folder windows)
else()
    set(zvx_platform_folder posix)
endif()

file(GLOB rvl_device_link_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/modules/rvl_*/rvl_*/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/logging/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/platform/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/platform/${zvx_platform_folder}/*.cpp")
add_library(rvl_device_link INTERFACE)
target_sources(rvl_device_link INTERFACE ${rvl_device_link_sources})
target_include_directories(rvl_device_link INTERFACE
    "${CMAKE_SOURCE_DIR}/source"
    "${CMAKE_SOURCE_DIR}/modules/rvl_device_finder"
    "${CMAKE_SOURCE_DIR}/modules/rvl_tcp_ip"
    "${CMAKE_SOURCE_DIR}/modules/rvl_broadcast")
target_link_libraries(rvl_device_link INTERFACE
    zvx_state
    juce::juce_events
    juce::juce_data_structures
    EXPAT::EXPAT
    $<$<PLATFORM_ID:Windows>:ws2_32 iphlpapi shell32>)

# Plug-in core: the processor, the state tree, the knob sender, the report receiver, presets.
file(GLOB zvx_core_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/core/*.cpp")
add_library(zvx_core INTERFACE)
target_sources(zvx_core INTERFACE ${zvx_core_sources})
target_link_libraries(zvx_core INTERFACE
    rvl_device_link
    juce::juce_audio_utils)

# Editor: the plug-in window and its components, with its pictures and font.
include("${CMAKE_SOURCE_DIR}/cmake/EmbeddedResources.cmake")

file(GLOB zvx_editor_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/editor/*.cpp")
add_library(zvx_editor INTERFACE)
target_sources(zvx_editor INTERFACE ${zvx_editor_sources})
target_link_libraries(zvx_editor INTERFACE
    zvx_core
    zvx_resources
    juce::juce_gui_extra)
