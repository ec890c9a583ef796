/*
 * Builds every text the simulated unit sends: the HTTP replies for its pages, the discovery answer
 * and the report datagrams. replyFor checks the faults in a fixed order before it looks at the
 * path, and identityPage shapes the identity page further by its own faults. otherSerialOf and
 * garbage feed both the page and the fault paths. All functions are static and keep no state apart
 * from the per-thread random generator in garbage.
 */
#include "UnitTexts.h"

#include <random>

namespace SimUnit
{

namespace
{
    // Content-Length counts the body's bytes, and "Connection: close" tells the client that the
    // connection ends after this reply.
    std::string httpReply (const std::string& status, const std::string& contentType, const std::string& body)
    {
        return "HTTP/1.1 " + status + "\r\n"
             + "Content-Type: " + contentType + "\r\n"
             + "Content-Length: " + std::to_string (body.size()) + "\r\n"
             + "Connection: close\r\n\r\n"
             + body;
    }

    std::string identityPage (const std::string& serial, const FaultSet& faults)
    {
        // The substitute serial is chosen before any other fault is checked, so the short page
        // names it too.
        const auto shownSerial = faults.has (Fault::otherSerial) ? UnitTexts::otherSerialOf (serial) : serial;

        if (faults.has (Fault::shortPage))
            return httpReply ("200 OK", "text/html", "<p>ZENTRA SNR: \"" + shownSerial + "\"</p>");

        const auto serialLine = faults.has (Fault::noSerialMarker) ? "<p>Serial number " + shownSerial + "</p>"
                                                                   : "<p>SNR: \"" + shownSerial + "\"</p>";
        // Twenty thousand dots inside an HTML comment push the body past 20000 bytes without
        // changing what the page shows.
        const auto padding = faults.has (Fault::largePage) ? "<!--" + std::string (20000, '.') + "-->" : std::string();

        return httpReply ("200 OK",
                          "text/html",
                          "<html><head><title>ZENTRA</title></head><body>"
                          "<h1>ZENTRA</h1><p>Two-channel compressor by Ravolt Tonwerke</p>"
                              + serialLine + "<p>Firmware 1.0</p>" + padding + "</body></html>");
    }
} // namespace

std::string UnitTexts::replyFor (const std::string& path, const std::string& serial, uint16_t reportPort, const FaultSet& faults)
{
    // Garbage beats the endless head, which beats the server error; only after these three is the
    // path looked at.
    if (faults.has (Fault::garbage))
        return garbage (300);

    // This head has no Content-Length and no body, so a reader cannot tell from the headers where
    // the body ends.
    if (faults.has (Fault::endlessReply))
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";

    if (faults.has (Fault::serverError))
        return httpReply ("500 Internal Server Error", "text/html", "<html><body><h1>Internal Server Error</h1></body></html>");

    // Everything from the first '?' on is dropped before matching. "/knob?a=1" therefore matches
    // "/knob", while "/dinfo" and "/info" match only with no query at all, so "/dinfo?x" gets the
    // 404 page.
    const auto query = path.find ('?');
    const auto page = path.substr (0, query);

    // The not-found fault skips all three pages, so every path gets the 404 reply.
    if (! faults.has (Fault::notFound))
    {
        if (page == "/dinfo" && query == std::string::npos)
            return identityPage (serial, faults);

        if (page == "/info" && query == std::string::npos)
            return faults.has (Fault::shortPage) ? httpReply ("200 OK", "application/json", "{}")
                                                 : httpReply ("200 OK", "application/json", "{\"port\": " + std::to_string (reportPort) + ", \"unit\": \"ZENTRA\"}");

        if (page == "/knob")
            return httpReply ("200 OK", "text/plain", "OK");
    }

    return httpReply ("404 Not Found", "text/html", "<html><body><h1>Error 404</h1><p>Not Found</p></body></html>");
}

std::string UnitTexts::discoveryAnswer (const std::string& serial, const FaultSet& faults)
{
    if (faults.has (Fault::garbage))
        return garbage (40);

    // the serial starts three characters after the first colon
    return "SN: \"" + serial + "\", " + (faults.has (Fault::wrongTypeWord) ? "ZENTRAX" : typeWord) + ", firmware 1.0";
}

std::string UnitTexts::report (const UnitState::Snapshot& snapshot)
{
    std::string text = "{\"knobs\":[";

    for (size_t i = 0; i < snapshot.knobs.size(); ++i)
    {
        text += i == 0 ? "[" : ",[";
        // Each knob becomes a five-element array: its value, three zeros, then 1 or 0 for the
        // override flag. With two knobs where only the second is overridden this gives
        // [[a,0,0,0,0],[b,0,0,0,1]].
        text += std::to_string (snapshot.knobs[i]) + ",0,0,0," + (snapshot.overrides[i] ? "1" : "0") + "]";
    }

    return text + "], \"comp\":[" + std::to_string (snapshot.meters[0]) + "," + std::to_string (snapshot.meters[1]) + "]}";
}

std::string UnitTexts::floodReport (const UnitState::Snapshot& snapshot)
{
    auto text = report (snapshot);
    // The spaces go just before the last character, the closing '}', so the text still parses as
    // the same report.
    text.insert (text.size() - 1, floodReportBytes - text.size(), ' ');
    return text;
}

std::string UnitTexts::otherSerialOf (const std::string& serial)
{
    auto result = serial;

    // '9' wraps to '0' and 'Z' wraps to 'A'; every other character moves up by one, so
    // "ZX26000001" becomes "AY37111112".
    for (auto& c : result)
        c = c == '9' ? '0' : c == 'Z' ? 'A' : static_cast<char> (c + 1);

    return result;
}

std::string UnitTexts::garbage (size_t length)
{
    // The generator is seeded once per thread from std::random_device, so concurrent callers never
    // share one.
    static thread_local std::mt19937 generator (std::random_device {}());
    std::uniform_int_distribution<int> byte (0, 255);
    std::string result (length, '\0');

    for (auto& c : result)
        c = static_cast<char> (byte (generator));

    return result;
}

} // namespace SimUnit
