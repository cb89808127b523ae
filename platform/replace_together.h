#pragma once
// Several files of one directory replaced as one (a restore). Killed at
// any moment, the replacement leaves every file with its old content or,
// once the next start has finished it, every file with its new:
//  1. each new content is written to a temporary ".restore.<entry>" in
//     the directory, and flushed (a folder added: ".restore.<name>" in the
//     folder it goes in, its files flushed);
//  2. the journal ".restore-journal", naming every file, is written to a
//     temporary, flushed and renamed into place: from then on the
//     replacement is decided;
//  3. each temporary is renamed over its file and each file to go is
//     removed, each folder added renamed into place; the directory is
//     flushed and the journal removed.
// Hang-ups and requests to end are held back from the first write to the
// last rename.
// FinishReplacement completes step 3 when the journal is there, and
// removes the temporaries of a replacement that never reached step 2. The
// caller holds the directory alone meanwhile (installation_locks.h).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace qor::platform {

struct FileReplacement {
  std::string entry;                   // the file's name in the directory, as spelled there
  std::optional<std::string> content;  // nullopt: the file is removed
};

// A folder added beside the files, in a folder of the directory: written
// whole as ".restore.NAME" beside where it goes and renamed into place
// with the files; a folder of that name there already stays as it is.
struct FolderAddition {
  std::string folder;                  // "HISTORY/2026-01": a folder of the directory, and the new one's name
  std::vector<FileReplacement> files;  // bare names, each with its content
};

// Hang-ups, requests to end and interrupts wait until it has finished.
// `before_each_step` is called before every write, flush, rename and
// removal: the kill tests' hook. Error naming the file when a temporary or
// the journal cannot be written (then no file has changed), or when a
// rename fails once the replacement is decided (the next finish retries).
void ReplaceTogether(const std::string& directory, const std::vector<FileReplacement>& files,
                     const std::function<void()>& before_each_step = {});
// The same with folders added as one with the files.
void ReplaceTogether(const std::string& directory, const std::vector<FileReplacement>& files,
                     const std::vector<FolderAddition>& folders, const std::function<void()>& before_each_step = {});

// What a replacement cut short left in the directory, seen without
// changing anything.
enum class LeftReplacement {
  kNone,
  kUndecided,  // temporaries, no journal: the files are all old
  kDecided,    // the journal: some files may be new, others old
};
LeftReplacement ReplacementLeftIn(const std::string& directory);
// Whether a replacement was decided and not finished: one look at the
// journal, no listing of the directory. The temporaries of an undecided
// one change no file and may wait for the next restore or check.
bool ReplacementDecidedIn(const std::string& directory);

// Finishes what a replacement cut short left: the files the journal names
// replaced (or removed), or the temporaries of an undecided one removed.
// Returns how many files the journal names; 0 when there was none. Error
// naming the journal when it is damaged (nothing is changed then), or the
// file whose rename fails.
int FinishReplacement(const std::string& directory);

}  // namespace qor::platform
