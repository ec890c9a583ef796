#include "editor/AboutUsContent.h"

#include "platform/DesktopOpener.h"

#include <EmbeddedResources.h>

const juce::String AboutUsContent::websiteHost { "ravolt-tonwerke.example" };
const juce::URL AboutUsContent::website { "https://ravolt-tonwerke.example" };

AboutUsContent::AboutUsContent (const juce::String& serial, const juce::String& version, const juce::String& serialLabel) :
    versionText ("Version: " + version), serialText (serialLabel + serial)
{
    closeButton = std::make_unique<juce::TextButton> ("new button");
    closeButton->setButtonText ("Close");
    closeButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    websiteLink = std::make_unique<WebsiteLink>();
    addAndMakeVisible (*websiteLink);

    // Decoded once for this window; a logo that does not decode stays invalid and is not drawn.
    logo.setImage (juce::ImageFileFormat::loadFrom (EmbeddedResources::logo_png, (size_t) EmbeddedResources::logo_pngSize));
}

AboutUsContent::WebsiteLink::WebsiteLink() : juce::HyperlinkButton (websiteHost, website)
{
    setTooltip (websiteHost);
    setButtonText (websiteHost);
    setColour (textColourId, juce::Colours::white);
}

AboutUsContent::WebsiteLink::~WebsiteLink() = default;

void AboutUsContent::WebsiteLink::clicked()
{
    DesktopOpener::open (getURL().toString (true));
}

AboutUsContent::~AboutUsContent()
{
    closeButton->removeListener (this);
}

void AboutUsContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff30514c));
    g.setColour (juce::Colours::white);

    if (logo.getImage().isValid())
        logo.draw (g, logoArea());

    g.setFont (juce::Font (13.0f));
    g.drawText (versionText, 0, 100, 300, 24, juce::Justification::centred, true);
    g.drawText (serialText, 0, 175, 300, 24, juce::Justification::centred, true);
}

// The logo's place is 200 pixels wide from (50, 30); the picture keeps its proportions, so
// its lines stay as legible as they were drawn.
juce::Rectangle<float> AboutUsContent::logoArea() const
{
    const auto& picture = logo.getImage();
    const auto width = 200.0f;
    const auto height = picture.getWidth() > 0 ? width * (float) picture.getHeight() / (float) picture.getWidth() : 0.0f;
    return { 50.0f, 30.0f, width, height };
}

void AboutUsContent::resized()
{
    closeButton->setBounds (112, 240, 78, 24);

    // The link is as wide as its text, centred on its place, so the host name shows whole.
    const juce::Rectangle<int> linkArea (75, 137, 150, 20);
    websiteLink->setBounds (linkArea);
    websiteLink->changeWidthToFitText();
    websiteLink->setCentrePosition (linkArea.getCentre());
}

void AboutUsContent::buttonClicked (juce::Button* button)
{
    if (button != closeButton.get())
        return;

    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->closeButtonPressed();
}
