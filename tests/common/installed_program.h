#pragma once
// The built program installed into a folder of a test's own, so that its
// settings, work folder and instances are the test's: the program and the
// helper it starts for PDF documents, linked (or copied where links cannot
// be made).

#include <filesystem>
#include <string>

namespace morvel::test {

// The program's path in Folder.
inline std::string InstallProgram(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    for (const std::string built : {"morvel", "morvel-pdf"}) {
        const std::string at = folder + "/" + built;
        std::error_code error;
        fs::create_hard_link(MORVEL_BIN_DIR "/" + built, at, error);
        if (error && !fs::exists(at))
            fs::copy_file(MORVEL_BIN_DIR "/" + built, at);
    }
    return folder + "/morvel";
}

} // namespace morvel::test
