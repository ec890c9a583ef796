#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SimUnit
{

/** The ways in which the simulated unit can misbehave on purpose. */
enum class Fault
{
    closeWithoutReply,       // HTTP: read the request, close without a byte
    keepOpen,                // HTTP: reply, then hold the connection until the client closes it
    slowReply,               // HTTP: reply in small pieces with pauses between them
    refuse,                  // HTTP: no listener, connections are refused
    silentConnect,           // HTTP: connection attempts are never answered
    notFound,                // HTTP: every page is a 404 page
    serverError,             // HTTP: every page is a 500 page
    shortPage,               // HTTP: pages shorter than 200 characters
    noSerialMarker,          // HTTP: "/dinfo" without the serial marker
    largePage,               // HTTP: "/dinfo" padded far beyond one read
    endlessReply,            // HTTP: the reply body never ends
    wrongTypeWord,           // discovery: the type word is part of a longer word
    otherSerial,             // "/dinfo" names another serial than the discovery answer
    garbage,                 // discovery answers and pages are random bytes
    reportsStopped,          // no report datagrams (announcements go on)
    reportsFromOtherAddress, // reports leave from the other source address
    reportsReordered,        // every report goes out twice, its second copy after the next report
    reportFlood              // reports padded to 64 KB, sent back to back without pause
};

/** A set of faults that any thread may change and read at any time. */
class FaultSet
{
public:
    void set (Fault fault, bool isOn);
    bool has (Fault fault) const;
    void clear();

    static std::optional<Fault> fromName (const std::string& name);
    static std::string nameOf (Fault fault);
    static std::vector<Fault> all();

private:
    std::atomic<uint32_t> bits { 0 };
};

} // namespace SimUnit
