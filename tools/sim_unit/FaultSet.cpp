/*
 * Keeps the active faults as bits of one atomic word, bit n for the enumerator whose value is n,
 * and maps each fault to a short text name through a single table. set, has and clear use atomic
 * fetch_or, fetch_and and store, so any thread can change or query single faults without a lock.
 * fromName, nameOf and all walk the same table, so the order in which all returns the faults is
 * the table's order.
 */
#include "FaultSet.h"

#include <utility>

namespace SimUnit
{

namespace
{
    // A fault missing from this table has no name, cannot be found by fromName and is left out of
    // all.
    const std::pair<Fault, const char*> faultNames[] = {
        { Fault::closeWithoutReply, "close" },
        { Fault::keepOpen, "keep-open" },
        { Fault::slowReply, "slow" },
        { Fault::refuse, "refuse" },
        { Fault::silentConnect, "silent" },
        { Fault::notFound, "404" },
        { Fault::serverError, "500" },
        { Fault::shortPage, "short" },
        { Fault::noSerialMarker, "no-serial" },
        { Fault::largePage, "large" },
        { Fault::endlessReply, "endless" },
        { Fault::wrongTypeWord, "wrong-type" },
        { Fault::otherSerial, "other-serial" },
        { Fault::garbage, "garbage" },
        { Fault::reportsStopped, "no-reports" },
        { Fault::reportsFromOtherAddress, "other-source" },
        { Fault::reportsReordered, "reorder" },
        { Fault::reportFlood, "flood" },
    };

    uint32_t bitOf (Fault fault)
    {
        // The shift is on a 32-bit value, so enumerator values must stay below 32; reportFlood,
        // value 17, is bit 0x20000.
        return 1u << static_cast<unsigned> (fault);
    }
} // namespace

void FaultSet::set (Fault fault, bool isOn)
{
    if (isOn)
        bits.fetch_or (bitOf (fault));
    else
        bits.fetch_and (~bitOf (fault));
}

bool FaultSet::has (Fault fault) const
{
    return (bits.load() & bitOf (fault)) != 0;
}

void FaultSet::clear()
{
    bits.store (0);
}

std::optional<Fault> FaultSet::fromName (const std::string& name)
{
    for (const auto& [fault, text] : faultNames)
        if (name == text)
            return fault;

    return std::nullopt;
}

std::string FaultSet::nameOf (Fault fault)
{
    for (const auto& [candidate, text] : faultNames)
        if (candidate == fault)
            return text;

    // A fault absent from the table gives an empty string.
    return {};
}

std::vector<Fault> FaultSet::all()
{
    std::vector<Fault> result;

    for (const auto& entry : faultNames)
        result.push_back (entry.first);

    return result;
}

} // namespace SimUnit
