#include "platform/child_process.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/stream.h"

extern char** environ;

namespace moravane {
namespace {

using TClock = std::chrono::steady_clock;

constexpr std::size_t kKeptErrors = 4096;
// How often a running program is looked at, and how long it has to end after SIGTERM.
constexpr int kPollMs = 20;
constexpr auto kGrace = std::chrono::milliseconds(500);

// Closes a descriptor when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd = -1) : Fd_(fd) {}
  ~TDescriptor() { Close(); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return Fd_; }
  void Close() {
    if (Fd_ >= 0) ::close(Fd_);
    Fd_ = -1;
  }

 private:
  int Fd_;
};

// Reads what the program has printed so far: without a limit, keeping its end (standard error);
// with one, keeping all of it, up to one byte beyond the limit (standard output).
void ReadPipe(TDescriptor& pipe, std::string& errors, std::size_t limit = 0) {
  char buffer[4096];
  while (pipe.Get() >= 0) {
    const ssize_t n = ::read(pipe.Get(), buffer, sizeof buffer);
    if (n > 0) {
      errors.append(buffer, static_cast<std::size_t>(n));
      if (limit > 0 && errors.size() > limit) {
        errors.resize(limit + 1);
        return;
      }
      if (limit == 0 && errors.size() > 2 * kKeptErrors) errors.erase(0, errors.size() - kKeptErrors);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) pipe.Close();  // the end: the program and all it started have closed it
    return;                    // or nothing more for now
  }
}

// Whether the child has ended; status then says how, or is -1 when that cannot be known.
bool Reaped(pid_t child, int& status, int options = WNOHANG) {
  pid_t r;
  while ((r = ::waitpid(child, &status, options)) < 0 && errno == EINTR) {
  }
  if (r < 0) status = -1;
  return r != 0;
}

// Stops the program's group: SIGTERM, then SIGKILL for what has not ended after the grace.
void StopGroup(pid_t child, int& status) {
  ::kill(-child, SIGTERM);
  const auto end = TClock::now() + kGrace;
  while (TClock::now() < end) {
    if (Reaped(child, status)) return;
    ::poll(nullptr, 0, kPollMs);
  }
  ::kill(-child, SIGKILL);
  Reaped(child, status, 0);
}

}  // namespace

TResult<TChildEnd> RunChildProcess(const std::vector<std::string>& args, const TChildOptions& options) {
  if (args.empty()) return TError::Failure("no program to run");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return TError::Failure("cannot start " + args[0] + ": " + SystemErrorText());
  TDescriptor errors(fds[0]), errorsEnd(fds[1]);
  int out[2] = {-1, -1};
  if (options.KeepOutput > 0 && ::pipe2(out, O_CLOEXEC) != 0)
    return TError::Failure("cannot start " + args[0] + ": " + SystemErrorText());
  TDescriptor output(out[0]), outputEnd(out[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputEnd.Get() >= 0) posix_spawn_file_actions_adddup2(&actions, outputEnd.Get(), STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorsEnd.Get(), STDERR_FILENO);
  // A group of its own: the terminal's Ctrl+C reaches us, and we stop the program and its children.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return TError::Failure("cannot start " + args[0] + ": " + SystemErrorText(spawned));
  errorsEnd.Close();
  outputEnd.Close();
  for (const TDescriptor* d : {&errors, &output})
    if (d->Get() >= 0) ::fcntl(d->Get(), F_SETFL, ::fcntl(d->Get(), F_GETFL) | O_NONBLOCK);

  TChildEnd end;
  int status = 0;
  const auto deadline = TClock::now() + options.Timeout;
  while (true) {
    pollfd p[2]{{errors.Get(), POLLIN, 0}, {output.Get(), POLLIN, 0}};
    ::poll(p, 2, kPollMs);  // a closed descriptor (-1) is passed over
    ReadPipe(errors, end.Errors);
    ReadPipe(output, end.Output, options.KeepOutput);
    end.TooMuchOutput = options.KeepOutput > 0 && end.Output.size() > options.KeepOutput;
    if (!end.TooMuchOutput && Reaped(child, status)) break;
    end.Stopped = options.KeepGoing && !options.KeepGoing();
    end.TimedOut = !end.Stopped && options.Timeout.count() > 0 && TClock::now() >= deadline;
    if (end.Stopped || end.TimedOut || end.TooMuchOutput) {
      StopGroup(child, status);
      break;
    }
  }
  // Whatever it started and left behind in its group ends with it.
  ::kill(-child, SIGKILL);
  // What it printed last, still in the pipes.
  ReadPipe(errors, end.Errors);
  ReadPipe(output, end.Output, options.KeepOutput);
  end.TooMuchOutput = options.KeepOutput > 0 && end.Output.size() > options.KeepOutput;
  if (end.Errors.size() > kKeptErrors) end.Errors.erase(0, end.Errors.size() - kKeptErrors);
  if (end.TooMuchOutput) end.Output.resize(options.KeepOutput);
  if (status != -1 && WIFEXITED(status) && !end.Stopped && !end.TimedOut && !end.TooMuchOutput)
    end.ExitStatus = WEXITSTATUS(status);
  if (status != -1 && WIFSIGNALED(status)) end.Signal = WTERMSIG(status);
  return end;
}

}  // namespace moravane
