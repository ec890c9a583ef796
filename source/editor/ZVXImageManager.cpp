/*
 * Builds the product's picture set from image data embedded in the binary, once, at construction:
 * the background first, then one full-size face and one preview per entry of a fixed table, so
 * face index i and preview index i always come from the same table entry. Every getter hands out a
 * raw pointer into storage the manager owns, so the pointers stay valid as long as the manager
 * lives. An index outside the range gives nullptr rather than failing.
 */
#include "editor/ZVXImageManager.h"

#include <EmbeddedResources.h>

namespace
{
struct Resource
{
    const char* data;
    int numBytes;
};

struct MeterFace
{
    Resource face;
    Resource preview;
};

// Face index i is drawn from the pictures numbered i + 1.
// clang-format off
#define ZVX_METER_FACE(n)                                                                     \
    MeterFace { { EmbeddedResources::Meter##n##_png, EmbeddedResources::Meter##n##_pngSize },   \
                { EmbeddedResources::sMeter##n##_png, EmbeddedResources::sMeter##n##_pngSize } }

// Twenty-one entries; their order alone fixes the face indices that the getters and the meter-face
// parameter use.
const MeterFace meterFaces[] = {
    ZVX_METER_FACE (1),  ZVX_METER_FACE (2),  ZVX_METER_FACE (3),  ZVX_METER_FACE (4),  ZVX_METER_FACE (5),
    ZVX_METER_FACE (6),  ZVX_METER_FACE (7),  ZVX_METER_FACE (8),  ZVX_METER_FACE (9),  ZVX_METER_FACE (10),
    ZVX_METER_FACE (11), ZVX_METER_FACE (12), ZVX_METER_FACE (13), ZVX_METER_FACE (14), ZVX_METER_FACE (15),
    ZVX_METER_FACE (16), ZVX_METER_FACE (17), ZVX_METER_FACE (18), ZVX_METER_FACE (19), ZVX_METER_FACE (20),
    ZVX_METER_FACE (21),
};
// clang-format on

#undef ZVX_METER_FACE
} // namespace

ZVXImageManager::ZVXImageManager() :
    backgroundImage (loadImage (EmbeddedResources::pground_png, EmbeddedResources::pground_pngSize))
{
    // Two separate passes fill both arrays in table order, so each ends with one image per table
    // entry.
    for (const auto& meter : meterFaces)
        addMeterImage (meter.face.data, meter.face.numBytes);

    for (const auto& meter : meterFaces)
        addSmallMeterImage (meter.preview.data, meter.preview.numBytes);
}

ZVXImageManager::~ZVXImageManager() = default;

juce::Image* ZVXImageManager::getBackgroundImage()
{
    return backgroundImage.get();
}

juce::Image* ZVXImageManager::getMeterImage (int index)
{
    // The cast to unsigned turns a negative index into a huge one, so one comparison refuses both
    // ends: -1 and 21 both return nullptr.
    return (unsigned int)index < (unsigned int)meterImages.size() ? meterImages.getUnchecked (index) : nullptr;
}

juce::Image* ZVXImageManager::getSmallMeterImage (int index)
{
    return (unsigned int)index < (unsigned int)smallMeterImages.size() ? smallMeterImages.getUnchecked (index)
                                                                       : nullptr;
}

int ZVXImageManager::getNumMeterImages()
{
    return meterImages.size();
}

void ZVXImageManager::addMeterImage (const char* data, int numBytes)
{
    // release() passes ownership to the OwnedArray, which deletes the image together with the
    // manager.
    meterImages.add (loadImage (data, numBytes).release());
}

void ZVXImageManager::addSmallMeterImage (const char* data, int numBytes)
{
    smallMeterImages.add (loadImage (data, numBytes).release());
}
