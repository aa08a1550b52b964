#pragma once
// Stem separation: the page sends a song as WAV bytes, the host runs the separation tool as a
// job (one AI tool at a time) and remembers each finished separation, so the same audio in the
// same mode is never separated twice unless the page asks for a fresh run.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "python_tools/input_file.h"
#include "python_tools/tool_context.h"
#include "python_tools/tool_status.h"
#include "stems/job.h"
#include "stems/modes.h"
#include "stems/stems_index.h"

namespace wavelorn::stems {

// Which song, how: as the page names them.
struct SongRequest {
  std::string name = "song";
  std::string mode = "4";
  std::string format = "wav";  // anything but "mp3" means WAV
};

class StemService {
 public:
  explicit StemService(python_tools::ToolContext& tools) : tools_(tools) {}
  ~StemService();  // waits for the runs it started
  StemService(const StemService&) = delete;
  StemService& operator=(const StemService&) = delete;

  // Whether the separation tool can run; a positive answer is remembered for the run.
  Json status();
  // After an add-on installer started or the add-ons were removed.
  void forget_status() { remembered_.forget(); }

  // A job record: a reused earlier result (done at once) unless `fresh`, else a new queued job.
  // `audio` is null when the page sent named arguments instead of file data.
  Result<Json> separate(const SongRequest& song, bool fresh, const std::vector<std::uint8_t>* audio);
  // An earlier result for the audio with this SHA-1 digest as a done job record, or null.
  Result<Json> lookup(std::string_view digest, const SongRequest& song);
  Result<Json> job(std::string_view id) const;
  // The bytes of one stem of a done job.
  Result<std::vector<std::uint8_t>> file(std::string_view id, std::string_view stem) const;

 private:
  struct Separation {
    std::string key;
    const SeparationMode* mode;
    std::string name;
    std::string format;
  };

  std::optional<IndexEntry> find_earlier(const Separation& what);
  Json reuse(const Separation& what, const IndexEntry& earlier);
  void run(Job& job, python_tools::ToolLock::Place place, std::shared_ptr<python_tools::InputFile> input,
           const Separation& what);

  python_tools::ToolContext& tools_;
  python_tools::RememberedStatus remembered_;
  JobTable jobs_;
  StemsIndex index_;

  // A run started and not yet ended, counted for the destructor.
  class RunCount {
   public:
    explicit RunCount(StemService& service);
    ~RunCount();
    RunCount(const RunCount&) = delete;
    RunCount& operator=(const RunCount&) = delete;

   private:
    StemService& service_;
  };

  std::mutex runs_mutex_;
  std::condition_variable runs_ended_;
  int runs_ = 0;
};

}  // namespace wavelorn::stems
