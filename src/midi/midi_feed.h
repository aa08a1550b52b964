#pragma once
// The MIDI input as the page sees it: `midi_next` answers the ports and messages that arrived
// since the page last asked, in arrival order and one entry per message, or waits until one
// arrives. The input is opened when the page first asks.
//
// Each answer is a list of entries:
//   {"ports": [{"id": "20:0", "name": "Knobs"}, ...]}   the readable ports, now
//   {"port": "20:0", "data": [176, 7, 100]}              one whole message

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "bridge/command_table.h"
#include "platform/midi_input.h"

namespace wavelorn::midi {

class MidiFeed {
 public:
  explicit MidiFeed(platform::MidiOpener open) : open_(std::move(open)) {}

  // Answers with what has arrived, or once something does. A newer ask answers the older one
  // with an empty list: the page asks again as soon as it has an answer, one ask at a time.
  void next(bridge::Answerer answer);

  // A page that stops asking must not fill the memory: past this many entries the oldest go.
  static constexpr std::size_t max_waiting = 1 << 16;

 private:
  void arrived(bridge::Json entry);
  void answer_waiting();

  platform::MidiOpener open_;
  std::unique_ptr<platform::MidiInput> input_;
  std::deque<bridge::Json> waiting_;
  std::optional<bridge::Answerer> asking_;
};

void add_midi_commands(bridge::CommandTable& commands, MidiFeed& feed);

}  // namespace wavelorn::midi
