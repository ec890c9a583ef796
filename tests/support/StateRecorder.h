#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <vector>

// Records, in order, every change of the root's properties and every child added to or
// removed from the root or its DEVICE_IP_LIST child, as texts like "BROADCAST=1",
// "+SERIAL_ARRAY" or "-DEVICE_IP". Also notes any change that arrives off the message thread.
class StateRecorder : private juce::ValueTree::Listener
{
public:
    explicit StateRecorder (juce::ValueTree& tree);
    ~StateRecorder() override;

    const std::vector<std::string>& events() const { return recorded; }
    int changesOffMessageThread() const            { return offMessageThread; }

    // The recorded property changes of one property, as values.
    std::vector<std::string> valuesOf (const juce::Identifier& property) const;

    // Whether the events contain the given ones in this order (others may lie between).
    bool containsInOrder (const std::vector<std::string>& expected) const;

    void clear() { recorded.clear(); }

private:
    void note (const std::string& event);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    juce::ValueTree& root;
    std::vector<std::string> recorded;
    int offMessageThread = 0;
};
