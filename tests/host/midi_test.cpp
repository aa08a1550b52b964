// MIDI input: the sequencer's events as the messages they stand for, and `midi_next` answering
// the page what arrived, in order, when it arrives.
#include <gtest/gtest.h>

#include <optional>

#include "bridge/command_table.h"
#include "host/test_runtime.h"
#include "midi/midi_feed.h"
#include "platform/linux/alsa_midi_bytes.h"

namespace wavelorn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Clears the event before make fills it in, so each case sets only the fields it is about and can
// stand as an expression in a table.
snd_seq_event_t event_of(const std::function<void(snd_seq_event_t&)>& make) {
  snd_seq_event_t event{};
  snd_seq_ev_clear(&event);
  make(event);
  return event;
}

TEST(MidiMessageBytes, AreWholeMessagesWithTheirStatusAndNothingForSysExOrAnnouncements) {
  // The event built from this array keeps a pointer to it, not a copy, so the array has to outlive
  // the cases.
  const unsigned char sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  // The status byte is the message kind plus the channel counted from 0: note-on 0x90 on channel
  // 15 gives 0x9F. A note-on with velocity 0 stays a note-on. Pitch bend 0 is the centre, sent as
  // 8192, which splits into the 7-bit halves 0x00 and 0x40, low half first.
  const std::vector<std::pair<snd_seq_event_t, std::optional<Bytes>>> cases = {
      {event_of([](auto& e) { snd_seq_ev_set_controller(&e, 0, 7, 100); }), Bytes{0xB0, 0x07, 0x64}},
      {event_of([](auto& e) { snd_seq_ev_set_noteon(&e, 15, 60, 1); }), Bytes{0x9F, 0x3C, 0x01}},
      {event_of([](auto& e) { snd_seq_ev_set_noteon(&e, 15, 61, 0); }), Bytes{0x9F, 0x3D, 0x00}},
      {event_of([](auto& e) { snd_seq_ev_set_noteoff(&e, 2, 60, 64); }), Bytes{0x82, 0x3C, 0x40}},
      {event_of([](auto& e) { snd_seq_ev_set_pitchbend(&e, 1, 0); }), Bytes{0xE1, 0x00, 0x40}},
      {event_of([](auto& e) { e.type = SND_SEQ_EVENT_CLOCK; }), Bytes{0xF8}},
      {event_of([&](auto& e) { snd_seq_ev_set_sysex(&e, sizeof sysex, const_cast<unsigned char*>(sysex)); }),
       std::nullopt},
      {event_of([](auto& e) { e.type = SND_SEQ_EVENT_PORT_START; }), std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(platform::midi_message_bytes(cases[i].first), cases[i].second) << "case " << i;
  }
  // The same controller twice: the second keeps its status byte (no running status).
  const auto cc = event_of([](auto& e) { snd_seq_ev_set_controller(&e, 0, 7, 101); });
  // With running status the second answer would be just 0x07 0x65, because the status byte 0xB0
  // has not changed.
  EXPECT_EQ(platform::midi_message_bytes(cc), (Bytes{0xB0, 0x07, 0x65}));
  EXPECT_EQ(platform::midi_message_bytes(cc), (Bytes{0xB0, 0x07, 0x65}));
}

const std::string key_text = "00112233445566778899aabbccddeeff";

// The feed behind the command table, with an input the test plays the system for.
class MidiFeedTest : public ::testing::Test {
 protected:
  // The opener uses events_, opened_ and refuse_, which are declared after feed_ and so not yet
  // constructed when feed_ is. That works because the feed calls it on the first ask and not in
  // its constructor.
  MidiFeedTest()
      : runtime_(window_.poster()),
        table_(bridge::AccessKey(key_text), runtime_),
        feed_([this](platform::MidiEvents events) -> Result<std::unique_ptr<platform::MidiInput>> {
          // Counted before the refusal, so failed attempts to open are included.
          ++opened_;
          if (refuse_) return fail("no sequencer here");
          // Keeping the callbacks lets a test send messages later as the system would. The ports
          // are reported during opening, which is why the first ask finds an entry already
          // waiting.
          events_ = std::move(events);
          events_.ports({{"20:0", "Knobs"}});
          return std::make_unique<platform::MidiInput>();
        }) {
    midi::add_midi_commands(table_, feed_);
  }

  // Asks once; the answer lands in the returned slot whenever it comes.
  std::shared_ptr<std::optional<bridge::WireReply>> ask() {
    // The slot is shared with the callback, so it stays alive for a late answer even when the test
    // has dropped its own pointer.
    auto answer = std::make_shared<std::optional<bridge::WireReply>>();
    const std::string body = "{}";
    table_.dispatch({"midi_next", key_text, "application/json", bridge::Bytes(body.begin(), body.end()), {}},
                    [answer](bridge::WireReply reply) { *answer = std::move(reply); });
    return answer;
  }

  // ASSERT macros need a function returning void, so an absent reply is recorded with EXPECT and
  // answered as null. Parsing runs with exceptions off, so a malformed body gives a discarded
  // value that fails the comparison instead of throwing.
  static Json entries(const std::optional<bridge::WireReply>& reply) {
    EXPECT_TRUE(reply.has_value());
    if (!reply) return nullptr;
    EXPECT_EQ(reply->status, 200) << std::string(reply->body.begin(), reply->body.end());
    return Json::parse(reply->body.begin(), reply->body.end(), nullptr, false);
  }

  // Members are constructed in this order: the runtime needs the window's poster, and the table
  // needs the runtime.
  testing::PumpedWindowThread window_;
  runtime::Runtime runtime_;
  bridge::CommandTable table_;
  midi::MidiFeed feed_;
  platform::MidiEvents events_;
  int opened_ = 0;
  bool refuse_ = false;
};

TEST_F(MidiFeedTest, OpensOnTheFirstAskAndAnswersWhatArrivesInOrderOneEntryPerMessage) {
  EXPECT_EQ(opened_, 0);
  EXPECT_EQ(entries(*ask()), Json::parse(R"([{"ports": [{"id": "20:0", "name": "Knobs"}]}])"));
  EXPECT_EQ(opened_, 1);

  // An ask with nothing waiting is answered when a message comes, not before.
  auto waiting = ask();
  EXPECT_FALSE(waiting->has_value());
  events_.message("20:0", {0xB0, 7, 100});
  EXPECT_EQ(entries(*waiting), Json::parse(R"([{"port": "20:0", "data": [176, 7, 100]}])"));

  // What comes while nobody asks waits, unmerged and in order, with the ports as they changed.
  events_.message("20:0", {0xB0, 7, 1});
  events_.message("20:0", {0xB0, 7, 2});
  events_.ports({});
  events_.message("20:0", {0x90, 60, 1});
  // Two values of one controller stay two entries, and the empty port list keeps its place between
  // the messages around it.
  EXPECT_EQ(entries(*ask()), Json::parse(R"([{"port": "20:0", "data": [176, 7, 1]},
                                             {"port": "20:0", "data": [176, 7, 2]},
                                             {"ports": []},
                                             {"port": "20:0", "data": [144, 60, 1]}])"));
  EXPECT_EQ(opened_, 1);
}

TEST_F(MidiFeedTest, ANewerAskReleasesTheOlderWithNothing) {
  // This ask takes the ports entry from opening, so the next one finds nothing waiting and stays
  // open.
  ask();
  auto older = ask();
  auto newer = ask();
  EXPECT_EQ(entries(*older), Json::array());
  EXPECT_FALSE(newer->has_value());
  events_.message("20:0", {0x90, 60, 1});
  // The message goes to the newer ask alone; the older one was already closed with an empty list.
  EXPECT_EQ(entries(*newer).size(), 1u);
}

TEST_F(MidiFeedTest, AnInputThatCannotOpenFailsTheAskWithItsReasonAndIsTriedAgainNextTime) {
  refuse_ = true;
  auto first = ask();
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((*first)->status, 500);
  EXPECT_EQ(std::string((*first)->body.begin(), (*first)->body.end()), "no sequencer here");
  refuse_ = false;
  EXPECT_EQ(entries(*ask()).size(), 1u);
  // One refused and one successful attempt: a failure is not remembered, and the next ask calls
  // the opener again.
  EXPECT_EQ(opened_, 2);
}

}  // namespace
}  // namespace wavelorn
