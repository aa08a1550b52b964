#include "platform/linux/alsa_midi_bytes.h"

#include <memory>

namespace wavelorn::platform {

std::optional<std::vector<std::uint8_t>> midi_message_bytes(const snd_seq_event_t& event) {
  // SysEx is long, of no use to a mapping, and might come in pieces.
  if (event.type == SND_SEQ_EVENT_SYSEX) return std::nullopt;
  snd_midi_event_t* raw = nullptr;
  if (snd_midi_event_new(16, &raw) < 0) return std::nullopt;
  const std::unique_ptr<snd_midi_event_t, decltype(&snd_midi_event_free)> decoder(raw, &snd_midi_event_free);
  snd_midi_event_no_status(decoder.get(), 1);
  unsigned char bytes[16];
  snd_seq_event_t copy = event;  // the decoder's signature takes a mutable event
  const long count = snd_midi_event_decode(decoder.get(), bytes, sizeof bytes, &copy);
  if (count <= 0) return std::nullopt;
  return std::vector<std::uint8_t>(bytes, bytes + count);
}

}  // namespace wavelorn::platform
