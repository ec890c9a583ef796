#include "editor/BackgroundImage.h"

namespace RVL
{
BackgroundImage::BackgroundImage (const juce::Image& imageToShow) : image (std::make_unique<juce::Image> (imageToShow))
{
    picture.setImage (imageToShow);

    // The knobs and needles repaint often; the large background is then copied from a
    // cached rendering instead of being drawn again.
    setBufferedToImage (true);
}

BackgroundImage::~BackgroundImage() = default;

void BackgroundImage::paint (juce::Graphics& g)
{
    if (image == nullptr || image->isNull())
        return;

    const auto drawInto = [&] (juce::Rectangle<float> area)
    {
        if (!g.isClipEmpty())
            picture.draw (g, area);
    };

    if (!dualMono.load())
    {
        drawInto (getLocalBounds().toFloat());
        return;
    }

    const auto w = (float)image->getWidth();
    const auto h = (float)image->getHeight();
    drawInto ({ 0.0f, 0.0f, w, h });
    drawInto ({ 0.0f, h, w, h });
}
} // namespace RVL
