#ifndef QUIPSTER_BENCH_PROCESS_RUN_H_
#define QUIPSTER_BENCH_PROCESS_RUN_H_

// Programs run whole for the benchmarks that time quip as a user runs it,
// beside other programs on the same input.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CProcessRun {
  double seconds = 0;  // wall time, from the spawn to the end of the wait
  bool ok = false;     // ended by itself with exit status 0
};

// Runs `words` (the program first, found on PATH) with its standard output
// going to the file `output` (created or emptied) and, when given, its
// standard input coming from the file `input`.
CProcessRun RunProgram(std::vector<std::string> words, const std::string& output,
                       const std::optional<std::string>& input = std::nullopt);

// A fresh folder for one benchmark's input and output files, named after
// `name`: in /dev/shm where there is one, so that the programs compared
// write to memory rather than to a disk whose write-back, from run to run,
// takes anywhere from a third to twice their time; else under /tmp.
std::filesystem::path MakeScratchFolder(const std::string& name);

#endif  // QUIPSTER_BENCH_PROCESS_RUN_H_
