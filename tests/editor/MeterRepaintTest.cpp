// What the open window draws while its needles tick: the window is on the desktop of the
// test's X server, and each meter face counts how often it is rendered (an image effect
// runs once for each rendering of the component it is set on).

#include "EditorFixture.h"

#include "support/MessagePump.h"

namespace
{
// Passes the rendering through unchanged and counts it.
struct RenderCounter : juce::ImageEffectFilter
{
    void applyEffect (juce::Image& image, juce::Graphics& g, float, float alpha) override
    {
        ++renders;
        g.setOpacity (alpha);
        g.drawImageAt (image, 0, 0);
    }

    int renders = 0;
};

class MeterRepaintTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        setParameter ("22", 1.0f);
        setReady();
        openEditor();
        window->setSize (1200, 693);
        window->addToDesktop (0);
        window->setVisible (true);
        surface().vuMeter1->setComponentEffect (&face1);
        surface().vuMeter2->setComponentEffect (&face2);
        ASSERT_TRUE (pumpUntil ([this] { return face1.renders > 0 && face2.renders > 0; }))
            << "the window is not drawn on the desktop";
        pumpFor (300);
    }

    void TearDown() override
    {
        surface().vuMeter1->setComponentEffect (nullptr);
        surface().vuMeter2->setComponentEffect (nullptr);
        window->removeFromDesktop();
    }

    int faceRenders() const { return face1.renders + face2.renders; }

    RenderCounter face1, face2;
};
} // namespace

// A unit that reports nothing new leaves the needles still, and nothing is drawn again.
TEST_F (MeterRepaintTest, StillNeedlesDrawNothing)
{
    const auto before = faceRenders();
    pumpFor (1500); // more than ten needle ticks

    EXPECT_EQ (faceRenders(), before);
}

// Needles that move on every tick are drawn over the faces as they were rendered; the
// faces themselves are not rendered again, let alone stretched from their pictures.
TEST_F (MeterRepaintTest, MovingNeedlesLeaveTheFacesAsRendered)
{
    const auto before = faceRenders();
    const auto start = juce::Time::getMillisecondCounter();
    int step = 0;

    while (juce::Time::getMillisecondCounter() - start < 1500)
    {
        state().setProperty (Ids::COMP, -800 * (step % 20), nullptr);
        state().setProperty ("COMP_R", -800 * ((step + 7) % 20), nullptr);
        ++step;
        pumpFor (50);
    }

    EXPECT_GT (surface().needle1->currentValue, -16000.0f);
    EXPECT_EQ (faceRenders(), before) << "after " << step << " meter values";
}
