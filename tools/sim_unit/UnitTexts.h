#pragma once

#include "FaultSet.h"
#include "UnitState.h"

#include <cstdint>
#include <string>

namespace SimUnit
{

/** The texts the unit sends: its HTTP replies, its discovery answer and its report datagrams. */
class UnitTexts
{
public:
    /** The whole HTTP reply (status line, headers, body) for a request path, shaped by the faults.
        With the endless-reply fault this is only the head of a reply whose body never ends. */
    static std::string replyFor (const std::string& path, const std::string& serial, uint16_t reportPort, const FaultSet& faults);

    static std::string discoveryAnswer (const std::string& serial, const FaultSet& faults);

    /** A report datagram: the "knobs" member (value first, override flag fifth), "]],", one space,
        then the "comp" member. */
    static std::string report (const UnitState::Snapshot& snapshot);

    /** The same report with spaces before its closing brace, floodReportBytes long. */
    static std::string floodReport (const UnitState::Snapshot& snapshot);
    static constexpr size_t floodReportBytes = 64 * 1024 - 64; // within one UDP datagram

    /** The serial that "/dinfo" names under the other-serial fault: every character moved on by one. */
    static std::string otherSerialOf (const std::string& serial);

    static std::string garbage (size_t length);

    static constexpr const char* typeWord = "ZENTRA";
    static constexpr const char* probeText = "Ciao Mac ist hier";
};

} // namespace SimUnit
