#pragma once
// The program's forms, made once before the event loop runs.

namespace morvel {

class TForm1;

// Creates the program's forms in their order: the main window, then the
// password prompt, the encrypt dialog, about, what's new, options, copy and
// lists, each a child of the main window.
TForm1* CreateApplicationForms();

} // namespace morvel
