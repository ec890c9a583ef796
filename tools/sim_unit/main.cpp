/*
 * Parses the command line into a UnitConfig, starts one simulated unit and waits for SIGINT or
 * SIGTERM. It then stops the unit and prints how many requests and reports it handled. Options are
 * read left to right: the two flags without a value are handled first, every other option takes
 * the next argument, and any bad value ends the program with status 2 through fail. The stop
 * signals are blocked before the unit is built, so they reach only the waiting main thread. With
 * request printing on, that thread polls the unit's request log between short waits.
 */
#include "SimulatedUnit.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace
{

const char* const usage = R"(zvx-sim-unit: a simulated Zentravox unit for development and tests.

Run it only inside a private network namespace (scripts/netns-run zvx-sim-unit ...).
It binds only to the address it is given and runs until SIGINT or SIGTERM.

Options:
  --bind ADDR            IPv4 address of the unit (default 127.0.0.1)
  --serial TEXT          the unit's serial, ten characters (default ZX26000001)
  --http-port N          TCP port of the HTTP server (default 80)
  --discovery-port N     UDP port of the discovery answer (default 4029)
  --broadcast ADDR       also answer discovery probes sent to this broadcast address
  --report-target ADDR   where reports and announcements go (default: the bind address)
  --report-port N        UDP port of the reports, named by "/info" (default 50505)
  --report-rate HZ       reports per second, 0 for none (default 20)
  --announce-port N      UDP port of the announcements, 0 for none (default 50001)
  --announce-ms MS       time between announcements (default 500)
  --other-source ADDR    source address of reports under the other-source fault (default 127.0.0.2)
  --slow-pause MS        pause between reply pieces under the slow fault (default 100)
  --apply-delay MS       answer each "/knob?" at once but set its knobs only this much later (default 0: at once)
  --fault NAME           switch a fault on; may be given several times
  --lively               swing the meters and turn a knob now and then
  --print-requests       print the path of every HTTP request received, as "request PATH"
  --help                 show this text

Faults:
  close         read the request, close without replying
  keep-open     reply, then keep the connection open
  slow          reply in 64-byte pieces with pauses
  refuse        refuse HTTP connections
  silent        never answer HTTP connection attempts
  404           every page is a 404 page
  500           every page is a 500 page
  short         pages shorter than 200 characters
  no-serial     "/dinfo" without the serial marker
  large         "/dinfo" padded to more than 20000 bytes
  endless       the reply body never ends
  wrong-type    the discovery answer's type word is part of a longer word
  other-serial  "/dinfo" names another serial than the discovery answer
  garbage       discovery answers and pages are random bytes
  no-reports    send no reports (announcements go on)
  other-source  send the reports from the other source address
  reorder       send every report twice, its second copy after the next report
  flood         send reports padded to 64 KB back to back, as fast as possible
)";

// Accepts only a whole decimal number that fills the text and lies within minimum and maximum,
// both inclusive. With 0 and 65535, "80" gives 80, while "", "80x" and "70000" give nullopt.
std::optional<long> numberIn (const std::string& text, long minimum, long maximum)
{
    char* end = nullptr;
    const auto value = std::strtol (text.c_str(), &end, 10);

    // end points at the first character strtol did not use, so anything but the terminator there
    // means trailing text.
    if (text.empty() || *end != '\0' || value < minimum || value > maximum)
        return std::nullopt;

    return value;
}

bool isIpv4 (const std::string& text)
{
    in_addr address {};
    return inet_pton (AF_INET, text.c_str(), &address) == 1;
}

// Prints the requests received since the given count; returns the new count.
size_t printRequestsAfter (const SimUnit::RequestLog& log, size_t printed)
{
    const auto received = log.count();
    const auto kept = log.all();
    // The log may keep fewer requests than it has received; when more arrived than it kept, only
    // the kept ones at its end are printed. With 10 printed, 15 received and 4 kept, the last 4
    // are printed and 15 is returned, so the eleventh is never shown.
    const auto fresh = std::min (received - printed, kept.size());

    for (auto request = kept.end() - (std::ptrdiff_t) fresh; request != kept.end(); ++request)
        std::cout << "request " << request->path << std::endl;

    return received;
}

// Exit status 2 marks a usage error, as opposed to 1 for a unit that fails to start.
int fail (const std::string& message)
{
    std::cerr << "zvx-sim-unit: " << message << " (see --help)\n";
    return 2;
}

} // namespace

