// A disk that fails to say which file a name holds, once: preloaded into
// the program, it counts the statx calls on names below
// MORVEL_TEST_STATX_FOLDER (a full folder name) and fails the
// MORVEL_TEST_STATX_FAIL-th of them with EIO, as a flaky disk or network
// file system would. MORVEL_TEST_STATX_LOG gets one line per call counted:
// its number and the name, and " failed" for the one it failed.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*statx_fn)(int, const char*, int, unsigned, struct statx*);

static int counted;

// The full name the call looks at, or 0 when it cannot be told.
static int fullName(int dir, const char* name, int flags, char* full, size_t size)
{
    if (name != NULL && name[0] == '/') {
        snprintf(full, size, "%s", name);
        return 1;
    }
    char folder[PATH_MAX];
    ssize_t n = -1;
    if (dir == AT_FDCWD) {
        n = getcwd(folder, sizeof folder) ? (ssize_t)strlen(folder) : -1;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
        n = readlink(link, folder, sizeof folder - 1);
    }
    if (n < 0)
        return 0;
    folder[n] = '\0';
    if ((flags & AT_EMPTY_PATH) && (name == NULL || name[0] == '\0'))
        snprintf(full, size, "%s", folder);
    else
        snprintf(full, size, "%s/%s", folder, name);
    return 1;
}

int statx(int dir, const char* name, int flags, unsigned mask, struct statx* buffer)
{
    const statx_fn real = (statx_fn)dlsym(RTLD_NEXT, "statx");
    const char* watched = getenv("MORVEL_TEST_STATX_FOLDER");
    char full[PATH_MAX * 2];
    if (watched == NULL || !fullName(dir, name, flags, full, sizeof full))
        return real(dir, name, flags, mask, buffer);
    const size_t length = strlen(watched);
    if (strncmp(full, watched, length) != 0 || full[length] != '/')
        return real(dir, name, flags, mask, buffer);
    const int number = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
    const char* failing = getenv("MORVEL_TEST_STATX_FAIL");
    const int fails = failing != NULL && atoi(failing) == number;
    const char* log = getenv("MORVEL_TEST_STATX_LOG");
    FILE* out = log ? fopen(log, "a") : NULL;
    if (out) {
        fprintf(out, "%d %s%s\n", number, full, fails ? " failed" : "");
        fclose(out);
    }
    if (fails) {
        errno = EIO;
        return -1;
    }
    return real(dir, name, flags, mask, buffer);
}
