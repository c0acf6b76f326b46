// Voice notes on the stand-in microphone and speaker at the main loop's
// virtual pace: the AMR file of a recording, its level samples, the time
// limit and the codes, and playback through the WAV conversion.

#include "clientlib/VoiceNotes.h"
#include "platform/audio/WavFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"
#include "tests/clientlib/FacadeFixture.h"
#include "tests/media/Signals.h"

#include <filesystem>
#include <fstream>

namespace {

// Time moves only when a test calls loop().advance, so each wait below is an exact number of
// virtual seconds. The microphone plays a steady tone unless a test replaces it, which gives every
// recording a known signal.
class VoiceNoteTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        platform::MainLoop::shared().setVirtualClock(true);
        audio->setMicrophone(std::make_shared<platform::ToneSource>(440.0, 0.5));
        messages = device->messageManager();
    }
    std::shared_ptr<RVVoiceMessageBody> body(const std::string& name) {
        return std::make_shared<RVVoiceMessageBody>((platform::Paths::temporaryDirectory() / name).string(), name);
    }
    // Records for the given seconds of the virtual clock and stops.
    Outcome<std::shared_ptr<RVVoiceMessageBody>> record(const std::shared_ptr<RVVoiceMessageBody>& note,
                                                        double seconds) {
        // The two completions answer different events: the start's is called when the time limit
        // ends the recording or the start fails, the stop's carries the result of a recording
        // ended by hand. A start that answered here would mean one of those two cases.
        Outcome<std::shared_ptr<RVVoiceMessageBody>> started, stopped;
        messages->startVoiceRecording(note, started.completion());
        loop().advance(seconds);
        messages->stopVoiceRecording(stopped.completion());
        // The stop's answer arrives through the main loop, so callers may look at the returned
        // outcome only after this half second.
        loop().advance(0.5);
        EXPECT_EQ(started.calls, 0) << "the start's completion waits for the time limit";
        return stopped;
    }
    static platform::MainLoop& loop() { return platform::MainLoop::shared(); }
    std::shared_ptr<RVMessageManagerImplement> messages;
};

TEST_F(VoiceNoteTest, ARecordingOfThreeSecondsIsAnAmrFileOf650BytesASecond) {
    auto note = body("three.amr");
    auto stopped = record(note, 3.0);
    ASSERT_EQ(stopped.calls, 1);
    EXPECT_EQ(stopped.error().errorCode, 200);
    EXPECT_EQ(stopped.arg<0>(), note);
    EXPECT_EQ(note->duration, 3);
    // A frame covers 20 ms, so 3 s make 150 frames. Each takes 13 bytes, one of header and twelve
    // of speech, and the file opens with the 6 bytes of the magic: 6 + 150 * 13 = 1956.
    EXPECT_EQ(std::filesystem::file_size(note->localPath), 6u + 150u * 13u);
    std::ifstream in(note->localPath, std::ios::binary);
    std::string magic(6, '\0');
    in.read(magic.data(), 6);
    EXPECT_EQ(magic, "#!AMR\n");
    // The byte after the magic is the header of the first frame. Its mode bits are zero, the
    // lowest rate, and only the quality bit is set.
    EXPECT_EQ(in.get(), 0x04) << "4.75 kbit/s frames";

    // One level every 0.01 s gives about 300 in three seconds; the bound leaves room for a few at
    // either end.
    ASSERT_GE(delegate->levels.size(), 290u) << "a level every 0.01 s";
    EXPECT_GT(delegate->levels.back(), delegate->levels.front()) << "the low-pass value rises towards the tone's";
    EXPECT_LT(delegate->levels.back(), 1.0);
    // The old level 0.5 keeps a weight of 0.95 and the new measurement adds 0.05, so the expected
    // result is 0.525.
    EXPECT_DOUBLE_EQ(lowPassLevel(0.5, 0.0), 0.05 + 0.95 * 0.5);
}

TEST_F(VoiceNoteTest, TheNoiseOfTheMicrophoneIsSuppressedInTheNote) {
    const auto noise = media_test::whiteNoise(8000 * 3, 0.05);
    audio->setMicrophone(std::make_shared<platform::SampleSource>(platform::WavData{8000, noise}, true));
    auto note = body("noise.amr");
    ASSERT_EQ(record(note, 3.0).error().errorCode, 200);
    const auto decoded = decodeAmrFile(note->localPath);
    ASSERT_TRUE(decoded);
    // Keeps subspan(8000) below within range and leaves at least one second of samples to measure.
    ASSERT_GE(decoded->size(), 2u * 8000u);
    // The suppressor learns the noise during the first second.
    const auto later = std::span(*decoded).subspan(8000);
    // -6 dB is about half the amplitude, so what is left after the first second must have less
    // than half the level of the noise fed in.
    EXPECT_LT(media_test::db(media_test::rms(later) / media_test::rms(noise)), -6.0);
}

TEST_F(VoiceNoteTest, EndsByItselfAtSixtySeconds) {
    auto note = body("long.amr");
    Outcome<std::shared_ptr<RVVoiceMessageBody>> started;
    messages->startVoiceRecording(note, started.completion());
    loop().advance(60.0);
    // The recording is already over at the limit, while its completion follows half a second
    // later; between the two isRecording is false and nobody has been told yet.
    EXPECT_FALSE(messages->isRecording());
    EXPECT_EQ(started.calls, 0) << "half a second after the end";
    loop().advance(0.5);
    ASSERT_EQ(started.calls, 1);
    EXPECT_EQ(started.error().errorCode, 170006);
    EXPECT_EQ(note->duration, 60);
}

