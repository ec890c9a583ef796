// The message window and the About window: one of each at a time, their content, and how
// they close.

#include "EditorFixture.h"

#include "editor/AboutUsContent.h"
#include "editor/InfoWindowContent.h"

#include "support/FakeOpener.h"
#include "support/MessagePump.h"

namespace
{
// Adds helpers to the editor fixture: open a message window, find buttons or deeper components,
// fill in JUCE's save dialog, and count bright pixels in a snapshot.
class MessageWindowsTest : public EditorFixture
{
protected:
    // Goes through the test access class, so the window opens the way the editor opens it on the
    // given surface.
    void showInfo (const juce::String& title, const juce::String& message)
    {
        ZVXEditorTestAccess::showInfoWindow (surface(), title, message);
    }

    // Looks only at the parent's direct children and compares the component name, not the button
    // text, so "ok" and "new button" below are names; returns nullptr when nothing matches.
    template <typename ButtonType>
    static ButtonType* childButton (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<ButtonType*> (child); button != nullptr && button->getName() == name)
                return button;

        return nullptr;
    }

    // The first component below the parent, at any depth, of the type that passes the check.
    template <typename Type>
    static Type* findBelow (juce::Component& parent, const std::function<bool (Type&)>& check = {})
    {
        // Depth first: a child is tested before its own children, so a match higher up wins over
        // one nested inside it; an empty check accepts any component of the type.
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child); found != nullptr && (! check || check (*found)))
                return found;

            if (auto* found = findBelow<Type> (*child, check))
                return found;
        }

        return nullptr;
    }

    // Types a file name into the open save dialog (JUCE's own) and presses its "Save" button.
    static void saveInDialogAs (const juce::String& fileName)
    {
        // An ASSERT failing here returns from this helper only; the calling test goes on, carrying
        // the fatal failure.
        ASSERT_TRUE (pumpUntil ([] { return windowsOfType<juce::FileChooserDialogBox>().size() == 1; }));
        auto& dialog = *windowsOfType<juce::FileChooserDialogBox>()[0];
        auto* browser = findBelow<juce::FileBrowserComponent> (dialog);
        ASSERT_NE (browser, nullptr);
        // The check keeps only a text editor whose direct parent is the browser, so text editors
        // nested deeper inside the browser are passed over.
        auto* name = findBelow<juce::TextEditor> (
            *browser, [&] (juce::TextEditor& editor) { return editor.getParentComponent() == browser; });
        auto* save = findBelow<juce::TextButton> (
            dialog, [] (juce::TextButton& button) { return button.getButtonText() == "Save"; });
        ASSERT_NE (name, nullptr);
        ASSERT_NE (save, nullptr);

        // Passing true sends the change notification, so the browser takes in the typed name
        // before the click.
        name->setText (fileName, true);
        save->triggerClick();
        // The dialog going away shows the click was accepted and the dialog was dismissed.
        ASSERT_TRUE (pumpUntil ([] { return windowsOfType<juce::FileChooserDialogBox>().isEmpty(); }));
    }

    // Rows run from top up to bottom, not including bottom, across the full width; a pixel counts
    // when its brightness is above 0.8, and an empty row range gives 0.
    static int whitePixelsInRows (const juce::Image& picture, int top, int bottom)
    {
        int count = 0;

        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                count += picture.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

        return count;
    }
};
} // namespace

TEST_F (MessageWindowsTest, OneMessageWindowAtATime)
{
    openEditor();

    showInfo ("Connection lost", "Heartbeat timeout.\nReconnecting...");
    // Sent while the first window is still open: the checks below show it opens no second window
    // and leaves the first title in place.
    showInfo ("No device", "No device responded at 10.0.0.9.\nStaying on the current device.");

    auto windows = windowsOfType<InfoWindow>();
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows[0]->getName(), "Connection lost");

    auto* content = windows[0]->getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getBounds().getWidth(), 340);
    EXPECT_EQ (content->getBounds().getHeight(), 200);
    EXPECT_TRUE (windows[0]->isUsingNativeTitleBar());
    EXPECT_EQ (windows[0]->getBackgroundColour(), juce::Colour (0xff30514c));

    // "OK" closes and deletes the window, and the next message gets a new one.
    auto* ok = childButton<juce::TextButton> (*content, "ok");
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK");
    // The button is centred in the 340 wide content: (340 - 78) / 2 = 131.
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (131, 156, 78, 24));
    ok->triggerClick();
    // Closing after the click is waited for on the message loop rather than checked at once.
    ASSERT_TRUE (pumpUntil ([] { return windowsOfType<InfoWindow>().isEmpty(); }));
    // The surface's handle reads null once the window has been deleted, so the next message can
    // open a fresh window.
    EXPECT_EQ (surface().infoWindow.getComponent(), nullptr);

    showInfo ("No device", "No device responded at 10.0.0.9.\nStaying on the current device.");
    windows = windowsOfType<InfoWindow>();
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows[0]->getName(), "No device");

    // The title bar's close button does the same.
    windows[0]->closeButtonPressed();
    // Unlike the click on "OK", this is checked at once, with no pumping.
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
    EXPECT_EQ (surface().infoWindow.getComponent(), nullptr);
}

