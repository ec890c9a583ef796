/*
 * Checks the pictures and the font compiled into the plug-in. It checks the name tables, each
 * PNG's header fields and frame layout, and the font's file tag and text drawing. It also checks
 * that each small meter preview looks like its own face scaled down, and unlike every other face.
 * The PNG header is read straight from the bytes by walking the file's chunks, and JUCE then
 * decodes each picture for comparison. Every table entry sits in one of two expectation arrays;
 * meter entries come in pairs of a full face followed by its preview.
 */
#include "editor/EmbeddedResourceTables.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Colour type codes as the PNG standard numbers them in the header chunk.
enum PngColourType
{
    rgb = 2,
    palette = 3,
    rgba = 6
};

struct ExpectedPicture
{
    const char* data;
    int numBytes;
    const char* name;
    int width;
    int height;
    PngColourType colourType;
    bool transparencyTable;
    int frames; // stacked vertically, each as wide as the picture
};

// Expands to the data pointer, its byte count and the identifier as text, which fill the first
// three fields of ExpectedPicture.
#define ZVX_PICTURE(name) EmbeddedResources::name, EmbeddedResources::name##Size, #name

// clang-format off
const ExpectedPicture singlePictures[] = {
    { ZVX_PICTURE (Potiv2_png),       250, 45000, palette, true,  180 },
    { ZVX_PICTURE (KnobOn_png),       236, 236,   palette, true,  1 },
    { ZVX_PICTURE (KnobOff_png),      236, 236,   palette, true,  1 },
    { ZVX_PICTURE (OnKnob_png),       150, 150,   palette, true,  1 },
    { ZVX_PICTURE (OffKnob_png),      150, 150,   rgba,    false, 1 },
    { ZVX_PICTURE (pground_png),      1600, 437,  palette, false, 1 },
    { ZVX_PICTURE (Menu_png),         52, 52,     rgba,    false, 1 },
    { ZVX_PICTURE (Menu_Down_png),    52, 52,     rgba,    false, 1 },
    { ZVX_PICTURE (logo_png),         1200, 300,  rgb,     false, 1 },
    { ZVX_PICTURE (ZVX_MASK_png),     250, 250,   rgba,    false, 1 },
    { ZVX_PICTURE (Knopf_png),        250, 250,   rgba,    false, 1 },
    { ZVX_PICTURE (Knopf_Poti_png),   124, 8184,  rgba,    false, 66 },
    { ZVX_PICTURE (LoadScreen_png),   496, 8449,  rgb,     false, 17 },
    { ZVX_PICTURE (Zahnrad_png),      250, 250,   rgba,    false, 1 },
    { ZVX_PICTURE (zahnraddown2_png), 250, 250,   rgba,    false, 1 },
};

// Entries alternate between a full face and its preview, so the face at index 2n has its preview
// at 2n + 1. The preview test relies on this pairing.
const ExpectedPicture meterPictures[] = {
    { ZVX_PICTURE (Meter1_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter1_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter2_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter2_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter3_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter3_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter4_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter4_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter5_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter5_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter6_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter6_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter7_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter7_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter8_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter8_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter9_png),  800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter9_png),  200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter10_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter10_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter11_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter11_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter12_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter12_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter13_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter13_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter14_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter14_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter15_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter15_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter16_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter16_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter17_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter17_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter18_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter18_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter19_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter19_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter20_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter20_png), 200, 120, palette, false, 1 },
    { ZVX_PICTURE (Meter21_png), 800, 480, palette, false, 1 }, { ZVX_PICTURE (sMeter21_png), 200, 120, palette, false, 1 },
};
// clang-format on

#undef ZVX_PICTURE

