// The settings panel's sound switch: off silences at once and lasts, under
// the key-value key "Sound" (1 on, 0 off, missing on).

#include "home/SoundSwitch.h"
#include "home/HomeFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/storage/BuiltInResources.h"

namespace ph::test {
namespace {

class SoundSwitchTest : public HomeFixture {
protected:
    // Found anew on each call, so the helpers follow the switch of the current screen after a
    // reload.
    SoundSwitch& Switch() { return *h.engine.FindComponent<SoundSwitch>(true); }
    std::string Label() { return Switch().object().GetFirstInChildren<Text>(true)->text; }
    // The knob's place is read from its left anchor: 0 when off, 0.5 when on.
    float KnobX() {
        return Switch().object().FindChild("Knob")->Require<UiRect>().lowerLeftAnchor.x;
    }
    // A sound on the screen, playing.
    AudioSource& Playing() {
        // With playOnLoad off, the explicit Play is the one request this source makes, which keeps
        // the counts in the tests exact. Looping keeps it sounding until something stops it.
        auto* source = h.engine.CreateObject("Sound")->Add<AudioSource>();
        source->playOnLoad = false;
        source->loop = true;
        source->clip = BuiltInResources::Load<AudioClip>("Sounds/DM-CGS-32");
        source->Play();
        return *source;
    }
    RecordingAudioOutput& out = AudioOutput::Headless();
};

TEST_F(SoundSwitchTest, OffSilencesAtOnceAndLastsOnAsPressedAgain) {
    Open();
    EXPECT_FALSE(KeyValueStore::HasKey("Sound"));
    EXPECT_EQ(Label(), "Sound: on") << "a missing key is on";
    AudioSource& sound = Playing();
    ASSERT_EQ(out.played().size(), 1u);
    // Drops the play just recorded, so that what follows the toggle can be counted from zero.
    out.Clear();

    Switch().Toggle();
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(KeyValueStore::GetInt("Sound", -1), 0);
    EXPECT_EQ(Label(), "Sound: off");
    EXPECT_EQ(KnobX(), 0);
    // Requests hold stops as well as plays; the single one here must be a stop for the voice that
    // was sounding.
    ASSERT_EQ(out.requests().size(), 1u);
    EXPECT_FALSE(out.requests()[0].play) << "what sounded is stopped";
    EXPECT_EQ(out.requests()[0].voiceId, sound.voiceId());
    sound.Play();
    EXPECT_TRUE(out.played().empty()) << "nothing plays while off";

    h.engine.LoadScreen("Start");
    h.Step(2);
    EXPECT_EQ(Label(), "Sound: off") << "the choice lasts";
    EXPECT_TRUE(AudioOutput::Muted());

    Switch().Toggle();
    EXPECT_EQ(KeyValueStore::GetInt("Sound", -1), 1);
    EXPECT_EQ(Label(), "Sound: on");
    EXPECT_EQ(KnobX(), 0.5f);
    Playing();
    // One play since the Clear above: the Play made while muted was dropped and not kept for
    // later.
    EXPECT_EQ(out.played().size(), 1u);
}

// Of the stored numbers tried, only 0 mutes; 7 counts as on. As 7 follows the muted case, it also
// shows that ApplyStored lifts a mute as well as setting one.
TEST_F(SoundSwitchTest, TheStoredChoiceHoldsFromTheStartOfARun) {
    struct Case {
        int stored; // -1: no key
        bool muted;
    } cases[] = {{-1, false}, {1, false}, {0, true}, {7, false}};
    for (const Case& c : cases) {
        // Clears the previous case's value, so that -1 really means no key.
        KeyValueStore::DeleteAll();
        if (c.stored >= 0) {
            KeyValueStore::SetInt("Sound", c.stored);
        }
        SoundSwitch::ApplyStored();
        EXPECT_EQ(AudioOutput::Muted(), c.muted) << c.stored;
    }
    KeyValueStore::SetString("Sound", "off");
    EXPECT_TRUE(SoundSwitch::StoredOn()) << "a value of another type reads as missing";
}

// Erasing removes the stored 0, and a missing key reads as on; both the output and the label must
// follow without a new run.
TEST_F(SoundSwitchTest, ErasingAllDataTurnsTheSoundOnAgain) {
    KeyValueStore::SetInt("Sound", 0);
    Open();
    EXPECT_TRUE(AudioOutput::Muted());
    ui->DeleteAllDataButton();
    h.Step(2);
    EXPECT_FALSE(AudioOutput::Muted());
    EXPECT_EQ(Label(), "Sound: on");
}

} // namespace
} // namespace ph::test
