#pragma once

#include "DiscoveryResponder.h"
#include "FaultSet.h"
#include "HttpServer.h"
#include "LivelyMotion.h"
#include "ReportSender.h"
#include "RequestLog.h"
#include "StopSignal.h"
#include "UnitConfig.h"
#include "UnitState.h"

#include <memory>
#include <string>

namespace SimUnit
{

/** A stand-in for the hardware unit: its HTTP server, its discovery answer, its report
    datagrams and its announcements, all bound only to the configured address. */
class SimulatedUnit
{
public:
    explicit SimulatedUnit (UnitConfig config);
    ~SimulatedUnit();

    SimulatedUnit (const SimulatedUnit&) = delete;
    SimulatedUnit& operator= (const SimulatedUnit&) = delete;

    /** Binds everything and starts the threads; on failure nothing keeps running and
        getError() says what could not be bound. A unit is started once. */
    bool start();

    /** Stops every thread and closes every socket; returns when all is done. The counters
        and the recorded requests stay readable. */
    void stop();

    /** Switches a fault on or off; faults that change the listener have taken effect on return. */
    void setFault (Fault fault, bool isOn);
    void clearFaults();

    /** The configuration, with the ports that were actually bound once start() has succeeded. */
    const UnitConfig& getConfig() const   { return config; }
    const std::string& getError() const   { return error; }
    uint16_t getHttpPort() const          { return config.httpPort; }
    uint16_t getDiscoveryPort() const     { return config.discoveryPort; }
    int getProbesAnswered() const;
    int getReportsSent() const;
    int getAnnouncementsSent() const;

    UnitState& getState()             { return state; }
    RequestLog& getRequests()         { return requests; }

private:
    UnitConfig config;
    std::string error;
    UnitState state;
    FaultSet faults;
    RequestLog requests;
    StopSignal stopSignal;
    std::unique_ptr<HttpServer> http;
    std::unique_ptr<DiscoveryResponder> discovery;
    std::unique_ptr<ReportSender> reports;
    std::unique_ptr<LivelyMotion> motion;
};

} // namespace SimUnit
