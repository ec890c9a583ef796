#pragma once

#include "editor/ResampledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The inside of the About window: the logo, the version, a link to the maker's website, the
// current unit's serial and a "Close" button.
class AboutUsContent : public juce::Component, private juce::Button::Listener
{
public:
    AboutUsContent (const juce::String& serial, const juce::String& version, const juce::String& serialLabel);
    ~AboutUsContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The maker's website, also opened by the main menu's update check.
    static const juce::String websiteHost;
    static const juce::URL website;

    const juce::String versionText;
    const juce::String serialText;

    // Where the logo is drawn: the place's width, at the picture's own aspect.
    juce::Rectangle<float> logoArea() const;

private:
    // A link that hands its address to the desktop's opener without a shell.
    class WebsiteLink : public juce::HyperlinkButton
    {
    public:
        WebsiteLink();
        ~WebsiteLink() override;

        void clicked() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteLink)
    };

    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<WebsiteLink> websiteLink;
    ResampledImage logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutUsContent)
};
