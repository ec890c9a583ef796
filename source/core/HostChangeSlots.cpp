#include "core/HostChangeSlots.h"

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

// Change numbers wrap; the differences stay meaningful.
bool isAfter (uint32_t sequence, uint32_t other) noexcept
{
    return (int32_t) (sequence - other) > 0;
}
} // namespace

HostChangeSlots::HostChangeSlots (Apply applyOnMessageThread, std::function<void()> wokenOnMessageThread)
    : apply (std::move (applyOnMessageThread)),
      woken (std::move (wokenOnMessageThread)),
      wakeSignal ([weakLink = std::weak_ptr<Link> (link)]
                  {
                      if (const auto strongLink = weakLink.lock())
                      {
                          const juce::ScopedLock sl (strongLink->lock);

                          if (strongLink->slots != nullptr)
                              strongLink->slots->wakeOnMessageThread();
                      }
                  })
{
    link->slots = this;

    if (! wakeSignal.isValid())
        startTimer (fallbackTickMs);
}

HostChangeSlots::~HostChangeSlots()
{
    stop();
}

// No lock is held while changes are applied (applying one takes the parameters' own locks),
// so a drain on the message thread is waited for by its count.
void HostChangeSlots::stop()
{
    {
        const juce::ScopedLock sl (link->lock);
        link->slots = nullptr;
    }

    stopTimer();
    stopped = true;

    if (! juce::MessageManager::existsAndIsCurrentThread())
        while (drainsRunning.load() > 0)
            juce::Thread::sleep (1);
}

// Sequence 0 marks a slot that was never written, so the count skips it when it wraps.
uint32_t HostChangeSlots::nextSequence() noexcept
{
    auto sequence = lastSequence.fetch_add (1, std::memory_order_acq_rel) + 1;

    if (sequence == 0)
        sequence = lastSequence.fetch_add (1, std::memory_order_acq_rel) + 1;

    return sequence;
}

void HostChangeSlots::push (int knobIndex, float value) noexcept
{
    if (knobIndex < 0 || knobIndex >= numKnobs)
        return;

    if (knobIndex == dualMonoIndex)
        writeDualMono (value, nullptr);
    else
        slots[(size_t) knobIndex].store ((uint64_t) nextSequence() << 32 | bitsOf (value), std::memory_order_release);

    raiseWake();
}

void HostChangeSlots::pushDualMonoOn (float value, const ChannelOne& channelOne) noexcept
{
    writeDualMono (value, &channelOne);
    raiseWake();
}

void HostChangeSlots::wake() noexcept
{
    raiseWake();
}

void HostChangeSlots::raiseWake() noexcept
{
    if (! wakePending.exchange (true))
        wakeSignal.raise();
}

// A seqlock without fences: each field is stored with release, so a reader that sees any of
// them sees the odd version before it; and read with acquire, so the version read after them
// is read after them.
void HostChangeSlots::writeDualMono (float value, const ChannelOne* channelOne) noexcept
{
    constexpr auto release = std::memory_order_release;
    auto& slot = dualMonoSlot;
    const auto sequence = nextSequence();
    const auto version = slot.version.load (std::memory_order_relaxed);
    slot.version.store (version + 1, std::memory_order_relaxed);

    slot.sequence.store (sequence, release);
    slot.value.store (value, release);

    if (channelOne != nullptr)
    {
        slot.turnedOnSequence.store (sequence, release);
        slot.turnedOnValue.store (value, release);

        for (size_t i = 0; i < channelOne->size(); ++i)
            slot.channelOne[i].store ((*channelOne)[i], release);
    }

    slot.version.store (version + 2, release);
}

// False while the listener is writing the slot.
bool HostChangeSlots::readDualMono (DualMonoRead& read) const noexcept
{
    constexpr auto acquire = std::memory_order_acquire;
    const auto& slot = dualMonoSlot;
    const auto version = slot.version.load (acquire);

    if ((version & 1) != 0)
        return false;

    read.sequence = slot.sequence.load (acquire);
    read.value = slot.value.load (acquire);
    read.turnedOnSequence = slot.turnedOnSequence.load (acquire);
    read.turnedOnValue = slot.turnedOnValue.load (acquire);

    for (size_t i = 0; i < read.channelOne.size(); ++i)
        read.channelOne[i] = slot.channelOne[i].load (acquire);

    return slot.version.load (std::memory_order_relaxed) == version;
}

