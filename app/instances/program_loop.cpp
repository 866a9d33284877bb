/*
 * Two process-wide flags. EndProgram records that an end was asked for and exits whatever event
 * loop runs now with code 0.
 */
#include "app/instances/program_loop.h"

#include <QCoreApplication>

namespace morvel {

namespace {

bool g_mainLoopRunning = false;
bool g_endRequested = false;

} // namespace

void EndProgram()
{
    g_endRequested = true;
    QCoreApplication::exit(0);
}

bool EndRequested()
{
    return g_endRequested;
}

void SetMainLoopRunning()
{
    g_mainLoopRunning = true;
}

bool MainLoopRunning()
{
    return g_mainLoopRunning;
}

} // namespace morvel
