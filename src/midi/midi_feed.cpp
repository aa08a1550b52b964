/*
 * Queues MIDI port lists and messages as JSON entries until the page asks for them. The opener's
 * callbacks add entries, and an ask takes the whole queue in one answer. An ask that finds the
 * queue empty is kept, and the next entry to arrive answers it.
 */
#include "midi/midi_feed.h"

#include <utility>

namespace wavelorn::midi {

void MidiFeed::next(bridge::Answerer answer) {
  if (!input_) {
    auto opened = open_({[this](std::vector<platform::MidiPort> ports) {
                           bridge::Json list = bridge::Json::array();
                           for (auto& port : ports) list.push_back({{"id", port.id}, {"name", port.name}});
                           arrived({{"ports", std::move(list)}});
                         },
                         [this](const std::string& port, std::vector<std::uint8_t> bytes) {
                           arrived({{"port", port}, {"data", std::move(bytes)}});
                         }});
    // A failed open leaves input_ null, so the next ask tries again.
    if (!opened) return answer(std::move(opened).take_error());
    input_ = std::move(opened.value());
  }
  if (asking_) std::exchange(asking_, std::nullopt).value()(bridge::Answer(bridge::Json::array()));
  asking_ = std::move(answer);
  if (!waiting_.empty()) answer_waiting();
}

void MidiFeed::arrived(bridge::Json entry) {
  // Dropping one entry before adding one holds the queue at 65536.
  if (waiting_.size() == max_waiting) waiting_.pop_front();
  waiting_.push_back(std::move(entry));
  if (asking_) answer_waiting();
}

void MidiFeed::answer_waiting() {
  bridge::Json list = bridge::Json::array();
  for (auto& entry : waiting_) list.push_back(std::move(entry));
  waiting_.clear();
  // Callers must have checked that an ask is pending; value() throws otherwise.
  std::exchange(asking_, std::nullopt).value()(bridge::Answer(std::move(list)));
}

void add_midi_commands(bridge::CommandTable& commands, MidiFeed& feed) {
  commands.add_later("midi_next",
                     [&feed](const bridge::Request&, bridge::Answerer answer) { feed.next(std::move(answer)); });
}

}  // namespace wavelorn::midi
