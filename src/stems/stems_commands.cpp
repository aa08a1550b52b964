#include "stems/stems_commands.h"

namespace wavelorn::stems {

using bridge::Answer;
using bridge::Json;
using bridge::Request;
using bridge::RunOn;

void add_stems_commands(bridge::CommandTable& table, StemService& service) {
  // A first check waits for the tool to load (up to its time limit), and a separation asks for
  // the status first: both wait on the pool for blocking work, never holding up file commands.
  table.add("stems_status", RunOn::waiting, [&service](const Request&) -> Result<Answer> { return service.status(); });

  // The song arrives as raw bytes; its description in headers.
  table.add(
      "stems_separate", RunOn::waiting,
      [&service](const Request& request) -> Result<Answer> {
        SongRequest song;
        song.mode = request.header("mode").value_or(song.mode);
        song.name = request.header("name").value_or(song.name);
        song.format = request.header("format").value_or(song.format);
        const bool fresh = request.header("fresh") == "1";
        const auto* raw = request.raw();
        return bridge::as_answer(service.separate(song, fresh, raw ? &raw->bytes : nullptr));
      },
      bridge::max_page_bytes);

  // Reads the index and may rewrite it (synced to disk): work for a worker, not the window.
  table.add("stems_lookup", RunOn::worker, [&service](const Request& request) -> Result<Answer> {
    auto digest = request.text_arg("digest");
    if (!digest) return std::move(digest).take_error();
    SongRequest song;
    song.mode = request.optional_text_arg("mode").value_or(song.mode);
    song.name = request.optional_text_arg("name").value_or(song.name);
    song.format = request.optional_text_arg("format").value_or(song.format);
    return bridge::as_answer(service.lookup(*digest, song));
  });

  table.add("stems_job", RunOn::window_thread, [&service](const Request& request) -> Result<Answer> {
    auto id = request.text_arg("id");
    if (!id) return std::move(id).take_error();
    return bridge::as_answer(service.job(*id));
  });

  table.add("stems_file", RunOn::worker, [&service](const Request& request) -> Result<Answer> {
    auto id = request.text_arg("id");
    if (!id) return std::move(id).take_error();
    auto stem = request.text_arg("stem");
    if (!stem) return std::move(stem).take_error();
    return bridge::as_answer(service.file(*id, *stem));
  });
}

}  // namespace wavelorn::stems
