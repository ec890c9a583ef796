/*
 * Shrinks pictures by area averaging. tapsFor lists, for each output pixel of one axis, the source
 * pixels it covers and their shares. reduce applies these shares along the rows into a float
 * buffer, then along the columns. draw keeps one reduced copy for the current device size, and
 * setImage drops that copy.
 */
#include "editor/ResampledImage.h"

#include <cmath>
#include <vector>

namespace
{
// How one output pixel of an axis is made: the source pixels it covers and their shares.
struct Tap
{
    int first = 0;
    std::vector<float> weights;
};

// For 5 source pixels into 2: the ratio is 2.5, pixel 0 takes sources 0–2 with weights 0.4, 0.4,
// 0.2, and pixel 1 takes sources 2–4 with 0.2, 0.4, 0.4. Each tap's weights sum to 1. The length
// must be positive.
std::vector<Tap> tapsFor (int sourceLength, int length)
{
    const auto ratio = (double)sourceLength / (double)length;
    std::vector<Tap> taps ((size_t)length);

    for (int i = 0; i < length; ++i)
    {
        const auto start = (double)i * ratio;
        // Clamping end keeps rounding in the last tap from reaching past the final source pixel.
        const auto end = juce::jmin ((double)(i + 1) * ratio, (double)sourceLength);
        auto& tap = taps[(size_t)i];
        tap.first = (int)std::floor (start);

        for (auto s = tap.first; (double)s < end; ++s)
            tap.weights.push_back (
                (float)((juce::jmin (end, (double)s + 1.0) - juce::jmax (start, (double)s)) / ratio));
    }

    return taps;
}
} // namespace

ResampledImage::ResampledImage() = default;

ResampledImage::~ResampledImage() = default;

void ResampledImage::setImage (const juce::Image& newImage)
{
    if (newImage == source)
        return;

    source = newImage;
    reduced = {};
}

juce::Point<int> ResampledImage::deviceSize (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // For example, a 100 x 50 area at a scale of 2 gives 200 x 100.
    return { juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale) };
}

void ResampledImage::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (source.isNull())
        return;

    const auto size = deviceSize (g, area);

    // Enlarged, or kept at its size, a picture draws cleanly with the renderer's filter.
    if (size.x >= source.getWidth() || size.y >= source.getHeight() || size.x <= 0 || size.y <= 0)
    {
        g.drawImage (source, area, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // The copy is remade only when the device size changes.
    if (reduced.getWidth() != size.x || reduced.getHeight() != size.y)
        reduced = reduce (source, source.getBounds(), size.x, size.y);

    g.drawImage (reduced, area, juce::RectanglePlacement::stretchToFit);
}

// Premultiplied ARGB averages correctly channel by channel; a box filter over exactly the
// source pixels an output pixel covers, first along the rows, then along the columns.
juce::Image ResampledImage::reduce (const juce::Image& source, juce::Rectangle<int> sourceArea, int width, int height)
{
    // Clipping first keeps every tap inside the bitmap read below.
    sourceArea = sourceArea.getIntersection (source.getBounds());

    if (sourceArea.isEmpty() || width <= 0 || height <= 0)
        return {};

    // Each of the four bytes is averaged alike, so their order within the pixel does not matter.
    auto argb = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (argb, sourceArea.getX(), sourceArea.getY(), sourceArea.getWidth(),
        sourceArea.getHeight(), juce::Image::BitmapData::readOnly);

    const auto columns = tapsFor (sourceArea.getWidth(), width);
    const auto rows = tapsFor (sourceArea.getHeight(), height);
    // One row per source row and one pixel per output column; the vector starts at zero, which the
    // sums below rely on.
    std::vector<float> across ((size_t)(sourceArea.getHeight() * width * 4));

    for (int y = 0; y < sourceArea.getHeight(); ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto& tap = columns[(size_t)x];
            auto* sum = &across[(size_t)((y * width + x) * 4)];

            for (size_t k = 0; k < tap.weights.size(); ++k)
            {
                // Coordinates here count from sourceArea's corner, since the bitmap data was
                // opened on that area.
                const auto* pixel = in.getPixelPointer (tap.first + (int)k, y);

                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weights[k] * (float)pixel[c];
            }
        }

    // No clearing is needed: every pixel is written below.
    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto& tap = rows[(size_t)y];

        for (int x = 0; x < width; ++x)
        {
            float sum[4] = {};

            for (size_t k = 0; k < tap.weights.size(); ++k)
            {
                const auto* row = &across[(size_t)(((tap.first + (int)k) * width + x) * 4)];

                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weights[k] * row[c];
            }

            auto* pixel = out.getPixelPointer (x, y);

            for (int c = 0; c < 4; ++c)
                pixel[c] = (juce::uint8)juce::jlimit (0, 255, juce::roundToInt (sum[c]));
        }
    }

    return result;
}
