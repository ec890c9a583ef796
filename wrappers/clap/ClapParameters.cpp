/*
 * Maps the processor's parameters onto CLAP parameter IDs and converts values between JUCE's
 * normalised 0 to 1 and CLAP's plain values. entries keeps the processor's order, so a CLAP
 * parameter index is a position in it, while byId finds a parameter by its ID. Both are filled
 * once, in the constructor. toPlain and toNormalised use the range of ranged parameters and treat
 * any other parameter's plain value as its normalised one.
 */
#include "ClapParameters.h"

#include <cmath>

ClapParameters::ClapParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto id = idFor (*parameter);
        [[maybe_unused]] const auto inserted = byId.emplace (id, parameter).second;
        jassert (inserted); // two parameters would share one CLAP ID
        entries.push_back ({ parameter, id });
    }
}

clap_id ClapParameters::idFor (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    // Parameters without a string ID fall back to their index as text.
    const auto text = withId != nullptr ? withId->paramID : juce::String (parameter.getParameterIndex());

    // Up to nine digits become the number itself: "42" gives 42, and the largest, 999999999, stays
    // below 0x7fffffff. Any other text is hashed with the top bit masked off, so no ID ever equals
    // CLAP_INVALID_ID, whose top bit is set.
    if (text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789"))
        return (clap_id) text.getIntValue();

    return (clap_id) text.hashCode() & 0x7fffffffu;
}

bool ClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= entries.size())
        return false;

    const auto& entry = entries[index];
    const auto& parameter = *entry.parameter;

    // Zeroing first leaves empty every field not set below, such as the module path.
    info = {};
    info.id = entry.id;
    // The cookie is the parameter itself, so the host may hand it back in place of the ID.
    info.cookie = entry.parameter;
    info.flags = (parameter.isAutomatable() ? (clap_param_info_flags) CLAP_PARAM_IS_AUTOMATABLE : 0u)
               | (hasWholeNumberValues (parameter) ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED : 0u);
    parameter.getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.min_value = toPlain (parameter, 0.0f);
    info.max_value = toPlain (parameter, 1.0f);
    info.default_value = toPlain (parameter, parameter.getDefaultValue());
    return true;
}

juce::AudioProcessorParameter* ClapParameters::find (clap_id id) const
{
    const auto found = byId.find (id);
    return found != byId.end() ? found->second : nullptr;
}

clap_id ClapParameters::idOf (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, (int) entries.size()) ? entries[(size_t) parameterIndex].id
                                                                            : CLAP_INVALID_ID;
}

bool ClapParameters::hasWholeNumberValues (const juce::AudioProcessorParameter& parameter)
{
    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);

    if (ranged == nullptr)
        return false;

    const auto& range = ranged->getNormalisableRange();
    // A parameter is stepped only for a whole-number interval of at least 1 from a whole start. A
    // start of 0 with step 1 qualifies; a start of 0.5 with step 1 does not, and neither does a
    // continuous range with interval 0.
    return range.interval >= 1.0f && std::floor (range.interval) == range.interval && std::floor (range.start) == range.start;
}

double ClapParameters::toPlain (const juce::AudioProcessorParameter& parameter, float normalised)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertFrom0to1 (normalised);

    // A parameter without a range has plain values from 0 to 1.
    return normalised;
}

float ClapParameters::toNormalised (const juce::AudioProcessorParameter& parameter, double plain)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertTo0to1 ((float) plain);

    return juce::jlimit (0.0f, 1.0f, (float) plain);
}

bool ClapParameters::getValue (clap_id id, double& plain) const
{
    if (auto* parameter = find (id))
    {
        plain = toPlain (*parameter, parameter->getValue());
        return true;
    }

    return false;
}

bool ClapParameters::valueToText (clap_id id, double plain, char* text, uint32_t capacity) const
{
    auto* parameter = find (id);

    if (parameter == nullptr || text == nullptr || capacity == 0)
        return false;

    // The text is limited to capacity minus one characters before the UTF-8 copy, which is itself
    // bounded by capacity.
    parameter->getText (toNormalised (*parameter, plain), (int) capacity - 1).copyToUTF8 (text, capacity);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double& plain) const
{
    auto* parameter = find (id);

    if (parameter == nullptr || text == nullptr)
        return false;

    // getValueForText gives a normalised value, which is turned into a plain one for the host.
    plain = toPlain (*parameter, parameter->getValueForText (juce::String::fromUTF8 (text)));
    return true;
}
