// The system's MIDI inputs through the ALSA sequencer, read on the window thread's event loop.
#include <alsa/asoundlib.h>
#include <glib-unix.h>

#include <map>
#include <set>
#include <utility>

#include "platform/linux/alsa_midi_bytes.h"
#include "platform/midi_input.h"

namespace wavelorn::platform {

namespace {

using Address = std::pair<int, int>;  // client, port

// Owns the sequencer handle from construction on. Events are reported from the event loop, except
// the first port list, which start() reports before it returns.
class AlsaMidiInput final : public MidiInput {
 public:
  AlsaMidiInput(snd_seq_t* seq, int own_port, MidiEvents events)
      : seq_(seq), own_client_(snd_seq_client_id(seq)), own_port_(own_port), events_(std::move(events)) {}

  ~AlsaMidiInput() override {
    // The sources go first: their callbacks hold this object, and their descriptors belong to the
    // handle closed next.
    for (guint source : sources_) g_source_remove(source);
    snd_seq_close(seq_);
  }

  // Announcements are connected before the first scan, so a port that appears in between is either
  // found by the scan or announced afterwards. On failure the destructor does the cleaning up.
  Status start() {
    // Controllers plugged in or out are announced here.
    if (int error = snd_seq_connect_from(seq_, own_port_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        error < 0) {
      return fail(std::string("cannot follow MIDI ports being plugged in: ") + snd_strerror(error));
    }
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count));
    snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
    for (const pollfd& fd : fds) sources_.push_back(g_unix_fd_add(fd.fd, G_IO_IN, &AlsaMidiInput::on_readable, this));
    rescan();
    return ok_status();
  }

 private:
  static gboolean on_readable(gint, GIOCondition, gpointer data) {
    static_cast<AlsaMidiInput*>(data)->read_events();
    return G_SOURCE_CONTINUE;
  }

  void read_events() {
    // A burst of announcements leads to one rescan, after the queue is drained. Messages read in
    // the same pass are therefore reported before the new port list.
    bool ports_changed = false;
    snd_seq_event_t* event = nullptr;
    int left;
    // -EAGAIN: nothing more now; -ENOSPC: the kernel's queue overran and dropped events.
    while ((left = snd_seq_event_input(seq_, &event)) >= 0 || left == -ENOSPC) {
      // An overrun returns an error without an event; the loop goes on to read what is still
      // queued.
      if (!event) continue;
      if (event->source.client == SND_SEQ_CLIENT_SYSTEM) {
        ports_changed = true;
        continue;
      }
      if (auto bytes = midi_message_bytes(*event)) {
        events_.message(port_id({event->source.client, event->source.port}), std::move(*bytes));
      }
    }
    if (ports_changed) rescan();
  }

  // Port lists and messages both use this form, so a message can be matched to its port: {20, 0}
  // becomes "20:0".
  static std::string port_id(Address address) {
    return std::to_string(address.first) + ":" + std::to_string(address.second);
  }

  // Every readable port but ours and the system's, each connected to ours once.
  void rescan() {
    // Sorted by client, then port, so an unchanged set of ports gives the same order on each scan
    // and can be compared with the last list.
    std::map<Address, std::string> found;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // Each query looks for the next higher number, so -1 makes the search start at 0; the port
    // query below does the same for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
      const int id = snd_seq_client_info_get_client(client);
      if (id == own_client_ || id == SND_SEQ_CLIENT_SYSTEM) continue;
      snd_seq_port_info_set_client(port, id);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(seq_, port) >= 0) {
        const unsigned caps = snd_seq_port_info_get_capability(port);
        const unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        // Both bits are required: a port that can be read but does not allow subscriptions could
        // not be connected to ours.
        if ((caps & readable) != readable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
        found.emplace(Address{id, snd_seq_port_info_get_port(port)}, snd_seq_port_info_get_name(port));
      }
    }
    for (const auto& [address, name] : found) {
      // A port that cannot be connected is not recorded, so it stays out of the list and is tried
      // again at the next rescan.
      if (!connected_.count(address) && snd_seq_connect_from(seq_, own_port_, address.first, address.second) >= 0) {
        connected_.insert(address);
      }
    }
    // A port that went away took its connection with it.
    std::erase_if(connected_, [&](const Address& address) { return !found.count(address); });
    std::vector<MidiPort> ports;
    for (const auto& [address, name] : found) {
      if (connected_.count(address)) ports.push_back({port_id(address), name});
    }
    // The first list is reported even when it is empty; comparing alone would hold it back,
    // because shown_ starts empty too.
    if (shown_once_ && ports == shown_) return;
    shown_once_ = true;
    shown_ = ports;
    events_.ports(std::move(ports));
  }

  snd_seq_t* seq_;
  int own_client_;
  int own_port_;
  MidiEvents events_;
  std::vector<guint> sources_;
  std::set<Address> connected_;
  std::vector<MidiPort> shown_;
  bool shown_once_ = false;
};

// The library's own diagnostics would go to standard error beside the program's reason.
void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

Result<std::unique_ptr<MidiInput>> open_system_midi(MidiEvents events) {
  snd_lib_error_set_handler(&quiet);
  snd_seq_t* seq = nullptr;
  // Non-blocking mode is what ends the loop in read_events(): with nothing queued, a blocking read
  // would hold up the window thread.
  if (int error = snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK); error < 0) {
    return fail(std::string("MIDI input is not available: cannot open the ALSA sequencer (") + snd_strerror(error) +
                ")");
  }
  snd_seq_set_client_name(seq, "Wavelorn");
  // Others cannot connect to it: the program chooses what it listens to.
  const int port =
      snd_seq_create_simple_port(seq, "Wavelorn input", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) {
    // No object owns the handle yet, so it is closed by hand.
    snd_seq_close(seq);
    return fail(std::string("MIDI input is not available: ") + snd_strerror(port));
  }
  auto input = std::make_unique<AlsaMidiInput>(seq, port, std::move(events));
  // The input now owns the handle, so returning the error destroys it and closes the sequencer.
  if (auto started = input->start(); !started) return std::move(started).take_error();
  return std::unique_ptr<MidiInput>(std::move(input));
}

}  // namespace wavelorn::platform
