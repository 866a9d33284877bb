#pragma once
// The application's help: dialogs with a help button ask it for a context.

#include <functional>

namespace morvel {

using THelpHandler = std::function<void(int context)>;

// The program sets the handler that shows its help; none means no help.
void SetHelpHandler(THelpHandler handler);
// False when no handler shows help.
bool ShowHelpContext(int context);

} // namespace morvel
