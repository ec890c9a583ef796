/*
 * Checks that BoundedJson accepts a text only when JUCE can parse it as JSON and it stays within
 * fixed limits on nesting, digit counts and total size. For accepted texts, it also checks that
 * BoundedJson::parse gives the same tree as juce::JSON::parse.
 */
#include "platform/BoundedJson.h"

#include <gtest/gtest.h>

namespace
{
// Opens levels brackets and then closes them all, so nested (3) is "[[[]]]", a text exactly levels
// deep.
std::string nested (int levels)
{
    return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']');
}
} // namespace

TEST (BoundedJsonTest, TakesWhatJuceParsesWithinTheBoundsAndNothingElse)
{
    // Each pair holds a text and whether isWithinBounds must accept it. Cases on both sides of
    // each limit pin it exactly: an 18-digit integer passes and 19 digits fail, 40 fraction digits
    // pass and 41 fail, and maxNesting passes while one more level fails.
    const std::pair<std::string, bool> cases[] = {
        { R"({"knobs":[[100,0,0,0,1]],"comp":[12,34]})", true },
        { R"({"knobs":[[100,0,0,0,1]]}")", true }, // the receiver's knobs text, with its trailing quote
        { " \t\r\n[1, -2.5e+10, 0.125E-3, \"x\", 'y', true, false, null, {}, []] tail", true },
        { R"({"a":"\u00e9\n\"\\\/'", "b":'"\'[{'})", true },
        { nested (BoundedJson::maxNesting), true },
        { nested (BoundedJson::maxNesting + 1), false },
        { "[123456789012345678]", true },
        { "[1234567890123456789]", false },
        { "[1." + std::string (40, '5') + "]", true },
        { "[1." + std::string (41, '5') + "]", false },
        { "[1e9999]", true },
        { "[1e00001]", false },
        { "[1e]", false },
        { "[.5]", false },
        { "[- 5]", false },
        { "[1,]", false },
        { "[1 2]", false },
        { "{'a':1}", false },
        { R"({"a" 1})", false },
        { R"({"a":1,})", false },
        { R"(["\u0000"])", false },
        { R"(["\ud800"])", false },
        { R"(["\u12"])", false },
        { R"(["open)", false },
        { R"(["x\)", false },
        { R"("text")", false },
        { "", false },
        { "[tru]", false },
        { "[1]" + std::string (BoundedJson::maxTextBytes, ' '), false },
    };

    for (const auto& [text, accepted] : cases)
        EXPECT_EQ (BoundedJson::isWithinBounds (text), accepted) << text.substr (0, 80);
}

TEST (BoundedJsonTest, ParsesAcceptedTextsAsJuceDoes)
{
    const juce::String text = R"({"knobs":[[100.5,0,0,0,true]],"comp":'x',"n":-12})";
    const auto parsed = BoundedJson::parse (text);

    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (juce::JSON::toString (parsed, true), juce::JSON::toString (juce::JSON::parse (text), true));
    // parse returns a void var both for texts beyond the bounds and, as the next check shows, for
    // texts that JUCE refuses.
    EXPECT_TRUE (BoundedJson::parse (nested (40)).isVoid());
    EXPECT_TRUE (BoundedJson::parse (R"({"":1})").isVoid()); // within the bounds, but JUCE refuses it
}
