// The plug-in window: its size from the remembered scale, the Dual Mono height, and the
// panel drawn scaled to the window.

#include "EditorFixture.h"

#include "support/MessagePump.h"
#include "support/NamedPipeInTheWay.h"
#include "support/ScopedEnvironmentVariable.h"

#include "platform/BoundedXml.h"
#include "platform/RealPath.h"

#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
class WrappedZVXEditorTest : public EditorFixture
{
protected:
    void writeScale (double scale)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Zentravox";
        options.filenameSuffix = "settings";
        options.storageFormat = juce::PropertiesFile::storeAsXML;

        juce::PropertiesFile file (settingsFile(), options);
        file.setValue ("scaleFactor", scale);
        ASSERT_TRUE (file.save());
    }

    double storedScale()
    {
        return juce::PropertiesFile (settingsFile(), {}).getDoubleValue ("scaleFactor", -1.0);
    }

    void switchDualMono (bool on)
    {
        setParameter ("22", on ? 1.0f : 0.0f);
        ASSERT_EQ ((bool) state()[Ids::DUAL_MONO], on);
    }

    // Drags the window's resize corner by the offset with the left mouse button.
    void dragResizeCorner (juce::Point<float> offset)
    {
        juce::ResizableCornerComponent* corner = nullptr;

        for (auto* child : window->getChildren())
            if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
                corner = found;

        ASSERT_NE (corner, nullptr);

        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto start = corner->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const auto eventAt = [&] (juce::Point<float> position)
        {
            return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, corner, corner, now, start, now, 1,
                                     position != start);
        };

        // As the mouse reaches it, through the component's own handlers.
        juce::Component& target = *corner;
        target.mouseDown (eventAt (start));
        target.mouseDrag (eventAt (start + offset));
        target.mouseUp (eventAt (start + offset));
    }
};

struct SizeCase
{
    std::optional<double> storedScale;
    bool dualMono;
    int width;
    int height;
};

// The user area of the display the window opens on, less a host's frame around it.
juce::Rectangle<int> roomOnTheDisplay()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display == nullptr ? juce::Rectangle<int>() : display->userArea.reduced (16, 32);
}
} // namespace

TEST_F (WrappedZVXEditorTest, OpensAtTheRememberedScaleOfTheDesignSize)
{
    const SizeCase cases[] = {
        { {}, false, 1600, 487 },
        { {}, true, 1600, 924 },
        { 0.75, false, 1200, 365 },
        { 0.75, true, 1200, 693 },
        { 0.7712500095367432, false, 1234, 376 },
        // A hand-edited file cannot make the window smaller than legible.
        { 0.0, false, 800, 244 },
        { -2.0, false, 800, 244 },
        { 0.3, true, 800, 462 },
    };

    for (const auto& sizeCase : cases)
    {
        SCOPED_TRACE (juce::String (sizeCase.storedScale.value_or (-1.0)) + (sizeCase.dualMono ? " dual mono" : ""));
        settingsFile().deleteFile();

        if (sizeCase.storedScale)
            writeScale (*sizeCase.storedScale);

        switchDualMono (sizeCase.dualMono);
        openEditor();

        EXPECT_EQ (window->getWidth(), sizeCase.width);
        EXPECT_EQ (window->getHeight(), sizeCase.height);
        EXPECT_DOUBLE_EQ (window->getConstrainer()->getFixedAspectRatio(), 1600.0 / (sizeCase.dualMono ? 924.0 : 487.0));
        EXPECT_TRUE (window->isResizable());

        // The panel keeps its design size and is drawn scaled to the window.
        auto& panel = surface();
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1600, sizeCase.dualMono ? 924 : 487));
        const auto scale = (float) sizeCase.width * 0.000625f;
        EXPECT_EQ (panel.getTransform().mat00, scale);
        EXPECT_EQ (panel.getTransform().mat11, scale);
        EXPECT_EQ (panel.getTransform().mat01, 0.0f);

        closeEditor();
    }
}

TEST_F (WrappedZVXEditorTest, TheWidthIsRememberedForTheNextWindow)
{
    openEditor();
    EXPECT_TRUE (settingsFile().isAChildOf (juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))));

    window->setSize (1234, 376);
    closeEditor();

    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (storedScale(), 0.7712500095367432) << "the single-precision scale, widened";

    openEditor();
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1234, 376));
}

