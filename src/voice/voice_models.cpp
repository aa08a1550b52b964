#include "voice/voice_models.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/folders.h"
#include "core/ascii.h"
#include "core/os_error.h"
#include "core/utf8.h"
#include "files/copy_into.h"
#include "python_tools/output_names.h"
#include "voice/output_files.h"

namespace wavelorn::voice {

namespace fs = std::filesystem;

namespace {

// The model folders: real folders directly in the voices folder, in listing order.
std::vector<fs::path> model_folders() {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(app::voices_folder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code status_ec;
    // A name that is not UTF-8 could not come back from the page to choose the model.
    if (it->is_directory(status_ec) && !it->is_symlink(status_ec) && utf8::is_valid(it->path().filename().string())) {
      folders.push_back(it->path());
    }
  }
  return folders;
}

std::optional<VoiceModel> model_in(const fs::path& folder) {
  std::optional<fs::path> model_file;
  std::optional<fs::path> index_file;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec)) continue;
    const std::string extension = ascii::lower(it->path().extension().string());
    if (extension == ".pth" && !model_file) model_file = it->path();
    if (extension == ".index" && !index_file) index_file = it->path();
  }
  if (!model_file) return std::nullopt;
  return VoiceModel{*model_file, index_file};
}

std::optional<std::uintmax_t> size_of(const std::string& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(status.st_size);
}

// The model folder that already holds a file of this name and size.
std::optional<fs::path> folder_holding(const std::string& file_name, std::uintmax_t size) {
  for (const auto& folder : model_folders()) {
    std::error_code ec;
    const fs::path candidate = folder / file_name;
    if (fs::is_regular_file(candidate, ec) && fs::file_size(candidate, ec) == size && !ec) return folder;
  }
  return std::nullopt;
}

// Copies `file` into `folder` under its own name.
Status copy_file_into(const std::string& file, const fs::path& folder) {
  const std::string name = fs::path(file).filename().string();
  if (name.empty()) return fail("no file name");
  // copy_into words a source it cannot find as a read failure; a failed copy here says "copy".
  if (struct stat status{}; ::stat(file.c_str(), &status) != 0) {
    return fail("Could not copy " + name + ": " + os_error());
  }
  auto copied = files::copy_into(file, folder.string());
  if (!copied) return std::move(copied).take_error();
  return ok_status();
}

}  // namespace

std::optional<VoiceModel> find_model(const std::string& name) {
  if (!python_tools::is_plain_name(name)) return std::nullopt;
  const fs::path folder = app::voices_folder() / name;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return std::nullopt;
  return model_in(folder);
}

Json list_models() {
  std::vector<std::pair<std::string, bool>> models;
  for (const auto& folder : model_folders()) {
    if (auto model = model_in(folder)) models.emplace_back(folder.filename().string(), model->index_file.has_value());
  }
  std::sort(models.begin(), models.end(), [](const auto& a, const auto& b) {
    const std::string la = ascii::lower(a.first), lb = ascii::lower(b.first);
    return la != lb ? la < lb : a.first < b.first;
  });
  Json list = Json::array();
  for (const auto& [name, has_index] : models) list.push_back({{"name", name}, {"index", has_index}});
  return list;
}

Result<std::string> add_model(const std::string& pth, const std::optional<std::string>& index,
                              const std::string& name) {
  const std::string pth_name = fs::path(pth).filename().string();
  if (pth_name.empty()) return fail("no file name");

  if (const auto size = size_of(pth)) {
    if (const auto existing = folder_holding(pth_name, *size)) {
      const auto model = model_in(*existing);
      if (index && !(model && model->index_file)) {
        if (auto copied = copy_file_into(*index, *existing); !copied) return std::move(copied).take_error();
      }
      return existing->filename().string();
    }
  }

  std::error_code ec;
  fs::create_directories(app::voices_folder(), ec);
  if (ec) return fail(ec.message());
  fs::path folder;
  // Made exclusively, so that two models added at once under one name get a folder each.
  do {
    folder = free_name(app::voices_folder(), python_tools::clean_name(name), "", "");
  } while (!fs::create_directory(folder, ec) && !ec);
  if (ec) return fail(ec.message());
  Status copied = copy_file_into(pth, folder);
  if (copied && index) copied = copy_file_into(*index, folder);
  if (!copied) {
    // Half a model would be listed as a model: take back the folder made for it.
    fs::remove_all(folder, ec);
    return std::move(copied).take_error();
  }
  return folder.filename().string();
}

}  // namespace wavelorn::voice
