// MIDI ports and messages from a test's script instead of the system's sequencer.
#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <map>
#include <utility>

#include "core/json.h"
#include "platform/midi_input.h"

namespace wavelorn::platform {

namespace {

// Turns lines of JSON read from a descriptor into port lists and messages. The GLib source calls
// on_readable, which cuts whole lines out of pending_ and gives each to run. The object owns the
// descriptor, and the source holds a bare pointer to it.
class ScriptedMidiInput final : public MidiInput {
 public:
  ScriptedMidiInput(int fd, MidiEvents events) : fd_(fd), events_(std::move(events)) {
    source_ = g_unix_fd_add(fd_, G_IO_IN, &ScriptedMidiInput::on_readable, this);
    // The opening report is an empty list, made while the constructor still runs, so the callback
    // is called before the opener has returned the input.
    events_.ports({});
  }
  ~ScriptedMidiInput() override {
    // The source goes first, so the event loop never polls a closed descriptor or calls a
    // destroyed object.
    g_source_remove(source_);
    ::close(fd_);
  }

 private:
  static gboolean on_readable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<ScriptedMidiInput*>(data);
    char chunk[65536];
    const ssize_t got = ::read(self->fd_, chunk, sizeof chunk);
    if (got > 0) self->pending_.append(chunk, static_cast<std::size_t>(got));
    // A read can end in the middle of a line; the rest stays in pending_ until its newline
    // arrives.
    for (std::size_t end; (end = self->pending_.find('\n')) != std::string::npos;) {
      // With exceptions off, text that isn't JSON parses to a discarded value, which run ignores
      // because it isn't an object.
      self->run(Json::parse(self->pending_.substr(0, end), nullptr, false));
      self->pending_.erase(0, end + 1);
    }
    return G_SOURCE_CONTINUE;
  }

  void run(const Json& step) {
    if (!step.is_object()) return;
    if (step.contains("plug") && step["plug"].is_string()) {
      // Plugging an id that is already present replaces its name.
      ports_[step["plug"]] = step.value("name", std::string());
      return tell_ports();
    }
    if (step.contains("unplug") && step["unplug"].is_string()) {
      ports_.erase(step["unplug"].get<std::string>());
      return tell_ports();
    }
    const auto port = ports_.find(step.value("port", std::string()));
    if (port == ports_.end() || !step.contains("data") || !step["data"].is_array()) return;
    std::vector<std::uint8_t> bytes;
    for (const Json& byte : step["data"]) {
      // One bad value, such as 256, -1 or 7.5, drops the whole message.
      if (!byte.is_number_unsigned() || byte.get<unsigned>() > 0xFF) return;
      bytes.push_back(static_cast<std::uint8_t>(byte.get<unsigned>()));
    }
    // As the sequencer gives them: whole messages with their status byte, SysEx left out.
    if (bytes.empty() || bytes[0] < 0x80 || bytes[0] == 0xF0) return;
    // [176, 7, 100] gets here, while [7, 100] doesn't, because 7 is below 0x80.
    events_.message(port->first, std::move(bytes));
  }

  void tell_ports() {
    std::vector<MidiPort> ports;
    for (const auto& [id, name] : ports_) ports.push_back({id, name});
    events_.ports(std::move(ports));
  }

  int fd_;
  MidiEvents events_;
  guint source_ = 0;
  std::string pending_;
  std::map<std::string, std::string> ports_;
};

}  // namespace

Result<std::unique_ptr<MidiInput>> open_scripted_midi(const std::filesystem::path& fifo, MidiEvents events) {
  // Read and write: the script's writers may come and go without the input ever seeing its end.
  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("cannot open the MIDI script " + fifo.string());
  return std::unique_ptr<MidiInput>(std::make_unique<ScriptedMidiInput>(fd, std::move(events)));
}

}  // namespace wavelorn::platform
