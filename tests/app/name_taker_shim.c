// A writer that takes a name at each step of a replace: preloaded into the
// program, it watches MORVEL_TEST_TAKE_NAME (a full file name). From the
// first exchange of two names onto it, before each rename or link onto that
// name it moves whatever stands there aside (NAME.taken-N) and puts a new
// file there ("foreign N"), as another program would, a few times at most.
// MORVEL_TEST_TAKE_LOG gets one line per file it put. With
// MORVEL_TEST_TAKE_LATE set it leaves the exchange itself alone and takes
// only at the steps after it (where the file system has no exchange, the
// steps that place the output).

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMostTaken = 4 };

static int taking;
static int taken;

typedef int (*renameat2_fn)(int, const char*, int, const char*, unsigned);
typedef int (*linkat_fn)(int, const char*, int, const char*, int);

static renameat2_fn realRenameat2(void)
{
    return (renameat2_fn)dlsym(RTLD_NEXT, "renameat2");
}

// Whether Name in folder Dir is the watched name.
static int watched(int dir, const char* name)
{
    const char* target = getenv("MORVEL_TEST_TAKE_NAME");
    if (target == NULL || name == NULL)
        return 0;
    char full[PATH_MAX * 2];
    if (name[0] == '/') {
        snprintf(full, sizeof full, "%s", name);
    } else {
        char folder[PATH_MAX];
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
        const ssize_t n = dir == AT_FDCWD ? (getcwd(folder, sizeof folder) ? (ssize_t)strlen(folder) : -1)
                                          : readlink(link, folder, sizeof folder - 1);
        if (n < 0)
            return 0;
        folder[n] = '\0';
        snprintf(full, sizeof full, "%s/%s", folder, name);
    }
    return strcmp(full, target) == 0;
}

// Moves From to To without replacing, also where the file system has no
// such rename (a FUSE mount): a link never replaces.
static void moveUnreplacing(const char* from, const char* to)
{
    if (realRenameat2()(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 || errno != EINVAL)
        return;
    if (link(from, to) == 0)
        unlink(from);
}

static void take(void)
{
    if (taken >= kMostTaken)
        return;
    const char* target = getenv("MORVEL_TEST_TAKE_NAME");
    ++taken;
    char aside[PATH_MAX + 32];
    snprintf(aside, sizeof aside, "%s.taken-%d", target, taken);
    moveUnreplacing(target, aside);
    char beside[PATH_MAX + 32];
    snprintf(beside, sizeof beside, "%s.putting", target);
    const int fd = open(beside, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char words[32];
    const int length = snprintf(words, sizeof words, "foreign %d", taken);
    if (write(fd, words, (size_t)length) != length) {
        close(fd);
        return;
    }
    close(fd);
    moveUnreplacing(beside, target);
    const char* log = getenv("MORVEL_TEST_TAKE_LOG");
    FILE* out = log ? fopen(log, "a") : NULL;
    if (out) {
        fprintf(out, "%s\n", words);
        fclose(out);
    }
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (watched(toDir, to)) {
        const int late = (flags & RENAME_EXCHANGE) && !taking && getenv("MORVEL_TEST_TAKE_LATE") != NULL;
        if (flags & RENAME_EXCHANGE)
            taking = 1;
        if (taking && !late)
            take();
    }
    return realRenameat2()(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (taking && watched(toDir, to))
        take();
    return ((linkat_fn)dlsym(RTLD_NEXT, "linkat"))(fromDir, from, toDir, to, flags);
}