// A change is taken only together with every change its thread made before it. The slots
// are read after the count of changes: a thread's changes numbered up to that count all show,
// but for one it may still be writing, and then none of its later ones is numbered up to the
// count. A slot already holding a change numbered after it may hide an earlier one of its
// thread that other slots show the follow-ups of, so the slots are read again. A host that
// never pauses could keep that going: after maxReads reads nothing is taken, and the next
// drain tries again (deferred).
size_t HostChangeSlots::takeChanges (std::array<Change, numKnobs + 1>& changes, DualMonoRead& dualMono, bool& deferred)
{
    constexpr int maxReads = 64;
    std::array<uint64_t, numKnobs> packed;
    uint32_t upTo = 0;
    deferred = true;

    for (int read = 0; read < maxReads && deferred; ++read)
    {
        upTo = lastSequence.load (std::memory_order_acquire);
        deferred = ! readDualMono (dualMono) || isAfter (dualMono.sequence, upTo);

        for (size_t index = 0; index < packed.size(); ++index)
        {
            packed[index] = slots[index].load (std::memory_order_acquire);
            deferred = deferred || isAfter (sequenceOf (packed[index]), upTo);
        }
    }

    if (deferred)
        return 0;

    size_t count = 0;

    for (int index = 0; index < numKnobs; ++index)
    {
        const auto sequence = sequenceOf (packed[(size_t) index]);

        if (index != dualMonoIndex && sequence != takenSequence[(size_t) index])
        {
            takenSequence[(size_t) index] = sequence;
            changes[count++] = { sequence, index, valueOf (packed[(size_t) index]), nullptr };
        }
    }

    // Turning Dual Mono on counts even when a later change turned it off again.
    if (dualMono.turnedOnSequence != takenTurnedOn)
    {
        takenTurnedOn = dualMono.turnedOnSequence;
        changes[count++] = { dualMono.turnedOnSequence, dualMonoIndex, dualMono.turnedOnValue, &dualMono.channelOne };
    }

    auto& takenDualMono = takenSequence[(size_t) dualMonoIndex];

    if (dualMono.sequence != takenDualMono)
    {
        if (dualMono.sequence != dualMono.turnedOnSequence)
            changes[count++] = { dualMono.sequence, dualMonoIndex, dualMono.value, nullptr };

        takenDualMono = dualMono.sequence;
    }

    return count;
}

void HostChangeSlots::drain()
{
    ++drainsRunning;
    const juce::ScopeGuard counted { [this] { --drainsRunning; } };

    if (draining || stopped)
        return;

    const juce::ScopedValueSetter<bool> busy (draining, true);

    // Cleared before the slots are read: a change pushed from here on wakes the message thread again.
    wakePending.exchange (false, std::memory_order_acq_rel);

    std::array<Change, numKnobs + 1> changes;
    DualMonoRead dualMono;
    auto deferred = false;
    const auto count = takeChanges (changes, dualMono, deferred);

    std::sort (changes.begin(), changes.begin() + (std::ptrdiff_t) count,
               [] (const Change& a, const Change& b) { return isAfter (b.sequence, a.sequence); });

    for (size_t i = 0; i < count && ! stopped; ++i)
        apply (changes[i].knobIndex, changes[i].value, changes[i].channelOne);

    if (deferred)
        raiseWake();
}

void HostChangeSlots::wakeOnMessageThread()
{
    ++drainsRunning;
    const juce::ScopeGuard counted { [this] { --drainsRunning; } };

    drain();

    if (! stopped && woken != nullptr)
        woken();
}

void HostChangeSlots::timerCallback()
{
    wakeOnMessageThread();
}
