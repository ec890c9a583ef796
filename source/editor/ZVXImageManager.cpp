#include "editor/ZVXImageManager.h"

#include <EmbeddedResources.h>

#include <iterator>

namespace
{
struct Resource
{
    const char* data;
    int numBytes;
};

#define ZVX_RESOURCE(name) Resource { EmbeddedResources::name, EmbeddedResources::name##Size }

// Face index i is drawn from the pictures numbered i + 1.
const Resource meterFaces[] = {
    ZVX_RESOURCE (Meter1_png),  ZVX_RESOURCE (Meter2_png),  ZVX_RESOURCE (Meter3_png),
    ZVX_RESOURCE (Meter4_png),  ZVX_RESOURCE (Meter5_png),  ZVX_RESOURCE (Meter6_png),
    ZVX_RESOURCE (Meter7_png),  ZVX_RESOURCE (Meter8_png),  ZVX_RESOURCE (Meter9_png),
    ZVX_RESOURCE (Meter10_png), ZVX_RESOURCE (Meter11_png), ZVX_RESOURCE (Meter12_png),
    ZVX_RESOURCE (Meter13_png), ZVX_RESOURCE (Meter14_png), ZVX_RESOURCE (Meter15_png),
    ZVX_RESOURCE (Meter16_png), ZVX_RESOURCE (Meter17_png), ZVX_RESOURCE (Meter18_png),
    ZVX_RESOURCE (Meter19_png), ZVX_RESOURCE (Meter20_png), ZVX_RESOURCE (Meter21_png),
};

const Resource meterPreviews[] = {
    ZVX_RESOURCE (sMeter1_png),  ZVX_RESOURCE (sMeter2_png),  ZVX_RESOURCE (sMeter3_png),
    ZVX_RESOURCE (sMeter4_png),  ZVX_RESOURCE (sMeter5_png),  ZVX_RESOURCE (sMeter6_png),
    ZVX_RESOURCE (sMeter7_png),  ZVX_RESOURCE (sMeter8_png),  ZVX_RESOURCE (sMeter9_png),
    ZVX_RESOURCE (sMeter10_png), ZVX_RESOURCE (sMeter11_png), ZVX_RESOURCE (sMeter12_png),
    ZVX_RESOURCE (sMeter13_png), ZVX_RESOURCE (sMeter14_png), ZVX_RESOURCE (sMeter15_png),
    ZVX_RESOURCE (sMeter16_png), ZVX_RESOURCE (sMeter17_png), ZVX_RESOURCE (sMeter18_png),
    ZVX_RESOURCE (sMeter19_png), ZVX_RESOURCE (sMeter20_png), ZVX_RESOURCE (sMeter21_png),
};

#undef ZVX_RESOURCE

static_assert (std::size (meterFaces) == std::size (meterPreviews), "every face needs its preview");
} // namespace

ZVXImageManager::ZVXImageManager() :
    backgroundImage (loadImage (EmbeddedResources::pground_png, EmbeddedResources::pground_pngSize))
{
    for (const auto& face : meterFaces)
        addMeterImage (face.data, face.numBytes);

    for (const auto& preview : meterPreviews)
        addSmallMeterImage (preview.data, preview.numBytes);
}

ZVXImageManager::~ZVXImageManager() = default;

juce::Image* ZVXImageManager::getBackgroundImage()
{
    return backgroundImage.get();
}

juce::Image* ZVXImageManager::getMeterImage (int index)
{
    return (unsigned int) index < (unsigned int) meterImages.size() ? meterImages.getUnchecked (index) : nullptr;
}

juce::Image* ZVXImageManager::getSmallMeterImage (int index)
{
    return (unsigned int) index < (unsigned int) smallMeterImages.size() ? smallMeterImages.getUnchecked (index)
                                                                         : nullptr;
}

int ZVXImageManager::getNumMeterImages()
{
    return meterImages.size();
}

void ZVXImageManager::addMeterImage (const char* data, int numBytes)
{
    meterImages.add (loadImage (data, numBytes).release());
}

void ZVXImageManager::addSmallMeterImage (const char* data, int numBytes)
{
    smallMeterImages.add (loadImage (data, numBytes).release());
}
