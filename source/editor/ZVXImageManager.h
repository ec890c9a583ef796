#pragma once

#include "editor/ImageManager.h"

// The product's pictures: the panel background and the 21 VU-meter faces with their
// previews, by face index 0 to 20.
class ZVXImageManager : public ImageManager
{
public:
    ZVXImageManager();
    ~ZVXImageManager() override;

    juce::Image* getBackgroundImage() override;
    juce::Image* getMeterImage (int index) override;
    juce::Image* getSmallMeterImage (int index) override;
    int getNumMeterImages() override;

private:
    void addMeterImage (const char* data, int numBytes);
    void addSmallMeterImage (const char* data, int numBytes);

    std::unique_ptr<juce::Image> backgroundImage;
    juce::OwnedArray<juce::Image> meterImages;
    juce::OwnedArray<juce::Image> smallMeterImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVXImageManager)
};
