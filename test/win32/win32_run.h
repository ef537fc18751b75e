#pragma once

// Runs feldo.exe on Windows with standard output redirected, from a scratch
// directory of its own, with the command line given as typed.

#include <set>
#include <string>

namespace feldo::e2e {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test is over. Paths are in the system's
// spelling ("C:\\...\\feldo-e2e-1234"), in UTF-8, as every name here.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// UTF-8 and the system's UTF-16.
std::wstring wideOf(const std::string& utf8);
std::string utf8Of(const std::wstring& wide);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // throws when it cannot be read
bool exists(const std::string& path);
// The names in a directory.
std::set<std::string> listing(const std::string& directory);

enum class Redirect { file, pipe };

struct RedirectedRun {
  std::string out;  // the exact bytes written to standard output
  std::string err;  // and to standard error
  int status = -1;  // the exit code
  bool timedOut = false;
};

// Runs feldo.exe (the one beside this test program) in `directory` with
// `tail` after the program's name on its command line, exactly as given;
// standard input from NUL, standard output to a file or a pipe, standard
// error to a file.
RedirectedRun runFeldo(const std::string& directory, const std::string& tail,
                       Redirect to = Redirect::file);

// The same, from a process that has no console (DETACHED_PROCESS), as a
// service or a task of the scheduler runs.
RedirectedRun runWithoutConsole(const std::string& directory, const std::string& tail);

// Runs `line` through the command interpreter (cmd /s /c), as a user or a
// batch file types it, with FELDO standing for feldo.exe's path: the
// interpreter's redirections, pipes and `&` act on the line.
RedirectedRun runThroughCmd(const std::string& directory, const std::string& line);

// How a service, a scheduler or a program that starts another may leave it
// without standard handles: started detached from any console, given null
// handles, INVALID_HANDLE_VALUE, or values that are no open handle in it.
enum class NoHandles { detached, null, invalid, notOpen };

// Runs feldo.exe in `directory` with `tail` after the program's name, and no
// standard handles as `how` says; gives its exit code (-1 when it had to be
// ended).
int runWithoutHandles(const std::string& directory, const std::string& tail, NoHandles how);

}  // namespace feldo::e2e
