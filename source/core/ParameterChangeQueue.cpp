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

ParameterChangeQueue::ParameterChangeQueue (Apply applyOnMessageThread)
    : apply (std::move (applyOnMessageThread)),
      wakeSignal ([weakLink = std::weak_ptr<Link> (link)]
                  {
                      if (const auto strongLink = weakLink.lock())
                      {
                          const juce::ScopedLock sl (strongLink->lock);

                          if (strongLink->queue != nullptr)
                              strongLink->queue->wakeOnMessageThread();
                      }
                  })
{
    link->queue = this;

    // Without a wake-up the queue cannot rest.
    if (! wakeSignal.isValid())
    {
        resting = false;
        startTimer (tickMs);
    }
}

ParameterChangeQueue::~ParameterChangeQueue()
{
    stop();
}

// No lock is held while changes are applied (applying one takes the parameters' own locks),
// so a drain or a tick on the message thread is waited for by its count.
void ParameterChangeQueue::stop()
{
    {
        const juce::ScopedLock sl (link->lock);
        link->queue = nullptr;
    }

    stopTimer();
    stopped = true;

    if (! juce::MessageManager::existsAndIsCurrentThread())
        while (drainsRunning.load() > 0)
            juce::Thread::sleep (1);
}

void ParameterChangeQueue::push (int knobIndex, float value, Kind kind) noexcept
{
    if (knobIndex < 0 || knobIndex >= numKnobs)
        return;

    if (kind == Kind::setTo)
        knobIndex += numKnobs;

    // Sequence 0 marks a slot that was never written, so the count skips it when it wraps.
    auto sequence = lastSequence.fetch_add (1, std::memory_order_acq_rel) + 1;

    if (sequence == 0)
        sequence = lastSequence.fetch_add (1, std::memory_order_acq_rel) + 1;

    slots[(size_t) knobIndex].store ((uint64_t) sequence << 32 | bitsOf (value));

    if (resting.exchange (false))
        wakeSignal.raise();
}

void ParameterChangeQueue::passOverSet (int knobIndex) noexcept
{
    if (knobIndex < 0 || knobIndex >= numKnobs)
        return;

    const auto index = (size_t) (numKnobs + knobIndex);
    takenSequence[index] = sequenceOf (slots[index].load (std::memory_order_acquire));
}

void ParameterChangeQueue::holdSets (bool hold) noexcept
{
    setsHeld = hold;

    if (! hold && resting.exchange (false))
        wakeSignal.raise();
}

void ParameterChangeQueue::drain()
{
    ++drainsRunning;
    const juce::ScopeGuard counted { [this] { --drainsRunning; } };

    if (draining || stopped)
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

        // A set made on the host thread that the host changed again afterwards is done.
        if (index >= numKnobs)
        {
            const auto laterChange = sequenceOf (slots[(size_t) (index - numKnobs)].load (std::memory_order_acquire));

            if (laterChange != 0 && (int32_t) (laterChange - sequence) > 0)
            {
                takenSequence[(size_t) index] = sequence;
                continue;
            }

            if (setsHeld)
                continue;
        }

        takenSequence[(size_t) index] = sequence;
        changes[count++] = { sequence, index, valueOf (packed) };
    }

    std::sort (changes.begin(), changes.begin() + (std::ptrdiff_t) count,
               [upTo] (const Change& a, const Change& b) { return (int32_t) (a.sequence - upTo) < (int32_t) (b.sequence - upTo); });

    for (size_t i = 0; i < count && ! stopped; ++i)
    {
        const auto isSet = changes[i].knobIndex >= numKnobs;
        apply (changes[i].knobIndex - (isSet ? numKnobs : 0), changes[i].value, isSet ? Kind::setTo : Kind::changed);
    }
}

// Ticks every tickMs while changes come; rests once a tick finds nothing left. A push that
// comes while the tick decides finds the queue either still awake or resting, and then wakes it.
void ParameterChangeQueue::timerCallback()
{
    ++drainsRunning;
    const juce::ScopeGuard counted { [this] { --drainsRunning; } };

    drain();

    if (stopped || hasPending())
        return;

    resting = true;

    if (hasPending() && resting.exchange (false))
        return;

    stopTimer();
}

// The changes that woke the queue are applied at once; the queue then ticks on only while
// more come.
void ParameterChangeQueue::wakeOnMessageThread()
{
    if (stopped)
        return;

    startTimer (tickMs);
    timerCallback();
}

bool ParameterChangeQueue::hasPending() const noexcept
{
    // Held sets wait for their release, which wakes the queue.
    const auto lastSlot = setsHeld ? numKnobs : numSlots;

    for (int index = 0; index < lastSlot; ++index)
        if (sequenceOf (slots[(size_t) index].load()) != takenSequence[(size_t) index])
            return true;

    return false;
}