// Every width a user can drag the window to, from the legible minimum to the widest that
// fits the display, comes back exactly, every 50th also after three reopenings. Each width
// is set as a drag sets it, through the window's constrainer, and the stored scale is what
// the next window opens with.
TEST_F (WrappedZVXEditorTest, EveryWidthReopensExactly)
{
    const auto room = roomOnTheDisplay();
    ASSERT_FALSE (room.isEmpty());
    const auto widest = juce::jmin (room.getWidth(), room.getHeight() * 1600 / 487);
    ASSERT_GT (widest, 1600);

    openEditor();
    int reopened = 0;

    for (int width = 800; width <= widest; ++width)
    {
        const auto times = (width % 50 == 0 || width == widest) ? 3 : 1;
        auto bounds = juce::Rectangle<int> (0, 0, width, 100);
        window->getConstrainer()->checkBounds (bounds, window->getBounds(), room, false, false, false, true);
        ASSERT_EQ (bounds.getWidth(), width);
        window->setSize (bounds.getWidth(), bounds.getHeight());

        for (int time = 1; time <= times; ++time)
        {
            closeEditor();
            openEditor();
            ASSERT_EQ (window->getWidth(), width) << "reopened " << time << " times";
            ASSERT_EQ (window->getHeight(), bounds.getHeight()) << "width " << width << ", reopened " << time << " times";
        }

        ++reopened;
    }

    EXPECT_EQ (reopened, widest - 799);
}

// A remembered scale larger than the display opens a window that fits the display's user
// area, with a host's frame around it, at the design's aspect ratio; so the menu button,
// the close button and the resize corner stay on the screen.
TEST_F (WrappedZVXEditorTest, OpensWithinTheDisplay)
{
    const auto room = roomOnTheDisplay();
    ASSERT_FALSE (room.isEmpty());

    for (const auto dualMono : { false, true })
        for (const auto scale : { 1.5, 4.0, 1000.0 })
        {
            SCOPED_TRACE (juce::String (scale) + (dualMono ? " dual mono" : ""));
            writeScale (scale);
            switchDualMono (dualMono);
            openEditor();

            const auto designHeight = dualMono ? 924 : 487;
            const auto expectedWidth = juce::jmin (room.getWidth(), room.getHeight() * 1600 / designHeight);
            EXPECT_EQ (window->getWidth(), expectedWidth);
            EXPECT_EQ (window->getHeight(), juce::roundToInt (expectedWidth * designHeight / 1600.0));
            EXPECT_LE (window->getWidth(), room.getWidth());
            EXPECT_LE (window->getHeight(), room.getHeight());
            closeEditor();
        }
}

// Switching to the taller Dual Mono panel keeps the width while the window still fits.
TEST_F (WrappedZVXEditorTest, DualMonoShrinksAWindowThatWouldNoLongerFit)
{
    const auto room = roomOnTheDisplay();
    const auto widestSingle = juce::jmin (room.getWidth(), room.getHeight() * 1600 / 487);
    const auto widestDual = juce::jmin (room.getWidth(), room.getHeight() * 1600 / 924);
    ASSERT_LT (widestDual, widestSingle);

    writeScale (widestSingle / 1600.0);
    openEditor();
    ASSERT_EQ (window->getWidth(), widestSingle);

    switchDualMono (true);
    ASSERT_TRUE (pumpUntil ([&] { return window->getHeight() > 487 * widestSingle / 1600 + 1; }));
    EXPECT_EQ (window->getWidth(), widestDual);
    EXPECT_LE (window->getHeight(), room.getHeight());
}