TEST_F (MessageWindowsTest, AMessageStartsAtTheTopAndIsCutAfterSixLines)
{
    // Built alone, with no editor open, so only the content's own drawing is measured.
    InfoWindowContent twoLines ("Heartbeat timeout.\nReconnecting...");
    twoLines.setSize (340, 200);
    const auto picture = twoLines.createComponentSnapshot (twoLines.getLocalBounds(), false);

    // At least 51 bright pixels in rows 28 to 59 show the two lines are drawn near the top.
    EXPECT_GT (whitePixelsInRows (picture, 28, 60), 50) << "two lines of text at the top";
    EXPECT_EQ (whitePixelsInRows (picture, 66, 150), 0) << "nothing below them";

    juce::StringArray many;

    for (int line = 1; line <= 10; ++line)
        many.add ("Line " + juce::String (line));

    InfoWindowContent tenLines (many.joinIntoString ("\n"));
    tenLines.setSize (340, 200);
    const auto cut = tenLines.createComponentSnapshot (tenLines.getLocalBounds(), false);
    // With ten lines, rows 134 to 149 still hold no bright pixel, so the extra lines are not drawn
    // there.
    EXPECT_EQ (whitePixelsInRows (cut, 134, 150), 0) << "nothing drawn below the text area";
}

TEST_F (MessageWindowsTest, TheAboutWindowShowsVersionSerialAndTheWebsite)
{
    // Set before the editor opens, so the About window reads this serial when it is built.
    state().setProperty (Ids::SERIAL, "ZX00012345", nullptr);
    openEditor();

    // Acts as if the About item had been chosen from the menu.
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::aboutItemId);
    auto windows = windowsOfType<AboutUs>();
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows[0]->getName(), "About Us");
    EXPECT_EQ (windows[0]->getBackgroundColour(), juce::Colour (0xff30514c));
    EXPECT_TRUE (windows[0]->isVisible());
    EXPECT_TRUE (windows[0]->isAlwaysOnTop());

    auto* content = dynamic_cast<AboutUsContent*> (windows[0]->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 300);
    EXPECT_EQ (content->getHeight(), 300);
    EXPECT_EQ (content->versionText, "Version: 2.6.0");
    EXPECT_EQ (content->serialText, "Device Serial: ZX00012345");

    // Found by a component name equal to the host name, which is also checked below as the button
    // text and tooltip.
    auto* link = childButton<juce::HyperlinkButton> (*content, AboutUsContent::websiteHost);
    ASSERT_NE (link, nullptr);
    // Compared as text: juce::URL's own comparison passes a null pointer to memcmp when
    // neither URL carries post data.
    EXPECT_EQ (link->getURL().toString (true), AboutUsContent::website.toString (true));
    EXPECT_EQ (link->getButtonText(), AboutUsContent::websiteHost);
    EXPECT_EQ (link->getTooltip(), AboutUsContent::websiteHost);
    // A centre x of 150 is the middle of the 300 wide content.
    EXPECT_EQ (link->getBounds().getCentre(), juce::Point<int> (150, 147));
    EXPECT_EQ (link->getHeight(), 20);

    // A second choice of "About Us" opens nothing more.
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::aboutItemId);
    EXPECT_EQ (windowsOfType<AboutUs>().size(), 1);

    auto* close = childButton<juce::TextButton> (*content, "new button");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), "Close");
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (112, 240, 78, 24));
    close->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return windowsOfType<AboutUs>().isEmpty(); }));
    EXPECT_EQ (surface().aboutWindow.getComponent(), nullptr);

    // Without a known serial only the label shows.
    state().setProperty (Ids::SERIAL, "", nullptr);
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::aboutItemId);
    windows = windowsOfType<AboutUs>();
    ASSERT_EQ (windows.size(), 1);
    // The cast to a reference throws std::bad_cast if the content is some other type.
    EXPECT_EQ (dynamic_cast<AboutUsContent&> (*windows[0]->getContentComponent()).serialText, "Device Serial: ");
}

