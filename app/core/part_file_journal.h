#pragma once
// Where the file system has no unnamed files, an output under construction is
// a named part file beside its target, plain text perhaps. Each one is
// recorded in a journal in the private work folder as it is made, so a run
// killed before it could remove them leaves a list that the next start reads.
// A journal is a file "parts-XXXXXX" of full names, each ended by a zero
// byte, locked by the run that writes it for as long as it runs.

#include <string>

namespace morvel {

// Removes the part files that the journals of ended runs in Folder list, and
// those journals; journals of runs that go on are left alone.
void RemoveEndedRunsPartFiles(const std::string& folder);

// Whether Path is a journal that a running process holds (what a wipe of the
// work folder must leave alone).
bool IsLiveJournal(const std::string& path);

// From now on every part file this process makes is recorded in a journal
// of its own in Folder (the private work folder); an empty Folder ends the
// recording. The journal of a previous folder is emptied first.
void KeepPartFileJournal(const std::string& folder);

// Removes the part files this process recorded that remain and that no
// writer holds, and those of ended runs beside its journal (the end of a job).
void RemoveLeftPartFiles();

} // namespace morvel