int main (int argc, char* argv[])
{
    // Only these four ports are set here; every other setting keeps the value UnitConfig gives it
    // unless an option overrides it.
    SimUnit::UnitConfig config;
    config.httpPort = 80;
    config.discoveryPort = 4029;
    config.reportPort = 50505;
    config.announcePort = 50001;
    bool printRequests = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];

        if (option == "--help")
        {
            std::cout << usage;
            return 0;
        }

        if (option == "--lively" || option == "--print-requests")
        {
            (option == "--lively" ? config.lively : printRequests) = true;
            continue;
        }

        // Every option from here on needs a following argument. An unknown option given last is
        // therefore reported as missing its value rather than as unknown.
        if (i + 1 >= argc)
            return fail ("missing value after " + option);

        // The value is parsed both as a port and as a millisecond count before the option is
        // known. Each branch uses only the parse it needs, and the rate and apply-delay branches
        // parse again with their own ranges.
        const std::string value = argv[++i];
        const auto port = numberIn (value, 0, 65535);
        const auto millis = numberIn (value, 1, 600000);

        // An option given twice keeps its last value, except --fault, whose values accumulate.
        if (option == "--bind" || option == "--broadcast" || option == "--report-target" || option == "--other-source")
        {
            if (! isIpv4 (value))
                return fail (option + " needs a dotted IPv4 address");

            (option == "--bind" ? config.bindAddress : option == "--broadcast" ? config.broadcastAddress
                                                     : option == "--report-target" ? config.reportTarget
                                                                                   : config.otherSourceAddress) = value;
        }
        else if (option == "--serial")
        {
            if (value.size() != 10)
                return fail ("the serial has ten characters");

            config.serial = value;
        }
        else if (option == "--http-port" || option == "--discovery-port" || option == "--report-port" || option == "--announce-port")
        {
            if (! port)
                return fail (option + " needs a port from 0 to 65535");

            (option == "--http-port" ? config.httpPort : option == "--discovery-port" ? config.discoveryPort
                                                     : option == "--report-port" ? config.reportPort
                                                                                 : config.announcePort) = (uint16_t) *port;
        }
        else if (option == "--report-rate")
        {
            const auto rate = numberIn (value, 0, 1000);

            if (! rate)
                return fail ("--report-rate needs 0 to 1000");

            config.reportsPerSecond = (int) *rate;
        }
        else if (option == "--announce-ms" || option == "--slow-pause")
        {
            // Unlike --apply-delay, these two must be at least 1 ms, so a zero interval or pause
            // cannot be given.
            if (! millis)
                return fail (option + " needs 1 to 600000 milliseconds");

            (option == "--announce-ms" ? config.announceInterval : config.slowReplyPause) = std::chrono::milliseconds (*millis);
        }
        else if (option == "--apply-delay")
        {
            const auto delay = numberIn (value, 0, 600000);

            if (! delay)
                return fail ("--apply-delay needs 0 to 600000 milliseconds");

            config.knobApplyDelay = std::chrono::milliseconds (*delay);
        }
        else if (option == "--fault")
        {
            // fromName gives an empty value for an unknown name; a fault named twice is pushed
            // twice.
            const auto fault = SimUnit::FaultSet::fromName (value);

            if (! fault)
                return fail ("unknown fault " + value);

            config.faults.push_back (*fault);
        }
        else
        {
            return fail ("unknown option " + option);
        }
    }

    // The mask is set before the unit is constructed, so every thread it creates starts with both
    // signals blocked. They stay pending until sigwait or sigtimedwait below takes them, instead
    // of ending the process before stop runs.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr); // the unit's threads inherit the mask

    SimUnit::SimulatedUnit unit (config);

    if (! unit.start())
    {
        std::cerr << "zvx-sim-unit: " << unit.getError() << "\n";
        return 1;
    }

    const auto& bound = unit.getConfig();
    std::cout << "unit " << bound.serial << " at " << bound.bindAddress << ": HTTP port " << bound.httpPort
              << ", discovery port " << bound.discoveryPort << ", reports to " << bound.reportTarget << ":" << bound.reportPort
              << std::endl;

    if (printRequests)
    {
        // sigtimedwait returns -1 when a 50 ms slice passes with no signal. The loop therefore
        // prints new requests about twenty times a second until a stop signal arrives.
        const timespec slice { 0, 50000000 };
        size_t printed = 0;

        while (sigtimedwait (&stopSignals, nullptr, &slice) < 0)
            printed = printRequestsAfter (unit.getRequests(), printed);

        // One last pass prints the requests that arrived during the final slice.
        printRequestsAfter (unit.getRequests(), printed);
    }
    else
    {
        int received = 0;
        // Without printing, the main thread sleeps until one of the blocked signals is pending.
        sigwait (&stopSignals, &received);
    }

    unit.stop();
    std::cout << "stopped after " << unit.getRequests().count() << " HTTP requests, " << unit.getReportsSent() << " reports" << std::endl;
    return 0;
}
