/*
 * Holds one process-wide help handler in a function-local static: SetHelpHandler replaces it, and
 * ShowHelpContext calls it only when one is set.
 */
#include "components/base/app_help.h"

#include <utility>

namespace morvel {

namespace {

THelpHandler& helpHandler()
{
    static THelpHandler handler;
    return handler;
}

} // namespace

void SetHelpHandler(THelpHandler handler)
{
    helpHandler() = std::move(handler);
}

bool ShowHelpContext(int context)
{
    if (!helpHandler())
        return false;
    helpHandler()(context);
    return true;
}

} // namespace morvel
