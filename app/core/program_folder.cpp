/*
 * Finds the running executable's folder by cutting the file name off the module's own path.
 */
#include "app/core/program_folder.h"

#include "app/core/encrypted_names.h"
#include "components/base/system_utils.h"
#include "components/base/file_utils.h"

namespace morvel {

std::string ProgramFolder()
{
    return ExtractFilePath(ModuleFileName());
}

} // namespace morvel
