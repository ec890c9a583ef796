/*
 * A popup-menu entry that draws a preview picture inset by a fixed margin. mouseEnter and
 * mouseExit set the hover flag and repaint, and paint fills the whole entry with a translucent
 * colour while the flag is set.
 */
#include "editor/ZVXMeterMenuItem.h"

ZVXMeterMenuItem::ZVXMeterMenuItem (juce::Image* previewImage) :
    juce::PopupMenu::CustomComponent (true), image (previewImage)
{
}

ZVXMeterMenuItem::~ZVXMeterMenuItem() = default;

void ZVXMeterMenuItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ZVXMeterMenuItem::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ZVXMeterMenuItem::paint (juce::Graphics& g)
{
    if (hovered)
        g.fillAll (juce::Colour (0x96133ba4));

    if (image != nullptr && image->isValid())
        g.drawImageAt (*image, margin, margin);
}

void ZVXMeterMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The preview sits inside a margin, so the hover fill shows as a frame around it.
    const bool hasImage = image != nullptr && image->isValid();
    // A 200 x 100 preview asks for 220 x 120; a missing or invalid one asks for 0 x 0.
    idealWidth = hasImage ? image->getWidth() + 2 * margin : 0;
    idealHeight = hasImage ? image->getHeight() + 2 * margin : 0;
}
