/*
 * Splits knob request paths into ID and value pairs and searches a request log for them. allPairs
 * feeds each logged path through pairsIn, and received looks for an exact pair.
 */
#include "KnobRequests.h"

#include <algorithm>

std::vector<KnobRequests::Pair> KnobRequests::pairsIn (const std::string& path)
{
    static const std::string prefix = "/knob?";
    std::vector<Pair> pairs;

    // Any other path yields none.
    if (path.rfind (prefix, 0) != 0)
        return pairs;

    std::vector<std::string> parts;
    std::string::size_type start = prefix.size();

    for (auto slash = path.find ('/', start); ; slash = path.find ('/', start))
    {
        parts.push_back (path.substr (start, slash - start));

        if (slash == std::string::npos)
            break;

        start = slash + 1;
    }

    // "/knob?gain/0.5/mix" splits into gain, 0.5 and mix and gives only (gain, 0.5); a lone
    // trailing part is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back (parts[i], parts[i + 1]);

    return pairs;
}

std::vector<KnobRequests::Pair> KnobRequests::allPairs (const SimUnit::RequestLog& log)
{
    std::vector<Pair> pairs;

    for (const auto& request : log.all())
        for (auto& pair : pairsIn (request.path))
            pairs.push_back (std::move (pair));

    return pairs;
}

bool KnobRequests::received (const SimUnit::RequestLog& log, const std::string& id, const std::string& value)
{
    const auto pairs = allPairs (log);
    return std::find (pairs.begin(), pairs.end(), Pair { id, value }) != pairs.end();
}
