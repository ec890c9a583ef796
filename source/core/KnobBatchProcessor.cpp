#include "core/KnobBatchProcessor.h"

#include "platform/PosixSockets.h"

KnobBatchProcessor::KnobBatchProcessor()
{
    startTimer (tickMs);
}

KnobBatchProcessor::~KnobBatchProcessor()
{
    stopTimer();
    requestPool.removeAllJobs (true, 100);
}

void KnobBatchProcessor::setKnobValue (const juce::String& parameterID, float value, const juce::String& host, int port)
{
    const juce::ScopedLock sl (lock);
    pendingValues.set (parameterID, juce::String (value));
    targetHost = host;
    targetPort = port;
}

void KnobBatchProcessor::timerCallback()
{
    if (requestInFlight->load())
        return;

    juce::String host, path;
    int port = 0;

    {
        const juce::ScopedLock sl (lock);

        if (pendingValues.size() == 0)
            return;

        host = targetHost;
        port = targetPort;
        path = "/knob?";

        for (juce::HashMap<juce::String, juce::String>::Iterator entry (pendingValues); entry.next();)
        {
            if (! path.endsWithChar ('?'))
                path << "/";

            path << entry.getKey() << "/" << entry.getValue();
        }

        pendingValues.clear();
    }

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

        if (PosixSockets::sendOnce (socket.getRawSocketHandle(), request.toRawUTF8(), request.getNumBytesAsUTF8()) >= 0)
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
