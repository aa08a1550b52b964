// How long the library takes to list a large music folder: 20,000 files (15,000 of them audio)
// in 500 album folders under 50 artist folders, as scan_folder lists them and as the page
// receives them (JSON text).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/scan_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace wavelorn;

constexpr int artists = 50;
constexpr int albums_per_artist = 10;
constexpr int files_per_album = 40;  // every fourth one is cover art or a text file

const fs::path& music_tree() {
  static const fs::path root = [] {
    const fs::path made = fs::temp_directory_path() / ("wavelorn-scan-bench-" + std::to_string(::getpid()));
    for (int artist = 0; artist < artists; ++artist) {
      for (int album = 0; album < albums_per_artist; ++album) {
        const fs::path folder = made / ("Artist " + std::to_string(artist)) / ("Album " + std::to_string(album));
        fs::create_directories(folder);
        for (int track = 0; track < files_per_album; ++track) {
          const char* extension = track % 4 == 3 ? (track % 8 == 3 ? ".jpg" : ".txt") : (track % 2 ? ".mp3" : ".FLAC");
          std::ofstream(folder / ("Track " + std::to_string(track) + extension));
        }
      }
    }
    return made;
  }();
  return root;
}

void ScanFolder(benchmark::State& state) {
  const std::string root = music_tree().string();
  std::size_t found = 0;
  for (auto _ : state) {
    auto listed = files::scan_folder(root);
    found = listed->size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(ScanFolder)->Unit(benchmark::kMillisecond);

void ScanFolderAsTheAnswerText(benchmark::State& state) {
  const std::string root = music_tree().string();
  for (auto _ : state) {
    auto listed = files::scan_folder(root);
    const std::string text = files::listing_json(*listed).dump();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(ScanFolderAsTheAnswerText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(music_tree());
  return 0;
}
