#include "ClapOutgoingEvents.h"

ClapOutgoingEvents::ClapOutgoingEvents() noexcept
{
    for (size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

bool ClapOutgoingEvents::push (const Event& event) noexcept
{
    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position % capacity];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);

        if (sequence == position)
        {
            // On failure the position is reloaded and the claim tried again.
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.event = event;
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (sequence < position)
        {
            return false; // the consumer has not taken this cell's last lap yet: full
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed); // another writer claimed it
        }
    }
}
