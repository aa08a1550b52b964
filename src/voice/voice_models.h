#pragma once
// Voice models: one folder per model in the voices folder, holding the model file (.pth) and
// perhaps its index file (.index). The page names a model by its folder's name, and the tool
// loads the model file as code, so a name must never reach anything outside the voices folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace wavelorn::voice {

struct VoiceModel {
  std::filesystem::path model_file;
  std::optional<std::filesystem::path> index_file;
};

// The model in the voices folder's subfolder `name`: a single plain name (no separator, not
// "." or ".."), a real folder rather than a link, with a model file. The first model file and
// index file in the folder's listing order count.
std::optional<VoiceModel> find_model(const std::string& name);

// Every model as { name, index }, sorted by name compared in lower case; empty when the
// voices folder does not exist.
Json list_models();

// Adds the model file `pth` (with its index file, when given) under `name`, or finds it
// already there; answers the model's folder name. See voice_add_model.
Result<std::string> add_model(const std::string& pth, const std::optional<std::string>& index, const std::string& name);

}  // namespace wavelorn::voice
