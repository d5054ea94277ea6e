#pragma once
// The operating-system calls the tests make, in one place: who runs the
// tests, FIFOs and sockets under a log's name, and a child process killed in
// the middle of its work. Everything else in the tests goes through Qt or the
// C++ library. POSIX below; Windows has no root, no FIFOs or sockets under a
// file's name and no fork, so the tests that need them are left out of the
// Windows run (the list is in tests/CMakeLists.txt).
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace qx770::test {

enum class ChildEnd { Killed, EndedByItself, Failed };

#ifdef _WIN32

inline bool RunningAsRoot() { return false; }

// A folder's read-only attribute keeps no one from creating files in it.
inline bool ReadOnlyFoldersTakeWrites() { return true; }

// A folder's attributes say nothing about its permissions here: a file is
// tried (path in UTF-8).
inline bool MayWrite(const std::string& path) {
  const std::filesystem::path probe =
      std::filesystem::path(std::u8string(path.begin(), path.end())) / "qx770-may-write.probe";
  if (!std::ofstream(probe)) return false;
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return true;
}

inline bool MakeFifo(const std::string&) { return false; }
inline bool ReleaseFifoReader(const std::string&) { return false; }
inline void WaitAtFifo(const std::string&) {}  // no FIFOs: the tests that stall at one do not run here

class BoundSocket {
 public:
  explicit BoundSocket(const std::string&) {}
  bool Bound() const { return false; }
};

inline ChildEnd RunAndKill(const std::function<void()>&, std::chrono::microseconds) { return ChildEnd::Failed; }

#else

// Root reads and writes whatever the permission bits say.
inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Whether this user creates files even in a folder without write permission.
inline bool ReadOnlyFoldersTakeWrites() { return RunningAsRoot(); }

// Whether this user may create files in the folder at path.
inline bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// True when someone has the FIFO at path open for reading; that reader is
// then let go (the FIFO is opened for writing and closed again at once).
inline bool ReleaseFifoReader(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only with a reader
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Opens the FIFO at path for reading and closes it again: waits in the
// system until someone opens it for writing (ReleaseFifoReader), as a read
// from a hung network folder waits.
inline void WaitAtFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) ::close(fd);
}

// A UNIX-domain socket bound at a path, for as long as the object lives.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.data(), path.size());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool Bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// Runs work in a child process (a copy of this one) and kills it without
// warning after the given time, as a power cut or a crash would end it.
inline ChildEnd RunAndKill(const std::function<void()>& work, std::chrono::microseconds after) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return ChildEnd::Failed;
  if (child == 0) {
    work();
    ::_exit(0);
  }
  std::this_thread::sleep_for(after);
  ::kill(child, SIGKILL);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return ChildEnd::Failed;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? ChildEnd::Killed : ChildEnd::EndedByItself;
}

#endif

// A read that waits in the system until the test lets it go, as a read from
// a hung network folder waits. Waiter() gives what a stand-in for the read
// calls: it waits at the FIFO at path until Release. Entered counts the reads
// that came to it; reads still waiting when the stall goes are let go first,
// so a test that ends early leaves no thread behind at the FIFO.
class FifoStall {
 public:
  explicit FifoStall(std::string path) : state_(std::make_shared<State>()) {
    state_->path = std::move(path);
    made_ = MakeFifo(state_->path);
  }
  ~FifoStall() {
    while (state_->left < state_->entered) {
      ReleaseFifoReader(state_->path);
      std::this_thread::yield();
    }
  }
  FifoStall(const FifoStall&) = delete;
  FifoStall& operator=(const FifoStall&) = delete;

  bool Made() const { return made_; }
  std::function<void()> Waiter() const {
    return [state = state_] {
      ++state->entered;
      WaitAtFifo(state->path);
      ++state->left;
    };
  }
  int Entered() const { return state_->entered; }
  // Lets one read waiting at the FIFO go; false when none is there yet.
  bool Release() const { return ReleaseFifoReader(state_->path); }

 private:
  struct State {
    std::string path;
    std::atomic<int> entered{0}, left{0};
  };
  std::shared_ptr<State> state_;
  bool made_ = false;
};

}  // namespace qx770::test
