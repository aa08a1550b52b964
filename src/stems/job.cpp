/*
 * Turns job records into the JSON the page reads and keeps the table of jobs by id. The table's
 * lock covers only the map and the counter; each record has its own lock inside Job, so a lookup
 * never waits for a runner's update.
 */
#include "stems/job.h"

#include <unistd.h>

#include <cstdio>

#include "stems/stem_folders.h"

namespace wavelorn::stems {

namespace {

const char* state_text(JobState state) {
  switch (state) {
    case JobState::queued:
      return "queued";
    case JobState::running:
      return "running";
    case JobState::done:
      return "done";
    case JobState::error:
      return "error";
  }
  return "error";
}

std::string hex(std::uint64_t value) {
  // Sixteen digits for 64 bits, plus the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

Json to_json(const JobRecord& r) {
  Json json{{"id", r.id},
            {"name", r.name},
            {"mode", r.mode},
            {"label", r.label},
            {"state", state_text(r.state)},
            {"progress", r.progress}};
  if (!r.stems.empty()) json["stems"] = r.stems;
  if (r.folder) json["folder"] = *r.folder;
  // Paths appear only once the job is done: the stem list can be set earlier, while the run has
  // not yet ended.
  if (r.state == JobState::done && r.folder) {
    Json& files = json["files"] = Json::object();
    for (const auto& stem : r.stems) files[stem] = stem_file(*r.folder, stem, r.ext).string();
  }
  if (r.device) json["device"] = *r.device;
  if (r.state == JobState::error) json["error"] = r.error.value_or("");
  json["cached"] = r.cached;
  json["ext"] = r.ext;
  if (r.cached) json["created"] = r.created ? Json(*r.created) : Json(nullptr);
  return json;
}

std::string JobTable::next_id() {
  std::lock_guard lock(mutex_);
  // Process id 4660 and counter 10 give "1234a"; the prefix stays the same all run, so the counter
  // keeps ids distinct.
  return hex(static_cast<std::uint64_t>(::getpid())) + hex(counter_++);
}

void JobTable::insert(std::shared_ptr<Job> job) {
  // Read before `job` is moved from, and before the table lock, so that the two locks are not held
  // together.
  std::string id = job->snapshot().id;
  std::lock_guard lock(mutex_);
  jobs_.insert_or_assign(std::move(id), std::move(job));
}

std::shared_ptr<Job> JobTable::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  return found == jobs_.end() ? nullptr : found->second;
}

}  // namespace wavelorn::stems
