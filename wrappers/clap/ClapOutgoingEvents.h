#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/*
    Parameter news from the plug-in side (the editor, the unit's reports) waiting to be sent
    to the host: gesture starts and ends and new values, in the order they happened.

    Any thread may add; one consumer at a time (the audio thread in process, or the main
    thread in a parameter flush while inactive) takes them out. Neither side ever locks or
    allocates, so the audio thread may be either. When the host does not collect them for a
    long time the list fills up and further news is dropped.

    Each cell carries a sequence number that says whose turn it is: a writer claims a cell by
    moving the shared write position on, fills it and then hands it to the consumer by its
    sequence; the consumer hands it back one lap later.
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

    ClapOutgoingEvents() noexcept;

    // False when the list is full and the event was dropped.
    bool push (const Event& event) noexcept;

    // Stops at the first cell whose writer has not finished yet; it goes out with the next drain.
    template <typename Consumer>
    void drain (Consumer&& consumer) noexcept
    {
        for (auto position = readPosition.load (std::memory_order_relaxed);; ++position)
        {
            auto& cell = cells[position % capacity];

            if (cell.sequence.load (std::memory_order_acquire) != position + 1)
            {
                readPosition.store (position, std::memory_order_relaxed);
                return;
            }

            consumer (cell.event);
            cell.sequence.store (position + capacity, std::memory_order_release);
        }
    }

private:
    static constexpr size_t capacity = 2048;

    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Event event {};
    };

    std::array<Cell, capacity> cells;
    std::atomic<size_t> writePosition { 0 };
    std::atomic<size_t> readPosition { 0 };
};
