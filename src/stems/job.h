#pragma once
// A separation job as the page sees it, and the table of this run's jobs.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace wavelorn::stems {

enum class JobState { queued, running, done, error };

struct JobRecord {
  std::string id;
  std::string name;  // the song name as the page sent it
  std::string mode;
  std::string label;
  JobState state = JobState::queued;
  double progress = 0;
  std::vector<std::string> stems;
  std::optional<std::string> folder;
  std::optional<std::string> device;
  std::optional<std::string> error;
  bool cached = false;  // an earlier result reused
  std::string ext;      // "wav" or "mp3"
  // For reused results: when the first stem's file was written, in ms since 1970 (null when unknown).
  std::optional<std::int64_t> created;
};

// The page's form, keys in their documented order and left out while they have nothing to say;
// `files` (stem -> its file) once the job is done.
Json to_json(const JobRecord& record);

// One job; the runner changes it while the page reads it.
class Job {
 public:
  explicit Job(JobRecord record) : record_(std::move(record)) {}

  JobRecord snapshot() const {
    std::lock_guard lock(mutex_);
    return record_;
  }
  template <class Change>
  void update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(record_);
  }

 private:
  mutable std::mutex mutex_;
  JobRecord record_;
};

// Every job of the run, kept until the program ends.
class JobTable {
 public:
  // The process id and a counter, both in lower-case hexadecimal.
  std::string next_id();
  void insert(std::shared_ptr<Job> job);
  std::shared_ptr<Job> find(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t counter_ = 0;
  std::map<std::string, std::shared_ptr<Job>, std::less<>> jobs_;
};

}  // namespace wavelorn::stems
