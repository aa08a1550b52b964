#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/os_error.h"

namespace wavelorn::platform {

namespace {

// Only the end of standard error is ever shown; keeping a bounded tail lets a program write
// gigabytes of warnings without the host's memory growing with them.
constexpr std::size_t kept_error_output = 256 * 1024;

// Without a pidfd to wait on, how often a reader looks whether the program has ended.
constexpr int ended_check_ms = 100;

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

// Hands on what a pipe holds now, without waiting for more. Once the program that wrote it has
// ended, that is all it wrote: no more than the pipe's capacity, however busy whatever else still
// writes into it.
template <class Take>
void read_what_is_there(int fd, const Take& take) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
  std::size_t left = capacity > 0 ? static_cast<std::size_t>(capacity) : 64 * 1024;
  char buffer[16 * 1024];
  while (left > 0) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, left));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    left -= static_cast<std::size_t>(got);
    take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

void close_if_open(int fd) {
  if (fd >= 0) ::close(fd);
}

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
  Fd stop(::eventfd(0, EFD_CLOEXEC));
  if (stop.get() < 0) return fail(os_error(errno));

  // Whatever can fail is done before the fork, the error reader's thread among it: a program
  // that runs is always watched, waited for and reaped.
  std::unique_ptr<ChildProcess> child;
  try {
    child.reset(new ChildProcess(out->read.get(), err->read.get(), stop.get()));
  } catch (const std::system_error& e) {
    return fail(e.code().message());
  }
  out->read.release();
  err->read.release();
  stop.release();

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
    if (pid > 0) registry().running.push_back(pid);
  }
  const int fork_error = errno;
  // From here the child holds the only write ends, so the pipes end when it does.
  out->write.reset();
  err->write.reset();
  exec_error->write.reset();
  if (pid < 0) {
    child->exit_ = fail(os_error(fork_error));  // nothing to end or wait for
    return fail(os_error(fork_error));
  }
  child->pid_ = pid;
  ::setpgid(pid, pid);  // the same as the child does, so that neither order matters
  // Until the child is reaped its id cannot be reused, so the descriptor names this child.
  // (Through syscall: this C library's header declares pidfd_open without C linkage.)
  child->ended_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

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

ChildProcess::ChildProcess(int out_fd, int err_fd, int stop_fd) : out_fd_(out_fd), stop_fd_(stop_fd) {
  error_reader_ = std::thread([this, err_fd] { drain_error_output(err_fd); });
}

ChildProcess::~ChildProcess() {
  if (!exit_) {
    kill();
    (void)wait();
  }
  stop_reading_error_output();
  if (error_reader_.joinable()) error_reader_.join();
  close_if_open(out_fd_);
  close_if_open(ended_fd_);
  close_if_open(stop_fd_);
}

void ChildProcess::drain_error_output(int err_fd) {
  const auto keep = [this](std::string_view chunk) {
    std::lock_guard lock(error_mutex_);
    error_output_.append(chunk);
    if (error_output_.size() > 2 * kept_error_output) {
      error_output_.erase(0, error_output_.size() - kept_error_output);
    }
  };
  pollfd watched[2] = {{err_fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents != 0) {
      // The program has ended: what it wrote is all there, and whatever else still holds the
      // pipe is not waited for.
      read_what_is_there(err_fd, keep);
      break;
    }
    char buffer[16 * 1024];
    const ssize_t got = ::read(err_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    keep(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  ::close(err_fd);
}

void ChildProcess::stop_reading_error_output() {
  const std::uint64_t one = 1;
  (void)!::write(stop_fd_, &one, sizeof one);
}

std::string ChildProcess::error_output() const {
  std::lock_guard lock(error_mutex_);
  if (error_output_.size() <= kept_error_output) return error_output_;
  return error_output_.substr(error_output_.size() - kept_error_output);
}

bool ChildProcess::has_ended() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

void ChildProcess::take_output(std::string_view chunk, const std::function<void(std::string_view)>& on_line) {
  for (;;) {
    const auto newline = chunk.find('\n');
    const std::string_view part = chunk.substr(0, newline);
    if (!skipping_ && pending_.size() + part.size() > max_line_bytes) {
      skipping_ = true;
      std::string().swap(pending_);  // let the memory go, not only the text
    }
    if (!skipping_) pending_.append(part);
    if (newline == std::string_view::npos) return;
    if (!skipping_) on_line(pending_);
    pending_.clear();
    skipping_ = false;
    chunk.remove_prefix(newline + 1);
  }
}

bool ChildProcess::read_lines(const std::function<void(std::string_view)>& on_line,
                              std::optional<Clock::time_point> deadline) {
  if (out_fd_ < 0) return true;
  const auto take = [&](std::string_view chunk) { take_output(chunk, on_line); };
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      timeout = static_cast<int>(std::min<long long>(left, 60'000));
    }
    if (ended_fd_ < 0) timeout = timeout < 0 ? ended_check_ms : std::min(timeout, ended_check_ms);
    pollfd watched[2] = {{out_fd_, POLLIN, 0}, {ended_fd_, POLLIN, 0}};
    const int polled = ::poll(watched, ended_fd_ >= 0 ? 2 : 1, timeout);
    if (polled < 0 && errno != EINTR) break;
    if (ended_fd_ >= 0 ? polled > 0 && watched[1].revents != 0 : has_ended()) {
      // Everything the program wrote is in the pipe now. Whatever it started and left holding
      // the pipe would keep it open for ever: that goes with it (not yet reaped, the program's
      // id still names its group).
      end_group(pid_);
      read_what_is_there(out_fd_, take);
      break;
    }
    if (polled > 0 && watched[0].revents != 0) {
      char buffer[16 * 1024];
      const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      take(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }
  if (!pending_.empty() && !skipping_) on_line(pending_);
  pending_.clear();
  skipping_ = false;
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

  // Whatever it left running in its group goes with it.
  ::kill(-pid_, SIGKILL);
  {
    std::lock_guard lock(registry().mutex);
    auto& running = registry().running;
    running.erase(std::remove(running.begin(), running.end(), pid_), running.end());
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  stop_reading_error_output();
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