// The window cannot be dragged smaller than half the design size, where the captions and
// the scale numbers are still legible; above that any width goes.
TEST_F (WrappedZVXEditorTest, ADragStopsAtTheLegibleMinimum)
{
    openEditor();
    auto* constrainer = window->getConstrainer();

    for (const auto dualMono : { false, true })
    {
        SCOPED_TRACE (dualMono ? "dual mono" : "single");
        switchDualMono (dualMono);
        ASSERT_TRUE (pumpUntil ([&] { return window->getHeight() == (dualMono ? 924 : 487); }));

        for (const auto wanted : { juce::Rectangle<int> (0, 0, 200, 60), juce::Rectangle<int> (0, 0, 10, 10),
                                   juce::Rectangle<int> (0, 0, 799, 500) })
            for (const auto corner : { true, false })
            {
                auto bounds = wanted;
                constrainer->checkBounds (bounds, window->getBounds(), { 0, 0, 10000, 10000 }, false, false, corner, true);
                EXPECT_GE (bounds.getWidth(), 800);
                EXPECT_GE (bounds.getHeight(), dualMono ? 462 : 243);
            }

        auto bounds = juce::Rectangle<int> (0, 0, 900, 100);
        constrainer->checkBounds (bounds, window->getBounds(), { 0, 0, 10000, 10000 }, false, false, false, true);
        EXPECT_EQ (bounds.getWidth(), 900);
    }
}

// Dragging the resize corner far beyond the display stops where the window, with a host's
// frame around it, still fits the display, at the design's aspect ratio: as large as the
// window may open.
TEST_F (WrappedZVXEditorTest, ADragOfTheResizeCornerStopsAtTheDisplay)
{
    const auto room = roomOnTheDisplay();
    ASSERT_FALSE (room.isEmpty());
    openEditor();

    for (const auto dualMono : { false, true })
    {
        SCOPED_TRACE (dualMono ? "dual mono" : "single");
        switchDualMono (dualMono);
        const auto designHeight = dualMono ? 924 : 487;
        ASSERT_TRUE (pumpUntil ([&] { return window->getConstrainer()->getFixedAspectRatio() == 1600.0 / designHeight; }));
        window->setSize (1600, designHeight);

        dragResizeCorner ({ 3000.0f, 3000.0f });

        const auto widest = juce::jmin (room.getWidth(), room.getHeight() * 1600 / designHeight);
        EXPECT_EQ (window->getWidth(), widest);
        EXPECT_EQ (window->getHeight(), juce::roundToInt (widest * designHeight / 1600.0));
        EXPECT_LE (window->getHeight(), room.getHeight());
    }
}

TEST_F (WrappedZVXEditorTest, TheSettingsAreWrittenSoonAfterAChangeWhileTheWindowStaysOpen)
{
    openEditor();
    window->setSize (800, 243);

    EXPECT_TRUE (pumpUntil ([this] { return storedScale() == 0.5; }, 15000));
}

TEST_F (WrappedZVXEditorTest, DualMonoChangesTheHeightAndKeepsTheWidth)
{
    writeScale (0.75);
    openEditor();
    ASSERT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1200, 365));

    switchDualMono (true);
    EXPECT_EQ (window->getHeight(), 365) << "the resize waits until the tree notification is over";
    ASSERT_TRUE (pumpUntil ([this] { return window->getHeight() == 693; }));
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (surface().getBounds(), juce::Rectangle<int> (0, 0, 1600, 924));
    EXPECT_DOUBLE_EQ (window->getConstrainer()->getFixedAspectRatio(), 1600.0 / 924.0);

    switchDualMono (false);
    ASSERT_TRUE (pumpUntil ([this] { return window->getHeight() == 365; }));
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (surface().getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
}

TEST_F (WrappedZVXEditorTest, AHostDragKeepsTheAspectRatio)
{
    openEditor();
    auto* constrainer = window->getConstrainer();

    for (const auto dualMono : { false, true })
    {
        switchDualMono (dualMono);
        ASSERT_TRUE (pumpUntil ([&] { return window->getHeight() == (dualMono ? 924 : 487); }));

        auto bounds = juce::Rectangle<int> (0, 0, 1000, 100);
        constrainer->checkBounds (bounds, window->getBounds(), { 0, 0, 10000, 10000 }, false, false, false, true);
        EXPECT_EQ (bounds.getWidth(), 1000);
        EXPECT_NEAR (bounds.getHeight(), 1000.0 * (dualMono ? 924.0 : 487.0) / 1600.0, 1.0);
    }
}

TEST_F (WrappedZVXEditorTest, AWindowClosedBeforeItsResizeRunsIsLeftAlone)
{
    openEditor();
    switchDualMono (true);
    closeEditor();

    // The posted resize finds no window and does nothing; the next window opens at the
    // Dual Mono height of its own accord.
    pumpFor (100);
    openEditor();
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1600, 924));
}

