#pragma once
// What the test suites drive the real program by, through variables of its
// environment. Linked into a test build of the program only: the shipped
// program reads none of them.

namespace morvel {

class TForm1;

// Installs the hooks the environment asks for on the main window, before
// its start.
void InstallTestHooks(TForm1& form);

} // namespace morvel
