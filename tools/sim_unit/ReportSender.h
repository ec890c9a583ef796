#pragma once

#include "FaultSet.h"
#include "Socket.h"
#include "StopSignal.h"
#include "UnitState.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace SimUnit
{

/** Sends the unit's report datagrams at a steady rate and its announcements at their own interval,
    both from the unit's own address (reports from the other source address under that fault).
    Under the reorder fault every report goes out once more right after the next one; under the
    flood fault padded reports go out back to back until the fault is switched off or the unit stops. */
class ReportSender
{
public:
    struct Settings
    {
        std::string bindAddress;
        std::string otherSourceAddress;
        std::string targetAddress;
        uint16_t reportPort = 0;
        int reportsPerSecond = 20;                      // 0: no reports
        uint16_t announcePort = 50001;
        std::chrono::milliseconds announceInterval { 500 }; // 0: no announcements
        std::string serial;
    };

    ReportSender (Settings settings, const UnitState& state, const FaultSet& faults, const StopSignal& stop);
    ~ReportSender();

    bool start();
    void join();

    int getReportsSent() const         { return reportsSent.load(); }
    int getAnnouncementsSent() const   { return announcementsSent.load(); }

private:
    void run();
    bool sendTo (const Socket& from, uint16_t targetPort, const std::string& text) const;
    void sendReport (const std::string& text);

    Settings settings;
    const UnitState& state;
    const FaultSet& faults;
    const StopSignal& stop;
    Socket ownSocket, otherSourceSocket;
    std::atomic<int> reportsSent { 0 }, announcementsSent { 0 };
    std::thread thread;
};

} // namespace SimUnit