namespace
{
// The process's highest memory use so far, in kilobytes.
long peakMemoryKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

// A settings file that cannot be trusted opens the window at the default size, is replaced by
// a file with the defaults before the window is shown, and is read without taking more memory
// than the file's size limit allows.
TEST_F (WrappedZVXEditorTest, ASettingsFileThatCannotBeTrustedIsReplacedByTheDefaults)
{
    struct Case
    {
        const char* label;
        std::function<void (const juce::File&)> make;
    };

    const auto withText = [] (juce::String text) { return [text] (const juce::File& file) { ASSERT_TRUE (file.replaceWithText (text)); }; };
    const Case cases[] = {
        { "fifty thousand nested elements",
          withText ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000) + "</PROPERTIES>") },
        { "processing instruction then text", withText ("<PROPERTIES><?x?>a</PROPERTIES>") },
        { "scale beyond a double", withText (R"(<PROPERTIES><VALUE name="scaleFactor" val="1E9999999999"/></PROPERTIES>)") },
        { "scale without a value", withText (R"(<PROPERTIES><VALUE name="scaleFactor"/></PROPERTIES>)") },
        { "another document", withText (R"(<ZENTRA><VALUE name="scaleFactor" val="0.75"/></ZENTRA>)") },
        { "400 MB", [] (const juce::File& file)
          {
              ASSERT_TRUE (file.replaceWithText (R"(<PROPERTIES><VALUE name="scaleFactor" val="0.75"/></PROPERTIES>)"));
              ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 400 * 1024 * 1024), 0);
          } },
    };

    // The first window of the process loads the panel's images, which raises the peak.
    openEditor();
    closeEditor();

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.label);
        settingsFile().deleteFile();
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        testCase.make (settingsFile());

        const auto memoryBefore = peakMemoryKb();
        openEditor();
        EXPECT_LT (peakMemoryKb() - memoryBefore, 64 * 1024) << "the file was read whole";

        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
        EXPECT_TRUE (RealPath::isRegularFile (settingsFile().getFullPathName().toStdString()));
        EXPECT_LT (settingsFile().getSize(), 1024);
        const auto replaced = BoundedXml::parse (settingsFile().loadFileAsString());
        ASSERT_NE (replaced, nullptr);
        EXPECT_EQ (replaced->getTagName(), "PROPERTIES");

        closeEditor();
        EXPECT_EQ (storedScale(), 1.0);
    }
}

// A named pipe in the settings file's place is not opened: the window opens at once, and the
// pipe is replaced by a settings file.
TEST_F (WrappedZVXEditorTest, APipeAsTheSettingsFileHoldsNothingUp)
{
    settingsFile().deleteFile();
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
    NamedPipeInTheWay pipe (settingsFile().getFullPathName().toStdString(), NamedPipeInTheWay::Stuck::reader);
    ASSERT_TRUE (pipe.isReady());

    EXPECT_TRUE (pipe.returnsWithin (std::chrono::seconds (20), [this] { openEditor(); }));
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
    closeEditor();

    EXPECT_TRUE (RealPath::isRegularFile (settingsFile().getFullPathName().toStdString()));
    EXPECT_EQ (storedScale(), 1.0);
}

// Without a home folder and a configuration folder there is no place for the settings: the
// window opens at the default size and no file is written anywhere, above all not in a
// folder of the system's.
TEST_F (WrappedZVXEditorTest, WithoutAConfigurationFolderNoSettingsFileIsKept)
{
    // Where JUCE's rule for a file common to all users puts it on Linux.
    const juce::File systemFile ("/var/.Zentravox/Zentravox.settings");
    const auto systemFileBefore = systemFile.getLastModificationTime();

    {
        const ScopedEnvironmentVariable noHome ("HOME", std::nullopt);
        const ScopedEnvironmentVariable noConfig ("XDG_CONFIG_HOME", std::nullopt);
        openEditor();
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
        window->setSize (1200, 365);
        closeEditor();
        openEditor();
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
        closeEditor();
    }

    EXPECT_EQ (systemFile.getLastModificationTime(), systemFileBefore);
    EXPECT_FALSE (settingsFile().exists());
}
