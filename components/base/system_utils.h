#pragma once

#include <string>

namespace morvel {

// Priority classes and thread priorities keep their designed numbers; they are
// mapped onto nice values (a process's class moves every one of its threads).
inline constexpr int IDLE_PRIORITY_CLASS = 0x40;
inline constexpr int BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
inline constexpr int NORMAL_PRIORITY_CLASS = 0x20;
inline constexpr int ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;
inline constexpr int HIGH_PRIORITY_CLASS = 0x80;
inline constexpr int REALTIME_PRIORITY_CLASS = 0x100;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The system's text for an errno value followed by " [code]"; an unknown code
// gives only " [code]".
std::string SystemErrorText(int code);

// False raises EOSError for the current errno; True is passed through.
bool CheckOsResult(bool result);

// True on success; a number that names no class or priority, or a rise the
// process is not allowed, gives false.
bool SetProcessPriority(int priorityClass);
bool SetCurrentThreadPriority(int priority);

// Full file name of the module that handle names (a dlopen handle), or of the
// program itself for nullptr; empty when it cannot be told.
std::string ModuleFileName(void* module = nullptr);

} // namespace morvel
