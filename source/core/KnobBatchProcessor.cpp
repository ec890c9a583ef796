#include "core/KnobBatchProcessor.h"

#include "platform/TcpSockets.h"

#include <cmath>

KnobBatchProcessor::KnobBatchProcessor() = default;

KnobBatchProcessor::~KnobBatchProcessor()
{
    stop();
    requestPool.removeAllJobs (true, 100);
}

void KnobBatchProcessor::stop()
{
    shared->messageCalls.close();

    const juce::ScopedLock sl (shared->lock);
    shared->stopped = true;
    shared->pendingValues.clear();
}

namespace
{
// As juce::String writes a float; a whole number, as the unit's values are, without the
// general float formatting.
juce::String valueText (float value)
{
    if (value == std::floor (value) && value >= 0.0f && value < 1.0e6f && ! std::signbit (value))
        return juce::String ((int) value);

    return juce::String (value);
}
} // namespace

juce::uint32 KnobBatchProcessor::setKnobValue (const juce::String& parameterID, float value, const juce::String& host, int port)
{
    const juce::ScopedLock sl (shared->lock);

    if (shared->stopped)
        return shared->gatheringRequest;

    shared->pendingValues.set (parameterID, value);

    // Mostly the same text: comparing it costs less than sharing it again.
    if (shared->targetHost != host)
        shared->targetHost = host;

    shared->targetPort = port;

    // Values stored together go together: the request is built once the message thread has
    // finished the work that stores them.
    if (! shared->inFlight)
        shared->postSend (*this);

    return shared->gatheringRequest;
}

void KnobBatchProcessor::Shared::postSend (KnobBatchProcessor& batcher)
{
    if (! std::exchange (sendPosted, true))
        messageCalls.post ([&batcher] { batcher.sendWaitingValues(); });
}

void KnobBatchProcessor::sendWaitingValues()
{
    const juce::ScopedLock sl (shared->lock);
    shared->sendPosted = false;

    if (shared->inFlight || shared->stopped || shared->pendingValues.size() == 0)
        return;

    juce::String path ("/knob?");

    for (juce::HashMap<juce::String, float>::Iterator entry (shared->pendingValues); entry.next();)
    {
        if (! path.endsWithChar ('?'))
            path << "/";

        path << entry.getKey() << "/" << valueText (entry.getValue());
    }

    shared->pendingValues.clear();
    const auto number = shared->gatheringRequest++;

    if (shared->targetHost.isEmpty())
    {
        shared->end (number, false);
        return;
    }

    // The job touches nothing of the batcher but what it shares; the batcher itself is reached
    // only through the shared gate, which stays shut once the batcher has stopped.
    shared->inFlight = true;
    requestPool.addJob ([job = shared, batcher = this, host = shared->targetHost, port = shared->targetPort, path, number]
                        {
                            const auto answered = sendKnobRequest (host, port, path);
                            const juce::ScopedLock jobLock (job->lock);
                            job->end (number, answered);
                            job->inFlight = false;

                            if (! job->stopped && job->pendingValues.size() > 0)
                                job->postSend (*batcher);
                        });
}

// Request numbers only ever move forward; the differences are wrap-safe.
std::optional<bool> KnobBatchProcessor::answerTo (juce::uint32 request) const noexcept
{
    const auto ended = shared->lastEnded.load();

    if ((juce::int32) (ended - request) < 0)
        return std::nullopt;

    if (ended - request >= outcomesKept)
        return true;

    return shared->answered[request % outcomesKept].load();
}

void KnobBatchProcessor::Shared::end (juce::uint32 request, bool wasAnswered) noexcept
{
    answered[request % outcomesKept] = wasAnswered;
    lastEnded = request;
}

bool KnobBatchProcessor::sendKnobRequest (const juce::String& host, int port, const juce::String& path)
{
    juce::StreamingSocket socket;

    if (! socket.connect (host, port, connectTimeoutMs))
        return false;

    auto answered = false;
    const auto request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";

    if (TcpSockets::sendOnce (socket.getRawSocketHandle(), request.toRawUTF8(), request.getNumBytesAsUTF8()) >= 0)
    {
        const auto started = juce::Time::getMillisecondCounter();
        char discarded[1024];

        while ((int) (juce::Time::getMillisecondCounter() - started) < maxDrainMs
               && socket.waitUntilReady (true, readWaitMs) == 1
               && socket.read (discarded, (int) sizeof (discarded), false) > 0)
        {
            answered = true;
        }
    }

    socket.close();
    return answered;
}
