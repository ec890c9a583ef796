/*
 * Assembles the simulated unit from parts that all share the state, fault set, request log and
 * stop signal owned here. start() brings up the HTTP server, the discovery responder, the report
 * sender and optionally the motion thread, in that order, copying each bound port back into the
 * configuration before making the next part. Any failure records a message and stops what already
 * runs. stop() triggers the shared signal and joins each part that exists, which also serves the
 * destructor and the failure paths.
 */
#include "SimulatedUnit.h"

namespace SimUnit
{

SimulatedUnit::SimulatedUnit (UnitConfig c) : config (std::move (c))
{
    // An empty report target sends reports and announcements to the bind address.
    if (config.reportTarget.empty())
        config.reportTarget = config.bindAddress;

    // Configured faults are on before any part starts, so the first connection or datagram already
    // follows them.
    for (const auto fault : config.faults)
        faults.set (fault, true);
}

SimulatedUnit::~SimulatedUnit()
{
    stop();
}

bool SimulatedUnit::start()
{
    http = std::make_unique<HttpServer> (HttpServer::Settings { config.bindAddress, config.httpPort, config.serial, config.reportPort, config.slowReplyPause, config.knobApplyDelay },
                                         state, faults, requests, stopSignal);

    if (! http->start())
    {
        error = "cannot bind TCP " + config.bindAddress + ":" + std::to_string (config.httpPort);
        // Only the parts created so far exist; stop() skips the null ones.
        stop();
        return false;
    }

    // Replaces a requested port 0 with the port actually bound, so getHttpPort() gives a usable
    // port.
    config.httpPort = http->getPort();
    discovery = std::make_unique<DiscoveryResponder> (DiscoveryResponder::Settings { config.bindAddress, config.broadcastAddress, config.discoveryPort, config.serial },
                                                      faults, stopSignal);

    if (! discovery->start())
    {
        error = "cannot bind UDP " + config.bindAddress + (config.broadcastAddress.empty() ? "" : " or " + config.broadcastAddress) + ":" + std::to_string (config.discoveryPort);
        stop();
        return false;
    }

    config.discoveryPort = discovery->getPort();
    // A zero report port or announce port turns that stream off by passing a zero rate or
    // interval; with both off the sender's thread ends at once.
    reports = std::make_unique<ReportSender> (ReportSender::Settings { config.bindAddress,
                                                                       config.otherSourceAddress,
                                                                       config.reportTarget,
                                                                       config.reportPort,
                                                                       config.reportPort > 0 ? config.reportsPerSecond : 0,
                                                                       config.announcePort,
                                                                       config.announcePort > 0 ? config.announceInterval : std::chrono::milliseconds (0),
                                                                       config.serial },
                                              state, faults, stopSignal);

    if (! reports->start())
    {
        error = "cannot send datagrams from " + config.bindAddress + " to " + config.reportTarget;
        stop();
        return false;
    }

    if (config.lively)
    {
        motion = std::make_unique<LivelyMotion> (state, stopSignal);
        motion->start();
    }

    return true;
}

void SimulatedUnit::stop()
{
    // Triggered before any join, so every thread's wait returns at once and no join waits for a
    // timeout.
    stopSignal.trigger();

    if (motion != nullptr)
        motion->join();

    if (reports != nullptr)
        reports->join();

    if (discovery != nullptr)
        discovery->join();

    if (http != nullptr)
        http->join();
}

void SimulatedUnit::setFault (Fault fault, bool isOn)
{
    faults.set (fault, isOn);

    // syncListenerWithFaults waits until the listener matches, so refuse and silent-connect faults
    // hold on return; before start() only the fault set changes.
    if (http != nullptr)
        http->syncListenerWithFaults();
}

void SimulatedUnit::clearFaults()
{
    faults.clear();

    if (http != nullptr)
        http->syncListenerWithFaults();
}

int SimulatedUnit::getProbesAnswered() const
{
    return discovery != nullptr ? discovery->getProbesAnswered() : 0;
}

int SimulatedUnit::getReportsSent() const
{
    return reports != nullptr ? reports->getReportsSent() : 0;
}

int SimulatedUnit::getAnnouncementsSent() const
{
    return reports != nullptr ? reports->getAnnouncementsSent() : 0;
}

} // namespace SimUnit
