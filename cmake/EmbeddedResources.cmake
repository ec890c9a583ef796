# The editor's pictures and its font, compiled into every deliverable as binary data in the
# namespace EmbeddedResources. This order is the order of the resource name tables.
set(zvx_resource_files
    KnobOff.png KnobOn.png Knopf.png Knopf_Poti.png LoadScreen.png Menu.png
    Menu_Down.png OffKnob.png OnKnob.png Potiv2.png Meter1.png Meter10.png
    Meter11.png Meter12.png Meter13.png Meter14.png Meter15.png Meter16.png
    Meter17.png Meter18.png Meter19.png Meter2.png Meter20.png Meter21.png
    Meter3.png Meter4.png Meter5.png Meter6.png Meter7.png Meter8.png Meter9.png
    sMeter1.png sMeter10.png sMeter11.png sMeter12.png sMeter13.png sMeter14.png
    sMeter15.png sMeter16.png sMeter17.png sMeter18.png sMeter19.png sMeter2.png
    sMeter20.png sMeter21.png sMeter3.png sMeter4.png sMeter5.png sMeter6.png
    sMeter7.png sMeter8.png sMeter9.png ZVX_MASK.png Zahnrad.png
    Beatrice-Regular.ttf logo.png pground.png zahnraddown2.png)
list(TRANSFORM zvx_resource_files PREPEND "${CMAKE_SOURCE_DIR}/resources/")

juce_add_binary_data(zvx_resources
    NAMESPACE EmbeddedResources
    HEADER_NAME EmbeddedResources.h
    SOURCES ${zvx_resource_files})

# Like the rest of the shared code, the data stays inside each plug-in binary.
set_target_properties(zvx_resources PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)

# JUCE regenerates the data only when the list of files changes; make it follow the files.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_zvx_resources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${zvx_resource_files})
