#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/os_error.h"

namespace wavelorn::platform {

namespace {

// Only the end of standard error is ever shown; keeping a bounded tail lets a program write
// gigabytes of warnings without the host's memory growing with them.
constexpr std::size_t kept_error_output = 256 * 1024;

// Children still running, by process id (each is also the id of its process group).
struct Registry {
  std::mutex mutex;
  std::vector<pid_t> running;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void end_group(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);  // in case it had not yet made its own group
}

// Owns a file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;

  static Result<Pipe> make() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error(errno));
    return Pipe{Fd(fds[0]), Fd(fds[1])};
  }
};

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void become_program(pid_t parent, int null_in, int out, int err, int exec_error, const char* program,
                                 char* const argv[]) {
  // Its own process group, so that ending it also ends whatever it starts; and it dies with the
  // host even when the host is killed without a chance to clean up.
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);

  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, nullptr);

  if (::dup2(null_in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
    const int error = errno;
    (void)!::write(exec_error, &error, sizeof error);
    ::_exit(127);
  }
  // Nothing else the host has open (the web view's sockets, other children's pipes) leaks in.
  ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(program, argv);
  const int error = errno;
  (void)!::write(exec_error, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

Result<std::unique_ptr<ChildProcess>> ChildProcess::start(const std::filesystem::path& program,
                                                          const std::vector<std::string>& args) {
  std::string program_text = program.string();
  std::vector<std::string> arg_texts;
  arg_texts.reserve(args.size() + 1);
  arg_texts.push_back(program_text);
  arg_texts.insert(arg_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : arg_texts) argv.push_back(a.data());
  argv.push_back(nullptr);

  Fd null_in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (null_in.get() < 0) return fail(os_error(errno));
  auto out = Pipe::make();
  if (!out) return std::move(out).take_error();
  auto err = Pipe::make();
  if (!err) return std::move(err).take_error();
  auto exec_error = Pipe::make();
  if (!exec_error) return std::move(exec_error).take_error();

  const pid_t parent = ::getpid();
  pid_t pid;
  {
    // Registered before anyone could ask to end all children.
    std::lock_guard lock(registry().mutex);
    pid = ::fork();
    if (pid == 0) {
      become_program(parent, null_in.get(), out->write.get(), err->write.get(), exec_error->write.get(),
                     program_text.c_str(), argv.data());
    }
    if (pid < 0) return fail(os_error(errno));
    registry().running.push_back(pid);
  }
  ::setpgid(pid, pid);  // the same as the child does, so that neither order matters
  out->write.reset();
  err->write.reset();
  exec_error->write.reset();

  std::unique_ptr<ChildProcess> child(new ChildProcess(pid, out->read.release(), err->read.release()));
  int error = 0;
  ssize_t got;
  do {
    got = ::read(exec_error->read.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof error) {
    (void)child->wait();
    return fail(os_error(error));
  }
  return child;
}

ChildProcess::ChildProcess(pid_t pid, int out_fd, int err_fd) : pid_(pid), out_fd_(out_fd) {
  error_reader_ = std::thread([this, err_fd] { drain_error_output(err_fd); });
}

ChildProcess::~ChildProcess() {
  if (!exit_) {
    kill();
    (void)wait();
  }
  if (error_reader_.joinable()) error_reader_.join();
  if (out_fd_ >= 0) ::close(out_fd_);
}

void ChildProcess::drain_error_output(int err_fd) {
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(err_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::lock_guard lock(error_mutex_);
    error_output_.append(buffer, static_cast<std::size_t>(got));
    if (error_output_.size() > 2 * kept_error_output) {
      error_output_.erase(0, error_output_.size() - kept_error_output);
    }
  }
  ::close(err_fd);
}

std::string ChildProcess::error_output() const {
  std::lock_guard lock(error_mutex_);
  if (error_output_.size() <= kept_error_output) return error_output_;
  return error_output_.substr(error_output_.size() - kept_error_output);
}

bool ChildProcess::read_lines(const std::function<void(std::string_view)>& on_line,
                              std::optional<Clock::time_point> deadline) {
  if (out_fd_ < 0) return true;
  char buffer[16 * 1024];
  for (;;) {
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready{out_fd_, POLLIN, 0};
      const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
      if (polled < 0 && errno != EINTR) break;
      if (polled <= 0) continue;
    }
    const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(got));
    for (auto newline = chunk.find('\n'); newline != std::string_view::npos; newline = chunk.find('\n')) {
      pending_.append(chunk.substr(0, newline));
      on_line(pending_);
      pending_.clear();
      chunk.remove_prefix(newline + 1);
    }
    pending_.append(chunk);
  }
  if (!pending_.empty()) on_line(pending_);
  pending_.clear();
  ::close(out_fd_);
  out_fd_ = -1;
  return true;
}

void ChildProcess::kill() {
  if (!exit_) end_group(pid_);
}

Result<int> ChildProcess::wait() {
  if (exit_) return *exit_;
  // Wait without reaping first: until it is reaped the id cannot be reused, so the group can
  // still be ended and the registry entry removed without hitting an unrelated process.
  siginfo_t info{};
  int waited;
  do {
    waited = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  } while (waited < 0 && errno == EINTR);
  const int wait_error = waited < 0 ? errno : 0;

  // Whatever it left running in its group goes with it (and so lets go of its error pipe).
  ::kill(-pid_, SIGKILL);
  {
    std::lock_guard lock(registry().mutex);
    auto& running = registry().running;
    running.erase(std::remove(running.begin(), running.end(), pid_), running.end());
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (error_reader_.joinable()) error_reader_.join();

  if (wait_error != 0) {
    exit_ = fail(os_error(wait_error));
  } else if (WIFEXITED(status)) {
    exit_ = WEXITSTATUS(status);
  } else {
    exit_ = 128 + WTERMSIG(status);
  }
  return *exit_;
}

void end_child_processes() {
  std::lock_guard lock(registry().mutex);
  for (pid_t pid : registry().running) end_group(pid);
}

}  // namespace wavelorn::platform
