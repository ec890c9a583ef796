#include "core/ParameterChangeQueue.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float valueOf (uint64_t packed) noexcept
{
    const auto bits = (uint32_t) (packed & 0xffffffffu);
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

uint32_t sequenceOf (uint64_t packed) noexcept
{
    return (uint32_t) (packed >> 32);
}
} // namespace

ParameterChangeQueue::ParameterChangeQueue (Apply applyOnMessageThread) : apply (std::move (applyOnMessageThread))
{
    startTimer (tickMs);
}

ParameterChangeQueue::~ParameterChangeQueue()
{
    stopTimer();
}

void ParameterChangeQueue::push (int knobIndex, float value) noexcept
{
    if (knobIndex < 0 || knobIndex >= numSlots)
        return;

    // Sequence 0 marks a slot that was never written, so the count skips it when it wraps.
    auto sequence = lastSequence.fetch_add (1, std::memory_order_acq_rel) + 1;

    if (sequence == 0)
        sequence = lastSequence.fetch_add (1, std::memory_order_acq_rel) + 1;

    slots[(size_t) knobIndex].store ((uint64_t) sequence << 32 | bitsOf (value), std::memory_order_release);
}

void ParameterChangeQueue::drain()
{
    if (draining)
        return;

    const juce::ScopedValueSetter<bool> busy (draining, true);

    struct Change
    {
        uint32_t sequence;
        int knobIndex;
        float value;
    };

    // Only changes numbered up to this point are taken. A thread that changes one knob and
    // then another can therefore never have the second taken without the first.
    const auto upTo = lastSequence.load (std::memory_order_acquire);
    std::array<Change, numSlots> changes;
    size_t count = 0;

    for (int index = 0; index < numSlots; ++index)
    {
        const auto packed = slots[(size_t) index].load (std::memory_order_acquire);
        const auto sequence = sequenceOf (packed);

        if (sequence == takenSequence[(size_t) index] || (int32_t) (sequence - upTo) > 0)
            continue;

        takenSequence[(size_t) index] = sequence;
        changes[count++] = { sequence, index, valueOf (packed) };
    }

    std::sort (changes.begin(), changes.begin() + (std::ptrdiff_t) count,
               [upTo] (const Change& a, const Change& b) { return (int32_t) (a.sequence - upTo) < (int32_t) (b.sequence - upTo); });

    for (size_t i = 0; i < count; ++i)
        apply (changes[i].knobIndex, changes[i].value);
}

void ParameterChangeQueue::timerCallback()
{
    drain();
}