// The order must match the generated resourceNames table index for index. Index 54 is the font,
// which the name test handles on its own.
const char* const expectedResourceNames[] = {
    "KnobOff_png",
    "KnobOn_png",
    "Knopf_png",
    "Knopf_Poti_png",
    "LoadScreen_png",
    "Menu_png",
    "Menu_Down_png",
    "OffKnob_png",
    "OnKnob_png",
    "Potiv2_png",
    "Meter1_png",
    "Meter10_png",
    "Meter11_png",
    "Meter12_png",
    "Meter13_png",
    "Meter14_png",
    "Meter15_png",
    "Meter16_png",
    "Meter17_png",
    "Meter18_png",
    "Meter19_png",
    "Meter2_png",
    "Meter20_png",
    "Meter21_png",
    "Meter3_png",
    "Meter4_png",
    "Meter5_png",
    "Meter6_png",
    "Meter7_png",
    "Meter8_png",
    "Meter9_png",
    "sMeter1_png",
    "sMeter10_png",
    "sMeter11_png",
    "sMeter12_png",
    "sMeter13_png",
    "sMeter14_png",
    "sMeter15_png",
    "sMeter16_png",
    "sMeter17_png",
    "sMeter18_png",
    "sMeter19_png",
    "sMeter2_png",
    "sMeter20_png",
    "sMeter21_png",
    "sMeter3_png",
    "sMeter4_png",
    "sMeter5_png",
    "sMeter6_png",
    "sMeter7_png",
    "sMeter8_png",
    "sMeter9_png",
    "ZVX_MASK_png",
    "Zahnrad_png",
    "BeatriceRegular_ttf",
    "logo_png",
    "pground_png",
    "zahnraddown2_png",
};

struct PngHeader
{
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    // -1 is not a PNG colour type, so a file that fails the signature check fails the colour type
    // expectation.
    int colourType = -1;
    bool transparencyTable = false;
};

juce::uint32 bigEndian (const juce::uint8* bytes)
{
    return juce::ByteOrder::bigEndianInt (bytes);
}

// Reads the header chunk and walks the chunk list up to the image data.
PngHeader readPngHeader (const char* data, int numBytes)
{
    PngHeader header;
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    // 33 bytes are the 8-byte signature plus a header chunk of 12 bytes of framing and 13 of data.
    // Shorter or unsigned data returns the defaults.
    if (numBytes < 33 || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return header;

    // The width, height, bit depth and colour type sit at fixed offsets in the header chunk, which
    // must come first: 8 bytes of signature, then 4 of length and 4 of type.
    header.width = (int)bigEndian (bytes + 16);
    header.height = (int)bigEndian (bytes + 20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];

    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC. The loop stops when
    // fewer than 8 bytes remain for the next length and type.
    for (int offset = 8; offset + 8 <= numBytes;)
    {
        // A length of 2^31 or more turns negative when cast to int, and the walk stops there
        // instead of jumping backwards.
        const auto length = (int)bigEndian (bytes + offset);
        const juce::String type (reinterpret_cast<const char*> (bytes + offset + 4), 4);

        if (type == "tRNS")
            header.transparencyTable = true;

        // A transparency table comes before the image data in a PNG, so stopping at the first
        // image data chunk misses none.
        if (type == "IDAT" || length < 0)
            break;

        offset += 12 + length;
    }

    return header;
}

void expectPicture (const ExpectedPicture& expected)
{
    SCOPED_TRACE (expected.name);

    const auto header = readPngHeader (expected.data, expected.numBytes);
    EXPECT_EQ (header.width, expected.width);
    EXPECT_EQ (header.height, expected.height);
    EXPECT_EQ (header.bitDepth, 8);
    EXPECT_EQ (header.colourType, expected.colourType);
    EXPECT_EQ (header.transparencyTable, expected.transparencyTable);

    // Frames stack vertically, and the knob finds their count as height / width. For Potiv2, 45000
    // / 250 gives 180 frames of 250 pixels each. Integer division lets LoadScreen's 8449 / 496
    // yield 17, with frames 497 tall.
    if (expected.frames > 1)
    {
        EXPECT_EQ (expected.height % expected.frames, 0) << "frames of equal height";
        EXPECT_EQ (expected.height / expected.width, expected.frames) << "the frame count a knob derives";
    }

    // Decoding with JUCE as well catches data whose header reads correctly but whose image data
    // does not decode.
    const auto image = juce::ImageFileFormat::loadFrom (expected.data, (size_t)expected.numBytes);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), expected.width);
    EXPECT_EQ (image.getHeight(), expected.height);
}

// Both images must have the same size, since b is read at a's coordinates.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    double total = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y);
            const auto cb = pb.getPixelColour (x, y);
            total += std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                + std::abs (ca.getBlue() - cb.getBlue());
        }

    // The mean absolute difference per colour channel, on a scale of 0 to 255: 0 for identical
    // images, 255 when black is compared with white.
    return total / (3.0 * a.getWidth() * a.getHeight());
}

juce::Image decode (const ExpectedPicture& picture)
{
    return juce::ImageFileFormat::loadFrom (picture.data, (size_t)picture.numBytes);
}