TEST_F (MessageWindowsTest, ClosingThePluginWindowClosesItsMessageWindows)
{
    openEditor();
    showInfo ("Connection lost", "Heartbeat timeout.\nReconnecting...");
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::aboutItemId);
    ASSERT_EQ (windowsOfType<InfoWindow>().size(), 1);
    ASSERT_EQ (windowsOfType<AboutUs>().size(), 1);

    // Both windows are checked right after the editor closes, with no pumping.
    closeEditor();
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
    EXPECT_TRUE (windowsOfType<AboutUs>().isEmpty());
}

// The link shows the whole host name and opens the website through the desktop's opener,
// with no shell in between.
TEST_F (MessageWindowsTest, TheAboutLinkShowsItsWholeTextAndOpensTheWebsite)
{
    // Made before the click, so it can record the program the link starts.
    const FakeOpener opener;
    openEditor();
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::aboutItemId);
    const auto windows = windowsOfType<AboutUs>();
    ASSERT_EQ (windows.size(), 1);
    auto* link = childButton<juce::HyperlinkButton> (*windows[0]->getContentComponent(), AboutUsContent::websiteHost);
    ASSERT_NE (link, nullptr);

    // A link draws its text at 0.7 of its height, one pixel in from each side.
    const juce::Font font ((float) link->getHeight() * 0.7f, juce::Font::underlined);
    EXPECT_LE (font.getStringWidthFloat (link->getButtonText()), (float) link->getWidth() - 2.0f);

    link->triggerClick();
    // The window is closed before the assertions, so a failing ASSERT does not return with it
    // still open.
    const auto calls = opener.waitForCalls (1);
    windows[0]->closeButtonPressed();

    ASSERT_EQ (calls.size(), 1);
    // Joining with "|" and comparing with the URL expects a single argument: the website address
    // itself.
    EXPECT_EQ (calls[0].arguments.joinIntoString ("|"), AboutUsContent::website.toString (true));
    EXPECT_NE (calls[0].sessionLeader, "sh");
}

// A name that cannot be a preset, typed in the save dialog, is answered in the plug-in's
// message window with the reason, and nothing is saved.
TEST_F (MessageWindowsTest, ARefusedPresetNameIsExplainedInTheMessageWindow)
{
    // Skipped when a native dialog is available, because saveInDialogAs finds and clicks the
    // components of JUCE's own dialog.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "drives JUCE's own save dialog; a desktop one is installed";

    setReady();
    openEditor();
    auto& presets = *processor.presetManager;

    // 252 letters plus ".fxb" make 256 bytes, one more than the 255 the message names.
    const std::pair<juce::String, juce::String> cases[] = {
        { "~Mix.fxb", "A preset name cannot begin with \"~\"." },
        { juce::String::repeatedString ("n", 252) + ".fxb",
          "The preset name is too long: a file or folder name can hold at most 255 bytes, with \".fxb\"." },
        { "Live\\Mix.fxb", "A preset name cannot contain \"\\\"." },
    };

    // Nothing is saved in any case, so every case starts from the same empty preset list.
    for (const auto& [fileName, reason] : cases)
    {
        SCOPED_TRACE (reason);
        auto* save = findBelow<juce::TextButton> (*surface().presetPanel,
                                                  [] (juce::TextButton& button) { return button.getButtonText() == "Save"; });
        ASSERT_NE (save, nullptr);
        save->triggerClick();
        saveInDialogAs (fileName);

        ASSERT_TRUE (pumpUntil ([] { return windowsOfType<InfoWindow>().size() == 1; }));
        // The title and text are checked by the fixture helper against this case's reason.
        expectOneInfoWindow ("Preset not saved", reason);
        EXPECT_TRUE (presets.getAllPresets().isEmpty());
        EXPECT_TRUE (presets.currentPreset.toString().isEmpty());
        // Closed before the next case: a message arriving while this window is open would not
        // replace it, and the next case would not see its own reason.
        windowsOfType<InfoWindow>()[0]->closeButtonPressed();
    }
}
