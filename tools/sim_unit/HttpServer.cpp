/*
 * Runs the simulated unit's HTTP server: one thread accepts connections and starts one thread per
 * client, and each client thread reads one request, logs it, applies knob paths to the unit state
 * and sends a reply shaped by the current faults. The accept thread also follows the refuse and
 * silentConnect faults, either closing the listener or reopening it with a filled accept queue,
 * and syncListenerWithFaults lets another thread wait for that switch. With a knob apply delay
 * set, knob requests are answered at once but applied later, in arrival order, from the shared
 * held queue.
 */
#include "HttpServer.h"

#include "UnitTexts.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace SimUnit
{

namespace
{
    constexpr size_t maxRequestBytes = 8192;
    constexpr auto requestWait = std::chrono::milliseconds (2000);
    constexpr auto pollSlice = std::chrono::milliseconds (20);

    // The target lies between the first two spaces of the request line: "GET /knob?x=1 HTTP/1.1"
    // gives "/knob?x=1". With no space the path is empty, and with no second space it runs to the
    // end of the line.
    std::string pathOf (const std::string& request)
    {
        const auto lineEnd = request.find ("\r\n");
        const auto line = request.substr (0, lineEnd);
        const auto firstSpace = line.find (' ');

        if (firstSpace == std::string::npos)
            return {};

        const auto secondSpace = line.find (' ', firstSpace + 1);
        return line.substr (firstSpace + 1, secondSpace == std::string::npos ? std::string::npos : secondSpace - firstSpace - 1);
    }
} // namespace

HttpServer::HttpServer (Settings s, UnitState& unitState, const FaultSet& faultSet, RequestLog& requestLog, const StopSignal& stopSignal)
    : settings (std::move (s)), state (unitState), faults (faultSet), log (requestLog), stop (stopSignal)
{
}

HttpServer::~HttpServer()
{
    join();
}

bool HttpServer::start()
{
    // port starts as the configured value for the first bind, then takes the real bound port, so
    // later rebinds in switchListener reuse that number even when 0 was configured.
    port = settings.port;

    if (! openListener (64))
        return false;

    port = listener.localPort();
    // mode matches the listener just opened; switchListener then applies any faults already active
    // before the thread starts.
    mode = ListenerMode::accepting;
    switchListener (wantedMode());
    acceptThread = std::thread ([this] { run(); });
    return true;
}

void HttpServer::join()
{
    if (acceptThread.joinable())
        acceptThread.join();
}

void HttpServer::syncListenerWithFaults()
{
    std::unique_lock<std::mutex> guard (modeLock);
    // Waits at most two seconds for the accept thread to make mode match the faults, or for stop,
    // and returns either way without saying which.
    modeChanged.wait_for (guard, std::chrono::seconds (2), [this] { return mode == wantedMode() || stop.isTriggered(); });
}

HttpServer::ListenerMode HttpServer::wantedMode() const
{
    if (faults.has (Fault::refuse))
        return ListenerMode::closed;

    return faults.has (Fault::silentConnect) ? ListenerMode::silent : ListenerMode::accepting;
}

bool HttpServer::openListener (int backlog)
{
    listener = Socket::tcp();
    return listener.bindTo (settings.bindAddress, port) && ::listen (listener.descriptor(), backlog) == 0;
}

void HttpServer::switchListener (ListenerMode newMode)
{
    // Closing the listener also drops the fillers; closed mode opens nothing, so connects are
    // refused, while silent mode reopens with backlog 0 and fills the queue so later connects
    // hang.
    queueFillers.clear();
    listener.close();

    if (newMode == ListenerMode::accepting)
        openListener (64);
    else if (newMode == ListenerMode::silent && openListener (0))
        fillAcceptQueue();

    {
        // mode is published under modeLock and then waiters in syncListenerWithFaults are woken.
        std::lock_guard<std::mutex> guard (modeLock);
        mode = newMode;
    }

    modeChanged.notify_all();
}

void HttpServer::fillAcceptQueue()
{
    // A listener that never accepts drops new connection attempts once its queue is full,
    // so every later client waits in vain for an answer.
    sockaddr_in target {};

    if (! Socket::makeAddress (settings.bindAddress, port, target))
        return;

    // At most 8 nonblocking connects, each given up to 200 ms to complete; the first that does not
    // complete shows the queue is full and is kept as well, since every filler must stay open to
    // hold its place.
    for (int i = 0; i < 8; ++i)
    {
        auto filler = Socket::tcp();
        filler.setNonBlocking (true);
        ::connect (filler.descriptor(), reinterpret_cast<const sockaddr*> (&target), sizeof (target));
        const auto answered = stop.waitFor (filler.descriptor(), POLLOUT, std::chrono::milliseconds (200)) == StopSignal::Wait::ready;
        queueFillers.push_back (std::move (filler));

        if (! answered)
            return;
    }
}

void HttpServer::run()
{
    while (! stop.isTriggered())
    {
        // Finished client threads are joined on each turn, so connections holds mostly live ones.
        reapFinishedConnections (false);

        // Faults are rechecked on every turn, so a change takes effect within about one 20 ms
        // slice.
        if (wantedMode() != mode)
            switchListener (wantedMode());

        if (mode != ListenerMode::accepting)
        {
            stop.sleepFor (pollSlice);
            continue;
        }

        if (stop.waitFor (listener.descriptor(), POLLIN, pollSlice) != StopSignal::Wait::ready)
            continue;

        Socket client (::accept4 (listener.descriptor(), nullptr, nullptr, SOCK_CLOEXEC));

        // Clients beyond maxConnections are accepted and then dropped without a thread.
        if (! client.isValid() || connections.size() >= maxConnections)
            continue;

        // finished is shared with the client thread, which sets it after serve returns, so
        // reapFinishedConnections can join it without blocking.
        auto finished = std::make_shared<std::atomic<bool>> (false);
        connections.push_back ({ std::thread ([this, finished, c = std::move (client)]() mutable
                                              {
                                                  serve (std::move (c));
                                                  finished->store (true);
                                              }),
                                 finished });
    }

    // On stop, every client thread is joined, waiting for those still serving.
    reapFinishedConnections (true);
    queueFillers.clear();
    listener.close();
}

void HttpServer::reapFinishedConnections (bool waitForAll)
{
    for (auto it = connections.begin(); it != connections.end();)
    {
        if (waitForAll || it->finished->load())
        {
            it->thread.join();
            it = connections.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void HttpServer::serve (Socket client)
{
    const auto request = readRequest (client);

    if (request.empty())
        return;

    const auto path = pathOf (request);
    log.add ({ path, request, std::chrono::steady_clock::now() });

    // Without a delay, or for a path not starting with /knob?, the state changes before the reply
    // is sent.
    if (settings.knobApplyDelay.count() == 0 || path.rfind ("/knob?", 0) != 0)
    {
        state.applyKnobPath (path);
        reply (client, path);
        return;
    }

    std::chrono::steady_clock::time_point due;
    {
        // Taken under the lock, so that the held requests are in the order of their times.
        const std::lock_guard<std::mutex> guard (heldLock);
        due = std::chrono::steady_clock::now() + settings.knobApplyDelay;
        held.push_back ({ due, path });
    }

    // The client gets its reply and the connection is closed before the delay, so no client is
    // held while its knob waits.
    reply (client, path);
    client.close();
    applyHeldKnobsUntil (due);
}

void HttpServer::applyHeldKnobsUntil (std::chrono::steady_clock::time_point due)
{
    // A sleep may end a fraction of a millisecond early.
    for (auto now = std::chrono::steady_clock::now(); now < due; now = std::chrono::steady_clock::now())
        if (! stop.sleepFor (std::chrono::ceil<std::chrono::milliseconds> (due - now)))
            return;

    // Whichever connection wakes first applies every request that is due, so they keep their order.
    const std::lock_guard<std::mutex> guard (heldLock);

    // Applies every held entry that is due, not only this thread's own, oldest first; an entry
    // applied by another thread is already gone, so each is applied once, and entries not yet due
    // stay for their own threads.
    while (! held.empty() && held.front().due <= std::chrono::steady_clock::now())
    {
        state.applyKnobPath (held.front().path);
        held.pop_front();
    }
}

void HttpServer::reply (Socket& client, const std::string& path) const
{
    // With closeWithoutReply nothing at all is sent.
    if (faults.has (Fault::closeWithoutReply))
        return;

    const auto text = UnitTexts::replyFor (path, settings.serial, settings.reportPort, faults);
    const auto slow = faults.has (Fault::slowReply);

    // Failures of a slow reply are not checked, so endless or keep-open handling still follows; a
    // failed normal send skips them.
    if (slow)
        sendSlowly (client, text);
    else if (! sendAll (client, text))
        return;

    if (faults.has (Fault::endlessReply))
        sendEndlessBody (client);
    else if (faults.has (Fault::keepOpen))
        waitForClientClose (client);
}

std::string HttpServer::readRequest (Socket& client) const
{
    std::string received;

    // Reads until the blank line that ends the headers, at most 8192 bytes, waiting up to 2 s for
    // each read; anything after the headers is cut off.
    while (received.size() < maxRequestBytes)
    {
        const auto end = received.find ("\r\n\r\n");

        if (end != std::string::npos)
            return received.substr (0, end + 4);

        if (stop.waitFor (client.descriptor(), POLLIN, requestWait) != StopSignal::Wait::ready)
            break;

        char buffer[1024];
        const auto count = ::recv (client.descriptor(), buffer, sizeof (buffer), 0);

        if (count <= 0)
            break;

        received.append (buffer, (size_t) count);
    }

    // On timeout, stop, close or error the bytes so far are returned, capped at 8192, and serve
    // treats an empty result as no request.
    return received.substr (0, maxRequestBytes);
}

bool HttpServer::sendAll (Socket& client, const std::string& bytes) const
{
    size_t sent = 0;

    while (sent < bytes.size())
    {
        if (stop.waitFor (client.descriptor(), POLLOUT, requestWait) != StopSignal::Wait::ready)
            return false;

        const auto count = ::send (client.descriptor(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);

        // EAGAIN or EINTR retries after another POLLOUT wait; a count of 0 or any other error
        // fails the whole send.
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;

        if (count <= 0)
            return false;

        sent += (size_t) count;
    }

    return true;
}

void HttpServer::sendSlowly (Socket& client, const std::string& bytes) const
{
    constexpr size_t pieceSize = 64;

    // Sends 64-byte pieces with slowReplyPause after each, the last one included, and stops at the
    // first failed piece or on stop.
    for (size_t offset = 0; offset < bytes.size(); offset += pieceSize)
        if (! sendAll (client, bytes.substr (offset, pieceSize)) || ! stop.sleepFor (settings.slowReplyPause))
            return;
}

void HttpServer::sendEndlessBody (Socket& client) const
{
    const std::string piece (1024, 'x');

    // Sends 1024-byte pieces until a send fails or stop; with slowReply also on, each piece is
    // followed by the pause.
    while (sendAll (client, piece))
        if (faults.has (Fault::slowReply) && ! stop.sleepFor (settings.slowReplyPause))
            return;
}

void HttpServer::waitForClientClose (Socket& client) const
{
    // Waits in 20 ms slices and discards what the client sends, returning on an orderly close
    // (recv gives 0), a real error, or stop.
    while (stop.waitFor (client.descriptor(), POLLIN, pollSlice) != StopSignal::Wait::stopped)
    {
        char buffer[256];
        const auto count = ::recv (client.descriptor(), buffer, sizeof (buffer), MSG_DONTWAIT);

        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
            return;
    }
}

} // namespace SimUnit