juce::Image reduced (const juce::Image& image, int width, int height)
{
    // Scales with high-quality resampling, so a face reduced to preview size can be compared with
    // its preview pixel by pixel.
    return image.rescaled (width, height, juce::Graphics::highResamplingQuality);
}
} // namespace

TEST (EmbeddedResourcesTest, NameTablesListTheResourcesInOrder)
{
    // The count is checked first so the loop below cannot index past either table.
    ASSERT_EQ (EmbeddedResources::numResources, 58);
    ASSERT_EQ ((int)std::size (expectedResourceNames), 58);

    for (int index = 0; index < EmbeddedResources::numResources; ++index)
    {
        SCOPED_TRACE (index);
        const juce::String name (EmbeddedResources::resourceNames[index]);
        EXPECT_EQ (name, expectedResourceNames[index]);

        // The file name is the identifier with its "_png" written ".png"; the font keeps
        // the hyphen its identifier drops.
        const auto expectedFile
            = index == 54 ? juce::String ("Beatrice-Regular.ttf") : name.dropLastCharacters (4) + ".png";
        EXPECT_EQ (juce::String (EmbeddedResources::sourceFileNames[index]), expectedFile);

        int numBytes = 0;
        // The lookup by name must find each resource, so the name table and the lookup agree.
        EXPECT_NE (EmbeddedResources::getNamedResource (name.toRawUTF8(), numBytes), nullptr);
        EXPECT_GT (numBytes, 0);
    }
}

TEST (EmbeddedResourcesTest, EveryPictureHasItsSizeColourTypeAndFrames)
{
    for (const auto& picture : singlePictures)
        expectPicture (picture);

    for (const auto& picture : meterPictures)
        expectPicture (picture);

    // With the font that makes all 58.
    EXPECT_EQ (std::size (singlePictures) + std::size (meterPictures) + 1, 58u);
}

TEST (EmbeddedResourcesTest, FontIsATrueTypeFaceThatDrawsText)
{
    const auto* data = EmbeddedResources::BeatriceRegular_ttf;
    const auto numBytes = EmbeddedResources::BeatriceRegular_ttfSize;
    ASSERT_GT (numBytes, 12);

    // A TrueType font file starts with the version 1.0 tag and holds glyph outlines.
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    // Big-endian reading of the first four bytes, as TrueType stores its header.
    EXPECT_EQ (bigEndian (bytes), 0x00010000u);
    EXPECT_NE (std::string (data, (size_t)numBytes).find ("glyf"), std::string::npos);

    // JUCE must accept the bytes as a typeface and give it a name; a null typeface ends the test
    // here.
    const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t)numBytes);
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().isNotEmpty());

    const juce::Font font (typeface);
    // Shows that the font draws glyphs with real width: "Dual Mono" at height 12 must measure more
    // than 30.
    EXPECT_GT (font.withHeight (12.0f).getStringWidthFloat ("Dual Mono"), 30.0f);
}

TEST (EmbeddedResourcesTest, EachPreviewIsItsFaceReducedAndTheFacesDiffer)
{
    // Pairs in meterPictures give 42 / 2 = 21 faces.
    constexpr int numFaces = (int)std::size (meterPictures) / 2;
    juce::Array<juce::Image> faces, previews;

    for (int face = 0; face < numFaces; ++face)
    {
        // Each full face (800 x 480) is reduced to the preview size of 200 x 120, so both lists
        // hold images of equal size.
        faces.add (reduced (decode (meterPictures[2 * face]), 200, 120));
        previews.add (decode (meterPictures[2 * face + 1]));
    }

    for (int face = 0; face < numFaces; ++face)
    {
        SCOPED_TRACE (face);
        const auto own = meanDifference (previews[face], faces[face]);
        // A preview may differ from its reduced face by less than 6 on average per channel, which
        // allows for resampling differences.
        EXPECT_LT (own, 6.0) << "the preview shows its own face";

        for (int other = 0; other < numFaces; ++other)
        {
            if (other == face)
                continue;

            // Each preview must be nearer its own face than any other face. Every pair of faces
            // must also differ by more than 8, so a preview cannot match two faces equally well.
            EXPECT_LT (own, meanDifference (previews[face], faces[other])) << "the preview is nearer face " << other;
            EXPECT_GT (meanDifference (faces[face], faces[other]), 8.0) << "face " << other << " looks too much alike";
        }
    }
}
