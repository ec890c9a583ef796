/*
 * Runs one thread that schedules two independent UDP streams, reports and announcements, on the
 * steady clock, sleeping on the stop signal between them. start() checks the target and prepares
 * both sending sockets before the thread starts. join() waits for the thread before closing the
 * sockets, so the thread never sends on a closed one. Faults are read afresh on each loop turn, so
 * switching one affects the next datagram.
 */
#include "ReportSender.h"

#include "UnitTexts.h"

#include <sys/socket.h>

#include <algorithm>

namespace SimUnit
{

ReportSender::ReportSender (Settings s, const UnitState& unitState, const FaultSet& faultSet, const StopSignal& stopSignal)
    : settings (std::move (s)), state (unitState), faults (faultSet), stop (stopSignal)
{
}

ReportSender::~ReportSender()
{
    join();
}

bool ReportSender::start()
{
    sockaddr_in target {};

    // Only checks that the target is dotted IPv4; sendTo builds the address again for each
    // datagram.
    if (! Socket::makeAddress (settings.targetAddress, settings.reportPort, target))
        return false;

    ownSocket = Socket::udp();

    if (! ownSocket.bindTo (settings.bindAddress, 0))
        return false;

    // Without a usable other source the fault simply silences the reports.
    otherSourceSocket = Socket::udp();

    if (! otherSourceSocket.bindTo (settings.otherSourceAddress, 0))
        otherSourceSocket.close();

    thread = std::thread ([this] { run(); });
    return true;
}

void ReportSender::join()
{
    if (thread.joinable())
        thread.join();

    ownSocket.close();
    otherSourceSocket.close();
}

void ReportSender::run()
{
    using Clock = std::chrono::steady_clock;
    const auto never = Clock::time_point::max();
    // Whole microseconds: 20 per second gives 50000 µs, 3 per second gives 333333 µs.
    const auto reportInterval = settings.reportsPerSecond > 0 ? std::chrono::microseconds (1000000 / settings.reportsPerSecond) : std::chrono::microseconds (0);
    auto nextReport = settings.reportsPerSecond > 0 ? Clock::now() : never;
    auto nextAnnouncement = settings.announceInterval.count() > 0 ? Clock::now() : never;

    // With both streams off there is nothing to schedule, so the thread ends at once.
    if (nextReport == never && nextAnnouncement == never)
        return;

    std::string previousReport;

    for (;;)
    {
        // Flooding needs reports to be on and gives way to the stopped fault; it ignores the
        // schedule and sends without waiting.
        const auto flooding = nextReport != never && faults.has (Fault::reportFlood) && ! faults.has (Fault::reportsStopped);
        const auto next = flooding ? Clock::now() : std::min (nextReport, nextAnnouncement);

        // Rounds up to whole milliseconds so the wait never ends before the due time; a due time
        // already past gives a zero wait.
        if (! stop.sleepFor (std::chrono::ceil<std::chrono::milliseconds> (std::max (Clock::duration::zero(), next - Clock::now()))))
            return;

        const auto now = Clock::now();

        if (flooding)
        {
            sendReport (UnitTexts::floodReport (state.snapshot()));
        }
        else if (now >= nextReport)
        {
            // Never schedules into the past, so after a stall one report follows at once and then
            // the regular rate resumes, instead of a burst of missed ones.
            nextReport = std::max<Clock::time_point> (nextReport + reportInterval, now);

            if (! faults.has (Fault::reportsStopped))
            {
                auto report = UnitTexts::report (state.snapshot());
                sendReport (report);

                // Repeats the previous report after the new one so the receiver sees them out of
                // order; the first report has nothing to repeat.
                if (faults.has (Fault::reportsReordered) && ! previousReport.empty())
                    sendReport (previousReport);

                previousReport = std::move (report);
            }
        }

        if (now >= nextAnnouncement)
        {
            nextAnnouncement = std::max<Clock::time_point> (nextAnnouncement + settings.announceInterval, now);

            // Announcements always leave from the unit's own socket, whatever the other-address
            // fault says.
            if (sendTo (ownSocket, settings.announcePort, UnitTexts::discoveryAnswer (settings.serial, faults)))
                ++announcementsSent;
        }
    }
}

void ReportSender::sendReport (const std::string& text)
{
    // An unbound other-source socket is invalid, so under that fault the report is dropped and not
    // counted.
    const auto& from = faults.has (Fault::reportsFromOtherAddress) ? otherSourceSocket : ownSocket;

    if (from.isValid() && sendTo (from, settings.reportPort, text))
        ++reportsSent;
}

bool ReportSender::sendTo (const Socket& from, uint16_t targetPort, const std::string& text) const
{
    sockaddr_in target {};
    Socket::makeAddress (settings.targetAddress, targetPort, target);
    // Counts a datagram as sent once the kernel accepted it; UDP gives no word on delivery.
    return ::sendto (from.descriptor(), text.data(), text.size(), 0, reinterpret_cast<const sockaddr*> (&target), sizeof (target)) >= 0;
}

} // namespace SimUnit
