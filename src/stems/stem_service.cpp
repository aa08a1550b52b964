/*
 * Answers the page's requests for separated stems, either from an earlier result or by running the
 * tool as a job on the blocking pool. A request becomes a Separation, whose key is looked up in
 * the index; on a miss, separate() queues a job and returns its record at once, and run() later
 * moves that job from queued to running to done or error. The page follows it through job() and
 * fetches the results through file(). Jobs are shared between the table and the pool, and the
 * service must outlive its runs because they use its members.
 */
#include "stems/stem_service.h"

#include <algorithm>
#include <filesystem>

#include "app/folders.h"
#include "files/file_info.h"
#include "files/file_reading.h"
#include "python_tools/command_lines.h"
#include "python_tools/environments.h"
#include "python_tools/output_names.h"
#include "python_tools/tool_run.h"
#include "stems/separation_key.h"
#include "stems/stem_folders.h"

namespace wavelorn::stems {

namespace fs = std::filesystem;
using json = wavelorn::Json;

namespace {

constexpr std::string_view not_installed =
    "Stem separation is an add-on that isn't installed yet. Click Install to get it: a one-time download of about "
    "3 GB, nothing else needed.";

// The text entries of the result's `stems` list that can be file names.
std::vector<std::string> reported_stems(const json& result) {
  std::vector<std::string> stems;
  if (!result.is_object()) return stems;
  const auto list = result.find("stems");
  if (list == result.end() || !list->is_array()) return stems;
  for (const auto& stem : *list) {
    if (!stem.is_string()) continue;
    const auto& name = stem.get_ref<const std::string&>();
    if (python_tools::is_plain_name(name) && std::find(stems.begin(), stems.end(), name) == stems.end()) {
      stems.push_back(name);
    }
  }
  return stems;
}

}  // namespace

StemService::~StemService() {
  // Posted runs hold `this`, so the members must stay alive until the last RunCount is gone.
  std::unique_lock lock(runs_mutex_);
  runs_ended_.wait(lock, [this] { return runs_ == 0; });
}

StemService::RunCount::RunCount(StemService& service) : service_(service) {
  std::lock_guard lock(service_.runs_mutex_);
  ++service_.runs_;
}

StemService::RunCount::~RunCount() {
  std::lock_guard lock(service_.runs_mutex_);
  --service_.runs_;
  // Notified with the lock still held: otherwise the waiting destructor could see zero and destroy
  // the condition variable before this call reaches it.
  service_.runs_ended_.notify_all();
}

json StemService::status() {
  // Only a positive answer is stored, so each negative one is checked afresh and a later install
  // is noticed without forget_status().
  if (auto known = remembered_.get()) return *known;
  const fs::path python = python_tools::interpreter(python_tools::Environment::stems);
  std::error_code ec;
  if (!fs::exists(python, ec)) {
    // `installable` is sent only here, where the interpreter is missing; a tool that is present
    // but fails its check gets just a reason.
    return {{"available", false}, {"installable", "stems"}, {"reason", not_installed}};
  }
  auto check = python_tools::run_check(python, tools_.script(python_tools::separate_script), tools_.check_limit());
  if (!check) return {{"available", false}, {"reason", "Demucs check failed: " + check.error()}};
  if (check->ready()) {
    json answer = check->answer;
    answer["available"] = true;
    remembered_.remember(answer);
    return answer;
  }
  // The end of the error output explains the failure; if the tool wrote none, its last line of
  // output stands in.
  std::string detail = python_tools::last_characters(check->error_output, 300);
  if (detail.empty()) detail = check->last_line;
  return {{"available", false}, {"reason", "Demucs did not load: " + detail}};
}

Result<json> StemService::separate(const SongRequest& song, bool fresh, const std::vector<std::uint8_t>* audio) {
  const SeparationMode* mode = find_mode(song.mode);
  if (!mode) return fail("unknown separation mode");
  // Asked before looking for an earlier result, so without a working tool even a reusable
  // separation is refused here; lookup() has no such condition.
  if (const json state = status(); !python_tools::is_available(state)) {
    return fail(python_tools::reason_of(state, "stem separation unavailable"));
  }
  if (!audio) return fail("expected file data");

  const std::string format(format_from(song.format));
  // The key uses the normalised format, so a request for "flac" shares its key with "wav".
  const Separation what{separation_key(sha1_hex(*audio), mode->code, format), mode, song.name, format};
  if (!fresh) {
    if (auto earlier = find_earlier(what)) return reuse(what, *earlier);
  }

  JobRecord record;
  record.id = jobs_.next_id();
  record.name = song.name;
  record.mode = mode->code;
  record.label = mode->label;
  record.ext = format;
  // Written before the job enters the table, so a failed write leaves no job behind. The job id in
  // the name keeps the inputs of waiting jobs apart.
  auto input = python_tools::InputFile::write("kalvoren-" + record.id, *audio);
  if (!input) return fail("Could not write the audio: " + input.error());
  auto job = std::make_shared<Job>(record);
  // Inserted before the work is posted, so the id returned below can be looked up straight away.
  jobs_.insert(job);

  // The place in line is taken now, so that jobs run in the order they were asked for.
  auto place = std::make_shared<python_tools::ToolLock::Place>(tools_.lock().take_place());
  // Counted from now, so that the destructor also waits for a run still in the pool's queue.
  auto counted = std::make_shared<RunCount>(*this);
  // The closure owns all the run needs, since this call returns long before the run ends.
  // `counted` is not used inside; it only has to live as long as the closure.
  tools_.blocking().post([this, job, what, place, counted,
                          input = std::make_shared<python_tools::InputFile>(std::move(*input))]() mutable {
    try {
      run(*job, std::move(*place), std::move(input), what);
    } catch (const std::exception& e) {
      // Whatever went wrong, the page learns it, rather than polling a job that never ends.
      job->update([&](JobRecord& r) {
        r.state = JobState::error;
        r.error = e.what();
      });
    }
  });
  // Built from the local record, so the answer says queued even if the pool has already started
  // the job.
  return to_json(record);
}

void StemService::run(Job& job, python_tools::ToolLock::Place place, std::shared_ptr<python_tools::InputFile> input,
                      const Separation& what) {
  // `hold` must stay a named variable: it keeps the turn until run() returns, and a temporary
  // would give it up at once.
  const auto hold = std::move(place).wait_turn();  // queued until every earlier tool run has ended
  job.update([](JobRecord& r) { r.state = JobState::running; });

  const auto finish_with_error = [&](std::string message) {
    // The input is given up before the job shows its end; the success path below keeps the same
    // order.
    input.reset();
    job.update([&](JobRecord& r) {
      r.state = JobState::error;
      r.error = std::move(message);
    });
  };

  // Chosen only once this run has its turn, so two queued runs of the same song do not settle on
  // the same free folder. If a run fails without writing anything, its empty folder is taken again
  // by the next one.
  const fs::path folder = free_stem_folder(app::stems_root(), what.name, folder_label(*what.mode, what.format));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return finish_with_error(ec.message());

  const auto args = python_tools::run_arguments(
      tools_.script(python_tools::separate_script), input->path(),
      python_tools::separate_arguments({folder, std::string(what.mode->model), what.format, what.mode->two_stems}));
  auto outcome = python_tools::run_tool(
      python_tools::interpreter(python_tools::Environment::stems), args, [&](const python_tools::ToolLine& line) {
        // A progress line without a value leaves the last known progress in place.
        if (const auto* progress = std::get_if<python_tools::Progress>(&line); progress && progress->value) {
          job.update([&](JobRecord& r) { r.progress = *progress->value; });
        } else if (const auto* device = std::get_if<python_tools::Device>(&line)) {
          job.update([&](JobRecord& r) { r.device = device->text; });
        } else if (const auto* done = std::get_if<python_tools::Done>(&line)) {
          job.update([&](JobRecord& r) { r.stems = reported_stems(done->result); });
        }
      });
  if (!outcome) return finish_with_error("Could not start Demucs: " + outcome.error());

  // The callback stored the reported stems in the job, so they are read back from there. A good
  // exit that named no usable stem still counts as a failure.
  const std::vector<std::string> stems = job.snapshot().stems;
  if (!outcome->exited_well() || stems.empty()) {
    return finish_with_error(python_tools::failure_message(*outcome, "separation failed"));
  }
  input.reset();
  // Indexed before the job turns done, so a page that sees it finished can already find it through
  // lookup().
  index_.put(what.key, {folder.string(), stems, what.format});
  // Folder and state change in one update, so no snapshot shows a done job without its folder.
  job.update([&](JobRecord& r) {
    r.folder = folder.string();
    r.state = JobState::done;
    r.progress = 1;
  });
}

std::optional<IndexEntry> StemService::find_earlier(const Separation& what) {
  // An index entry counts only while all its files exist, since stems can be deleted or moved
  // after they were indexed.
  if (auto entry = index_.find(what.key); entry && has_stem_files(entry->folder, entry->stems, what.format)) {
    return entry;
  }
  // The index may be gone (removed with the add-ons) while the stems are still in their folder.
  const fs::path folder = app::stems_root() / stem_folder_name(what.name, folder_label(*what.mode, what.format));
  IndexEntry found{folder.string(), std::vector<std::string>(what.mode->stems.begin(), what.mode->stems.end()),
                   what.format};
  if (!has_stem_files(folder, found.stems, what.format)) return std::nullopt;
  index_.put(what.key, found);
  return found;
}

// Wraps the earlier result in a new job with its own id, so job() and file() serve it just like
// one that ran in this session.
json StemService::reuse(const Separation& what, const IndexEntry& earlier) {
  JobRecord record;
  record.id = jobs_.next_id();
  record.name = what.name;
  record.mode = what.mode->code;
  record.label = what.mode->label;
  record.state = JobState::done;
  record.progress = 1;
  record.stems = earlier.stems;
  record.folder = earlier.folder;
  record.cached = true;
  record.ext = what.format;
  // front() needs at least one stem: run() indexes no empty list, and every mode names at least
  // two.
  if (const auto first = files::file_info(stem_file(earlier.folder, earlier.stems.front(), what.format))) {
    record.created = first->modified;
  }
  jobs_.insert(std::make_shared<Job>(record));
  return to_json(record);
}

Result<json> StemService::lookup(std::string_view digest, const SongRequest& song) {
  const SeparationMode* mode = find_mode(song.mode);
  if (!mode) return fail("unknown separation mode");
  const std::string format(format_from(song.format));
  const Separation what{separation_key(digest, mode->code, format), mode, song.name, format};
  if (auto earlier = find_earlier(what)) return reuse(what, *earlier);
  // Finding nothing is a successful answer holding JSON null; only an unknown mode is an error.
  return json(nullptr);
}

Result<json> StemService::job(std::string_view id) const {
  const auto found = jobs_.find(id);
  if (!found) return fail("no such job");
  return to_json(found->snapshot());
}

Result<std::vector<std::uint8_t>> StemService::file(std::string_view id, std::string_view stem) const {
  const auto found = jobs_.find(id);
  if (!found) return fail("no such job");
  const JobRecord record = found->snapshot();
  // Only a name from the job's own list goes on to form a path, so the page's text cannot point at
  // another file. The checks and the read use one snapshot, so they agree even if the job changes
  // meanwhile.
  const bool made = std::find(record.stems.begin(), record.stems.end(), stem) != record.stems.end();
  if (record.state != JobState::done || !made || !record.folder) return fail("stem not ready");
  return files::read_whole_file(stem_file(*record.folder, stem, record.ext));
}

}  // namespace wavelorn::stems
