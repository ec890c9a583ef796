#include "core/UnitReport.h"

#include "platform/BoundedJson.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier knobsKey { "knobs" };
const juce::Identifier compKey { "comp" };

// A knob element carries the value first and the override flag fifth.
constexpr int knobValueMember = 0;
constexpr int overrideFlagMember = 4;

// A number from the report narrowed to float: beyond float's range it saturates, and later
// snapping clamps it into the parameter's range. Not-a-number and the infinities give
// nothing, like a missing value.
std::optional<float> knobValue (const juce::var& member)
{
    const auto value = BoundedJson::number (member);

    if (! value.has_value() || ! std::isfinite (*value))
        return std::nullopt;

    return (float) juce::jlimit<double> (-FLT_MAX, FLT_MAX, *value);
}

// A meter member as an int; numbers beyond int's range saturate instead of overflowing.
// Not-a-number, the infinities and a string that is no finite number give nothing.
std::optional<int> meterValue (const juce::var& member)
{
    const auto value = BoundedJson::number (member);

    if (! value.has_value() || ! std::isfinite (*value))
        return std::nullopt;

    return (int) juce::jlimit<double> (INT_MIN, INT_MAX, *value);
}

// A "knobs" value that is no array says nothing of the knobs; the meters still count.
void decodeKnobs (const juce::var& knobs, UnitReport& report)
{
    const auto* elements = knobs.getArray();

    if (elements == nullptr || elements->isEmpty())
        return;

    for (const auto& element : *elements)
    {
        const auto* members = element.getArray();

        // An element that is no array, or too short to hold the override flag, ends the
        // report here.
        if (members == nullptr || members->size() <= overrideFlagMember)
        {
            report.endedEarly = true;
            return;
        }

        if (report.knobCount < UnitReport::numKnobs)
            report.knobs[(size_t) report.knobCount++] = { knobValue (members->getReference (knobValueMember)),
                                                          BoundedJson::flag (members->getReference (overrideFlagMember)) };
    }

    report.knobsComplete = true;
}

// The unit's own reports keep to one shape: {"knobs":[[v,0,0,0,f],...],"comp":[r,m]}, with
// short integers and at most spaces between the tokens. Such a text is read here directly,
// to what the general road makes of it, without building a juce::var. Any other text is
// left to the general road.
class UnitShapeReader
{
public:
    // Any byte of a character beyond ASCII differs from every character this reader takes.
    explicit UnitShapeReader (const juce::String& text) : cursor (text.toRawUTF8()) {}

    bool read (UnitReport& report)
    {
        if (! (takes ('{') && takes ("\"knobs\"") && takes (':') && takes ('[')))
            return false;

        if (! takes (']'))
        {
            do
            {
                if (! readKnob (report))
                    return false;
            } while (takes (','));

            if (! takes (']'))
                return false;

            report.knobsComplete = true;
        }

        if (takes (',') && ! (takes ("\"comp\"") && takes (':') && readMeters (report)))
            return false;

        return takes ('}');
    }

private:
    static bool isDigit (char character) { return character >= '0' && character <= '9'; }

    void skipSpaces()
    {
        while (*cursor == ' ')
            ++cursor;
    }

    bool takes (char character)
    {
        skipSpaces();

        if (*cursor != character)
            return false;

        ++cursor;
        return true;
    }

    bool takes (const char* word)
    {
        skipSpaces();

        for (; *word != 0; ++word, ++cursor)
            if (*cursor != *word)
                return false;

        return true;
    }

    // Up to nine digits, no leading zero, no fraction or exponent, no negative zero: a number
    // that JUCE's parser makes a plain int of.
    std::optional<int> integer()
    {
        skipSpaces();
        const auto negative = *cursor == '-';

        if (negative)
            ++cursor;

        if (! isDigit (*cursor) || (*cursor == '0' && isDigit (cursor[1])))
            return std::nullopt;

        int value = 0;

        for (int digits = 1; isDigit (*cursor); ++digits, ++cursor)
        {
            if (digits > 9)
                return std::nullopt;

            value = value * 10 + (int) (*cursor - '0');
        }

        if (*cursor == '.' || *cursor == 'e' || *cursor == 'E' || (negative && value == 0))
            return std::nullopt;

        return negative ? -value : value;
    }

    // A bracketed list of integers; the count of members goes to count, the first
    // maxKept of them to kept.
    template <size_t maxKept>
    bool integers (std::array<int, maxKept>& kept, int& count)
    {
        count = 0;

        if (! takes ('['))
            return false;

        if (takes (']'))
            return true;

        do
        {
            const auto value = integer();

            if (! value.has_value())
                return false;

            if (count < (int) maxKept)
                kept[(size_t) count] = *value;

            ++count;
        } while (takes (','));

        return takes (']');
    }

    bool readKnob (UnitReport& report)
    {
        std::array<int, overrideFlagMember + 1> members {};
        int count = 0;

        if (! integers (members, count) || count <= overrideFlagMember)
            return false;

        if (report.knobCount < UnitReport::numKnobs)
            report.knobs[(size_t) report.knobCount++] = { (float) members[knobValueMember], members[overrideFlagMember] != 0 };

        return true;
    }

    bool readMeters (UnitReport& report)
    {
        skipSpaces();

        if (*cursor != '[')
        {
            report.meter = integer();
            return report.meter.has_value();
        }

        std::array<int, 2> values {};
        int count = 0;

        if (! integers (values, count))
            return false;

        if (count >= 2)
        {
            report.meter = values[1];
            report.meterRight = values[0];
        }
        else if (count == 1)
        {
            report.meter = values[0];
        }

        return true;
    }

    const char* cursor;
};

void decodeMeters (const juce::var& meters, UnitReport& report)
{
    if (const auto* values = meters.getArray())
    {
        if (values->size() >= 2)
        {
            report.meter = meterValue (values->getReference (1));
            report.meterRight = meterValue (values->getReference (0));
        }
        else if (values->size() == 1)
        {
            report.meter = meterValue (values->getReference (0));
        }
    }
    else if (meters.isInt() || meters.isInt64())
    {
        report.meter = (int) meters;
    }
}
} // namespace

UnitReport UnitReport::decode (const juce::String& text)
{
    // A text beyond the parser's bounds says nothing, whatever it begins with. The reader
    // takes ASCII only, whose byte count is the raw text's length: no need to decode every
    // character to count bytes, as the general road does.
    if (std::strlen (text.toRawUTF8()) <= BoundedJson::maxTextBytes)
    {
        UnitReport report;

        if (UnitShapeReader (text).read (report))
            return report;
    }

    UnitReport report;
    const auto parsed = BoundedJson::parse (text);
    const auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return report;

    if (object->hasProperty (knobsKey))
        decodeKnobs (object->getProperty (knobsKey), report);

    if (! report.endedEarly && object->hasProperty (compKey))
        decodeMeters (object->getProperty (compKey), report);

    return report;
}
