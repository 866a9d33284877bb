/*
 * Returns the folder of the running executable, as ExtractFilePath gives it.
 */
#include "app/program_folder.h"

#include "app/encrypted_names.h"
#include "components/base/system_utils.h"

namespace morvel {

std::string ProgramFolder()
{
    return ExtractFilePath(ModuleFileName());
}

} // namespace morvel