TEST_F(VoiceNoteTest, ReportsTheCodesOfRecordingsThatCannotBeSent) {
    Outcome<std::shared_ptr<RVVoiceMessageBody>> none;
    messages->stopVoiceRecording(none.completion());
    loop().advance(0.5);
    ASSERT_EQ(none.calls, 1);
    EXPECT_EQ(none.error().errorCode, 170007);
    EXPECT_EQ(none.arg<0>(), nullptr);

    auto shortNote = body("short.amr");
    // Half a second is refused as too short, while the 1.5 s recording further down gets past that
    // check and fails for another reason.
    auto tooShort = record(shortNote, 0.5);
    ASSERT_EQ(tooShort.calls, 1);
    EXPECT_EQ(tooShort.error().errorCode, 170008);

    Outcome<std::shared_ptr<RVVoiceMessageBody>> first, second, stopped;
    auto note = body("twice.amr");
    messages->startVoiceRecording(note, first.completion());
    // The refused second start must leave the first recording running, as the stop below still
    // acts on it.
    messages->startVoiceRecording(body("other.amr"), second.completion());
    EXPECT_EQ(second.calls, 0) << "never inside the call";
    loop().advance(1.5);
    ASSERT_EQ(second.calls, 1);
    EXPECT_EQ(second.error().errorCode, 170005);
    // With the file gone the stop has nothing to deliver: it answers 170011 although the recording
    // was long enough.
    std::filesystem::remove(note->localPath);
    messages->stopVoiceRecording(stopped.completion());
    loop().advance(0.5);
    ASSERT_EQ(stopped.calls, 1);
    EXPECT_EQ(stopped.error().errorCode, 170011);

    // A recording that cannot start says so instead of never answering.
    Outcome<std::shared_ptr<RVVoiceMessageBody>> noPath, unwritable;
    messages->startVoiceRecording(std::make_shared<RVVoiceMessageBody>(), noPath.completion());
    messages->startVoiceRecording(body("no-such-folder/note.amr"), unwritable.completion());
    // Both starts have failed by now. The second one answers 170011 and not 170005, so the failed
    // start before it did not leave the recorder marked as busy.
    loop().advance(0.5);
    ASSERT_EQ(noPath.calls, 1);
    EXPECT_EQ(noPath.error().errorCode, 170002);
    ASSERT_EQ(unwritable.calls, 1);
    EXPECT_EQ(unwritable.error().errorCode, 170011);
    EXPECT_FALSE(messages->isRecording());
}

TEST_F(VoiceNoteTest, PlaysARecordingThroughItsWavConversion) {
    auto note = body("played.amr");
    record(note, 3.0);
    const std::string speaker = (platform::Paths::temporaryDirectory() / "speaker.wav").string();
    audio->setSpeakerFile(speaker);
    Outcome<> played;
    messages->playVoiceMessage(note, [&played](const RVError& error) { played.completion()(error); });
    loop().advance(2.0);
    EXPECT_EQ(played.calls, 0);
    // The note lasts 3 s: it is still playing after 2.0 s and has ended after 3.5 s.
    loop().advance(1.5);
    ASSERT_EQ(played.calls, 1);
    EXPECT_EQ(played.error().errorCode, 200);

    auto converted = platform::readWav((platform::Paths::temporaryDirectory() / "tempPlaying.wav").string());
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->sampleRate, 8000);
    // Each of the 150 frames decodes to 160 samples, 24000 in all, which is 3 s at 8000 Hz.
    EXPECT_EQ(converted->samples.size(), 150u * 160u);
    auto heard = platform::readWav(speaker);
    ASSERT_TRUE(heard);
    // std::equal reads as many samples from the speaker's file as the converted one has, so the
    // speaker's must not be shorter. It may be longer.
    ASSERT_GE(heard->samples.size(), converted->samples.size());
    EXPECT_TRUE(std::equal(converted->samples.begin(), converted->samples.end(), heard->samples.begin()))
        << "the speaker played the converted file";
    // The comparison above would also hold for two silent files, so the mean absolute sample value
    // shows that there is sound in them.
    double energy = 0;
    for (std::int16_t sample : converted->samples) energy += std::abs(sample);
    EXPECT_GT(energy / static_cast<double>(converted->samples.size()), 1000.0) << "the tone came through the codec";

    Outcome<> missing;
    messages->playVoiceMessage(body("missing.amr"), [&missing](const RVError& error) { missing.completion()(error); });
    EXPECT_EQ(missing.calls, 0);
    loop().advance(0.5);
    ASSERT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.error().errorCode, 170011);

    // Nothing can play while the audio device records: that is said at once
    // instead of a completion that never comes.
    Outcome<std::shared_ptr<RVVoiceMessageBody>> recording;
    messages->startVoiceRecording(body("meanwhile.amr"), recording.completion());
    Outcome<> busy;
    messages->playVoiceMessage(note, [&busy](const RVError& error) { busy.completion()(error); });
    loop().advance(0.5);
    ASSERT_EQ(busy.calls, 1);
    EXPECT_EQ(busy.error().errorCode, 170011);
    // Ends the recording started above, which is still running. Nobody waits for this answer, so
    // the completion is null.
    messages->stopVoiceRecording(nullptr);
    loop().advance(0.5);
}

TEST_F(VoiceNoteTest, StoppingPlaybackDropsItsCompletion) {
    auto note = body("stopped.amr");
    record(note, 2.0);
    int calls = 0;
    messages->playVoiceMessage(note, [&calls](const RVError&) { ++calls; });
    loop().advance(0.5);
    messages->stopPlayingVoiceMessage();
    // Runs to 3.5 s after the start, well past the natural end of the 2 s note, where a completion
    // that was kept would have been called.
    loop().advance(3.0);
    EXPECT_EQ(calls, 0);
}

}  // namespace
