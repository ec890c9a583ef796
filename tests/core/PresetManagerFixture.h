#pragma once

#include "core/PluginProcessor.h"
#include "core/PresetManager.h"

#include "../support/ScopedDocumentsFolder.h"

#include <gtest/gtest.h>

#include <memory>

// A preset written by hand: it names another unit, carries every kind of bookkeeping the
// running state must keep for itself, and lacks the PARAM elements of most knobs.
inline const char* const foreignPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<ZENTRA DEVICE_IP="192.168.1.99" SERIAL="OTHERUNIT0" CONNECTION="0" UDP_CONNECTED="0"
        BROADCAST_DOWN="1" presetName="Something else" DUAL_MONO="1">
  <PARAM id="0" value="42">
    <MANUAL_OVERRIDE MANUAL_OVERRIDE="1"/>
    <MANUAL_OVERRIDE MANUAL_OVERRIDE="1"/>
  </PARAM>
  <PARAM id="6" value="12"/>
  <PARAM id="7" value="1"/>
  <DEVICE_IP_LIST><DEVICE_IP DEVICE_IP="192.168.1.99" SERIAL="OTHERUNIT0"/></DEVICE_IP_LIST>
  <SERIAL_ARRAY><SERIAL_ARRAY_ITEM SERIAL="OTHERUNIT0"/></SERIAL_ARRAY>
</ZENTRA>
)";

// A plug-in whose documents folder is a fresh one below the user's home for each test.
class PresetManagerTest : public ::testing::Test
{
protected:
    juce::ValueTree& state() { return processor->apvts.state; }
    Service::PresetManager& presets() { return *processor->presetManager; }
    juce::File folder() const { return documents.getChildFile ("Ravolt Tonwerke/Zentravox/Presets"); }

    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameter (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    juce::String presetName() { return state()["presetName"].toString(); }

    juce::Array<juce::File> filesBelow (const juce::File& root) const
    {
        return root.findChildFiles (juce::File::findFiles, true, "*");
    }

    const juce::File home { juce::File::getSpecialLocation (juce::File::userHomeDirectory) };
    const juce::File documents { home.getChildFile ("Documents-" + juce::Uuid().toString()) };
    const ScopedDocumentsFolder documentsFolder { documents.getFullPathName().toStdString() };
    std::unique_ptr<RVL::PluginProcessor> processor = std::make_unique<RVL::PluginProcessor>();

    void TearDown() override
    {
        processor.reset();
        documents.deleteRecursively();
    }
};
