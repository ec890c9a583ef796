#include "core/KnobBatchProcessor.h"

#include "platform/TcpSockets.h"

KnobBatchProcessor::KnobBatchProcessor() = default;

KnobBatchProcessor::~KnobBatchProcessor()
{
    stop();
    requestPool.removeAllJobs (true, 100);
}

void KnobBatchProcessor::stop()
{
    const juce::ScopedLock sl (lock);
    stopped = true;
    ticking = false;
    pendingValues.clear();
    stopTimer();
}

juce::uint32 KnobBatchProcessor::setKnobValue (const juce::String& parameterID, float value, const juce::String& host, int port)
{
    const juce::ScopedLock sl (lock);

    if (stopped)
        return gatheringRequest;

    pendingValues.set (parameterID, juce::String (value));
    targetHost = host;
    targetPort = port;

    // A resting timer starts with a full tick, so that values stored together go together.
    if (! ticking)
    {
        ticking = true;
        startTimer (tickMs);
    }

    return gatheringRequest;
}

// Request numbers only ever move forward; the differences are wrap-safe.
std::optional<bool> KnobBatchProcessor::answerTo (juce::uint32 request) const noexcept
{
    const auto ended = progress->lastEnded.load();

    if ((juce::int32) (ended - request) < 0)
        return std::nullopt;

    if (ended - request >= outcomesKept)
        return true;

    return progress->answered[request % outcomesKept].load();
}

void KnobBatchProcessor::Progress::end (juce::uint32 request, bool wasAnswered) noexcept
{
    answered[request % outcomesKept] = wasAnswered;
    lastEnded = request;
    inFlight = false;
}

void KnobBatchProcessor::timerCallback()
{
    const juce::ScopedLock sl (lock);

    // Nothing waits: the timer rests until the next value is stored.
    if (stopped || pendingValues.size() == 0)
    {
        ticking = false;
        stopTimer();
        return;
    }

    if (progress->inFlight.load())
        return;

    const auto host = targetHost;
    const auto port = targetPort;
    juce::String path ("/knob?");

    for (juce::HashMap<juce::String, juce::String>::Iterator entry (pendingValues); entry.next();)
    {
        if (! path.endsWithChar ('?'))
            path << "/";

        path << entry.getKey() << "/" << entry.getValue();
    }

    pendingValues.clear();
    const auto number = gatheringRequest++;

    if (host.isEmpty())
    {
        progress->end (number, false);
        return;
    }

    progress->inFlight = true;
    requestPool.addJob ([host, port, path, number, ended = progress] { ended->end (number, sendKnobRequest (host, port, path)); });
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
