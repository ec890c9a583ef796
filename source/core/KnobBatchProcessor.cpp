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

void KnobBatchProcessor::setKnobValue (const juce::String& parameterID, float value, const juce::String& host, int port)
{
    const juce::ScopedLock sl (lock);

    if (stopped)
        return;

    pendingValues.set (parameterID, juce::String (value));
    targetHost = host;
    targetPort = port;

    // A resting timer starts with a full tick, so that values stored together go together.
    if (! ticking)
    {
        ticking = true;
        startTimer (tickMs);
    }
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

    if (requestInFlight->load())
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

    if (host.isEmpty())
        return;

    requestInFlight->store (true);
    requestPool.addJob ([host, port, path, inFlight = requestInFlight] { sendKnobRequest (host, port, path, inFlight); });
}

void KnobBatchProcessor::sendKnobRequest (const juce::String& host, int port, const juce::String& path,
                                          const std::shared_ptr<std::atomic<bool>>& inFlight)
{
    juce::StreamingSocket socket;

    if (socket.connect (host, port, connectTimeoutMs))
    {
        const auto request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";

        if (TcpSockets::sendOnce (socket.getRawSocketHandle(), request.toRawUTF8(), request.getNumBytesAsUTF8()) >= 0)
        {
            const auto started = juce::Time::getMillisecondCounter();
            char discarded[1024];

            while ((int) (juce::Time::getMillisecondCounter() - started) < maxDrainMs
                   && socket.waitUntilReady (true, readWaitMs) == 1
                   && socket.read (discarded, (int) sizeof (discarded), false) > 0)
            {
            }
        }

        socket.close();
    }

    inFlight->store (false);
}
