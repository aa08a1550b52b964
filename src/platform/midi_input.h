#pragma once
// The system's MIDI inputs, read only: the ports a controller offers and the messages it sends.
// Nothing is ever sent to a controller.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace wavelorn::platform {

struct MidiPort {
  std::string id;    // stable while the port exists
  std::string name;  // as the system names it: plain text, shown as such
  bool operator==(const MidiPort&) const = default;
};

// Called on the window thread.
struct MidiEvents {
  // Every readable port, whenever the set changes (and once when the input opens).
  std::function<void(std::vector<MidiPort>)> ports;
  // One whole message (status byte first, never a running status), SysEx left out.
  std::function<void(const std::string& port, std::vector<std::uint8_t> bytes)> message;
};

// Open for as long as it lives.
class MidiInput {
 public:
  virtual ~MidiInput() = default;
};

using MidiOpener = std::function<Result<std::unique_ptr<MidiInput>>(MidiEvents)>;

// The system's inputs (on Linux the ALSA sequencer): every readable port but the program's own
// and the system's, followed as controllers are plugged in and out.
Result<std::unique_ptr<MidiInput>> open_system_midi(MidiEvents events);

// For tests: ports and messages from a script written to `fifo`, one JSON object a line:
//   {"plug": "1", "name": "Knobs"}   {"unplug": "1"}   {"port": "1", "data": [176, 7, 100]}
Result<std::unique_ptr<MidiInput>> open_scripted_midi(const std::filesystem::path& fifo, MidiEvents events);

}  // namespace wavelorn::platform
