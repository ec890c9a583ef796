// The plug-in's window drawn offscreen on Windows, into build-windows/renders/editor.png.
// Under wine a JUCE window on the desktop is painted once only, so the picture is taken from
// the window's own paint into an image.

#include "core/PluginProcessor.h"
#include "editor/WrappedZVXEditor.h"

#include <gtest/gtest.h>

#include <set>

TEST (EditorSnapshotTest, TheWindowDrawsItsPanelAtTheDesignSize)
{
    RVL::PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    ASSERT_NE (window, nullptr);

    const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);

    auto file = juce::File (ZVX_RENDER_DIR).getChildFile ("editor.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (WrappedZVXEditor::designWidth, WrappedZVXEditor::singleHeight));

    // A drawn panel, not a plain fill: its art, labels and knobs give it many colours.
    std::set<juce::uint32> colours;

    for (int y = 0; y < picture.getHeight(); y += 2)
        for (int x = 0; x < picture.getWidth(); x += 2)
            colours.insert (picture.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 1000u);
}
