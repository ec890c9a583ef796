#pragma once

#include <juce_core/juce_core.h>

#include <array>

/*
    Parameter news from the plug-in side (the editor, the unit's reports) waiting to be sent
    to the host: gesture starts and ends and new values, in the order they happened.

    Any thread may add; one consumer at a time (the audio thread in process, or the main
    thread in a parameter flush while inactive) takes them out. Adding never blocks the
    consumer and taking out never allocates. When the host does not collect them for a long
    time the list fills up and further news is dropped.
*/
class ClapOutgoingEvents
{
public:
    enum class Kind
    {
        value,
        gestureBegin,
        gestureEnd
    };

    struct Event
    {
        Kind kind;
        int parameterIndex;
        float normalisedValue;
    };

    // False when the list is full and the event was dropped.
    bool push (const Event& event) noexcept;

    template <typename Consumer>
    void drain (Consumer&& consumer) noexcept
    {
        const auto scope = fifo.read (fifo.getNumReady());
        scope.forEach ([&] (int index) { consumer (events[(size_t) index]); });
    }

private:
    static constexpr int capacity = 2048;

    juce::AbstractFifo fifo { capacity };
    std::array<Event, capacity> events {};
    juce::SpinLock writeLock;
};
