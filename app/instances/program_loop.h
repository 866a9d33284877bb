#pragma once
// The program's main loop as the start and the ends see it. A start-up
// message or prompt runs an event loop of its own before the main one: an
// end asked for there must end those loops and keep the main one from
// starting (it would wait for an end that was already asked for).

namespace morvel {

// Ends the event loop running now and any main loop still to come.
void EndProgram();
bool EndRequested();
void SetMainLoopRunning();
bool MainLoopRunning();

} // namespace morvel
