/*
 * Vets outside JSON text in one loop before juce::JSON::parse may see it. The small skip helpers
 * each step the shared cursor over one scalar and report whether it kept the bounds.
 * isWithinBounds tracks what may come next and keeps a fixed stack of expected closing brackets,
 * so neither deep nesting nor long input deepens the call stack. parse runs the check first and
 * JUCE's parser second; number and flag then read single values of the result.
 */
#include "platform/BoundedJson.h"

#include "platform/BoundedNumber.h"

namespace
{
using Cursor = juce::String::CharPointerType;

// Only the four JSON blanks: JUCE's parser skips these too, so both see the same structure.
void skipBlanks (Cursor& cursor)
{
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r')
        ++cursor;
}

bool isDigit (juce::juce_wchar character)
{
    return character >= '0' && character <= '9';
}

// Counts the digits at the cursor and steps over them; false when there are more than
// maxDigits.
bool skipDigits (Cursor& cursor, int minDigits, int maxDigits)
{
    // The count is checked while stepping, so a run of any length is abandoned at digit maxDigits
    // + 1, e.g. the 19th integer digit.
    int count = 0;

    for (; isDigit (*cursor); ++cursor)
        if (++count > maxDigits)
            return false;

    return count >= minDigits;
}

bool skipNumber (Cursor& cursor)
{
    // A leading minus is accepted without a digit check of its own; skipDigits then demands at
    // least one digit, so "-" alone fails.
    if (*cursor == '-')
        ++cursor;

    if (! skipDigits (cursor, 1, BoundedJson::maxIntegerDigits))
        return false;

    if (*cursor == '.')
    {
        ++cursor;

        // A minimum of zero lets "1." pass, as JUCE's parser takes it.
        if (! skipDigits (cursor, 0, BoundedJson::maxFractionDigits))
            return false;
    }

    if (*cursor == 'e' || *cursor == 'E')
    {
        ++cursor;

        if (*cursor == '+' || *cursor == '-')
            ++cursor;

        if (! skipDigits (cursor, 1, BoundedJson::maxExponentDigits))
            return false;
    }

    return true;
}

// A string in double or single quotes, as JUCE's parser reads it: a backslash takes the next
// character whatever it is, "\u" four hex digits. Code points that no text may hold (zero,
// UTF-16 surrogates) are refused.
bool skipString (Cursor& cursor)
{
    // The opening quote is kept, so a string closes only on the same quote character it opened
    // with.
    const auto quote = cursor.getAndAdvance();

    for (;;)
    {
        const auto character = cursor.getAndAdvance();

        // A zero character is the end of the text, reached before the closing quote.
        if (character == 0)
            return false;

        if (character == quote)
            return true;

        if (character != '\\')
            continue;

        const auto escaped = cursor.getAndAdvance();

        if (escaped == 0)
            return false;

        if (escaped != 'u')
            continue;

        juce::juce_wchar codePoint = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (cursor.getAndAdvance());

            if (digit < 0)
                return false;

            codePoint = (codePoint << 4) | (juce::juce_wchar) digit;
        }

        if (codePoint == 0 || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
}

bool skipWord (Cursor& cursor, const char* word)
{
    // The cursor moves only on a full match, so a failed "true" leaves it in place for the next
    // word to try.
    auto probe = cursor;

    for (; *word != 0; ++word, ++probe)
        if (*probe != (juce::juce_wchar) *word)
            return false;

    cursor = probe;
    return true;
}

bool skipScalar (Cursor& cursor)
{
    const auto first = *cursor;

    if (first == '"' || first == '\'')
        return skipString (cursor);

    if (first == '-' || isDigit (first))
        return skipNumber (cursor);

    return skipWord (cursor, "true") || skipWord (cursor, "false") || skipWord (cursor, "null");
}
} // namespace

bool BoundedJson::isWithinBounds (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > maxTextBytes)
        return false;

    enum class Expect { value, key, colon, separator };

    // The open containers, innermost last: '}' for an object, ']' for an array.
    char closers[maxNesting];
    int depth = 0;
    auto expect = Expect::value;
    auto cursor = text.getCharPointer();

    skipBlanks (cursor);

    // A bare scalar at top level is refused, since parse must return an object or array.
    if (*cursor != '{' && *cursor != '[')
        return false;

    for (;;)
    {
        skipBlanks (cursor);
        const auto character = *cursor;

        switch (expect)
        {
            case Expect::value:
                if (character == '{' || character == '[')
                {
                    // The stack is full; one more level would write past closers.
                    if (depth == maxNesting)
                        return false;

                    ++cursor;
                    closers[depth++] = character == '{' ? '}' : ']';
                    skipBlanks (cursor);

                    // An empty container closes at once; "{}" brings the depth back to 0 and ends
                    // the check as accepted.
                    if (*cursor == (juce::juce_wchar) closers[depth - 1])
                    {
                        ++cursor;

                        if (--depth == 0)
                            return true;

                        expect = Expect::separator;
                    }
                    else
                    {
                        // A new object must start with a key, a new array with a value.
                        expect = character == '{' ? Expect::key : Expect::value;
                    }

                    break;
                }

                if (! skipScalar (cursor))
                    return false;

                expect = Expect::separator;
                break;

            case Expect::key:
                // JUCE's parser takes property names in double quotes only.
                if (character != '"' || ! skipString (cursor))
                    return false;

                expect = Expect::colon;
                break;

            case Expect::colon:
                if (character != ':')
                    return false;

                ++cursor;
                expect = Expect::value;
                break;

            case Expect::separator:
                if (character == ',')
                {
                    ++cursor;
                    // After a comma an object wants a key and an array a value; a trailing comma
                    // as in "[1,]" then sends ']' to skipScalar, which refuses it.
                    expect = closers[depth - 1] == '}' ? Expect::key : Expect::value;
                    break;
                }

                if (character != (juce::juce_wchar) closers[depth - 1])
                    return false;

                ++cursor;

                // Returning as the outermost container closes leaves any text after it unread.
                if (--depth == 0)
                    return true;

                break;
        }
    }
}

juce::var BoundedJson::parse (const juce::String& text)
{
    if (! isWithinBounds (text))
        return {};

    juce::var result;

    // A text that keeps the bounds but still does not parse gives a void var too.
    if (juce::JSON::parse (text, result).failed())
        return {};

    return result;
}

std::optional<double> BoundedJson::number (const juce::var& value)
{
    if (value.isString())
        return BoundedNumber::read (value.toString());

    // Numbers, booleans and void convert by juce::var's own rules.
    return (double) value;
}

bool BoundedJson::flag (const juce::var& value)
{
    // A string that does not read as a finite number counts as 0 and so as unset.
    if (value.isString())
        return number (value).value_or (0.0) != 0.0;

    return (bool) value;
}
