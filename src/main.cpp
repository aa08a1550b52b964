// Wavelorn: opens the editor in its window (or, with --serve, for a browser on this machine)
// and answers the editor's commands.

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "addons/addons_commands.h"
#include "app/constants.h"
#include "app/startup_file.h"
#include "bridge/access_key.h"
#include "bridge/command_table.h"
#include "commands/app_commands.h"
#include "files/file_commands.h"
#include "midi/midi_feed.h"
#include "page_store/page_table.h"
#include "platform/known_folders.h"
#include "platform/main_window.h"
#include "platform/midi_input.h"
#include "platform/scripted_dialogs.h"
#include "platform/window_thread.h"
#include "python_tools/tool_run.h"
#include "runtime/runtime.h"
#include "serve/loopback_server.h"
#include "stems/stems_commands.h"
#include "voice/voice_commands.h"

using namespace wavelorn;

namespace {

struct Options {
  bool serve = false;
  std::uint16_t port = 0;
  std::vector<std::string> files;
  // For end-to-end tests only: every dialog is answered from this script (platform/scripted_dialogs.h).
  std::optional<std::string> test_dialogs;
  // For end-to-end tests only: MIDI ports and messages come from this FIFO (platform/midi_input.h).
  std::optional<std::string> test_midi;
  // For window tests only: the web view's stand-in microphone.
  bool test_microphone = false;
};

constexpr const char* usage =
    "usage: wavelorn [PROJECT.kalvoren]\n"
    "       wavelorn --serve [--port N] [PROJECT.kalvoren]\n"
    "  --serve     no window: serve the editor on 127.0.0.1 for a Chromium-based browser\n"
    "  --port N    the port for --serve (default: any free port)\n"
    "  --test-dialogs FILE  for tests: answer every dialog from the script FILE\n"
    "  --test-midi FIFO     for tests: MIDI ports and messages from the script FIFO\n"
    "  --test-microphone    for tests: the window's stand-in microphone\n";

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      const char* text = argv[++i];
      const char* end = text + std::strlen(text);
      auto [ptr, ec] = std::from_chars(text, end, options.port);
      if (ec != std::errc() || ptr != end) return std::nullopt;
    } else if (arg == "--test-dialogs" && i + 1 < argc) {
      options.test_dialogs = argv[++i];
    } else if (arg == "--test-midi" && i + 1 < argc) {
      options.test_midi = argv[++i];
    } else if (arg == "--test-microphone") {
      options.test_microphone = true;
    } else if (arg == "--help" || arg.rfind("--", 0) == 0) {
      return std::nullopt;
    } else {
      options.files.push_back(arg);
    }
  }
  return options;
}

// Diagnostics asked for in WAVELORN_LOG, a list such as "commands,console".
bool tracing(const char* what) {
  const char* log = std::getenv("WAVELORN_LOG");
  return log && std::strstr(log, what);
}

// Ends the process without unwinding: worker threads may still wait on a dialog or a child
// process, and nothing they hold needs an orderly teardown (files are written whole or not).
// A running AI tool is ended with the program rather than left working for nobody.
[[noreturn]] void end_process(int status) {
  python_tools::end_tool_runs();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << usage;
    return 2;
  }

  runtime::Runtime runtime(platform::post_to_window_thread);
  const auto key = bridge::AccessKey::generate();
  bridge::CommandTable commands(key, runtime);
  if (tracing("commands")) commands.set_log([](const std::string& line) { std::cerr << "wavelorn: " << line << "\n"; });
  const page_store::PageTable pages(page_store::page_files());

  std::unique_ptr<platform::MainWindow> window;
  std::unique_ptr<platform::Dialogs> free_dialogs;
  std::unique_ptr<platform::Dialogs> scripted_dialogs;
  if (options->test_dialogs) {
    auto loaded = platform::ScriptedDialogs::load(*options->test_dialogs);
    if (!loaded) {
      std::cerr << "error while starting Wavelorn: " << loaded.error() << "\n";
      return 1;
    }
    scripted_dialogs = std::move(loaded.value());
  }
  const auto dialogs = [&]() -> platform::Dialogs& {
    if (scripted_dialogs) return *scripted_dialogs;
    return window ? window->dialogs() : *free_dialogs;
  };
  files::add_file_commands(commands, {dialogs});
  commands::add_app_commands(commands, {app::find_startup_file(options->files), dialogs, [&] {
                                          // After the answer has gone back to the page.
                                          platform::post_to_window_thread([&] {
                                            if (window) window->destroy();
                                          });
                                        }});

  // The AI tools' scripts ship beside the program.
  python_tools::ToolContext tools(platform::program_folder(), runtime.blocking());
  stems::StemService stem_service(tools);
  stems::add_stems_commands(commands, stem_service);
  voice::VoiceService voice_service(tools);
  voice::add_voice_commands(commands, voice_service);
  addons::Addons addons(tools.lock(), platform::program_folder(), [&] {
    stem_service.forget_status();
    voice_service.forget_status();
  });
  addons::add_addons_commands(commands, addons);
  midi::MidiFeed midi_feed([&](platform::MidiEvents events) {
    return options->test_midi ? platform::open_scripted_midi(*options->test_midi, std::move(events))
                              : platform::open_system_midi(std::move(events));
  });
  midi::add_midi_commands(commands, midi_feed);

  platform::quit_event_loop_on_termination_signals();
  const auto display = platform::init_display();
  if (options->serve) {
    free_dialogs = display ? platform::make_free_dialogs() : std::make_unique<platform::NoDisplayDialogs>();
    auto server = serve::start_loopback_server(pages, commands, options->port);
    if (!server) {
      std::cerr << "error while starting Wavelorn: " << server.error() << "\n";
      return 1;
    }
    std::cout << (*server)->start_url(key) << std::endl;
    platform::run_event_loop();
    end_process(0);
  }

  if (!display) {
    std::cerr << "error while starting Wavelorn: " << display.error() << "\n";
    return 1;
  }
  int status = 0;
  auto opened = platform::open_main_window(
      {pages, commands, key, tracing("console"), options->test_microphone, [&](int gone_status) {
         status = gone_status;
         platform::quit_event_loop();
       }});
  if (!opened) {
    std::cerr << "error while starting Wavelorn: " << opened.error() << "\n";
    platform::show_start_failure(opened.error());
    return 1;
  }
  window = std::move(opened.value());
  platform::run_event_loop();
  end_process(status);
}
