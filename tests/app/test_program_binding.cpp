// The program binds every symbol before it runs: the dynamic linker's first
// call through an unbound symbol saves the vector registers on the stack,
// and with them whatever secret they held last (seen: the shared block's
// text with the password, left on a stack at close).

#include "tests/components/scratch_folder.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvel::test {
namespace {

// The dynamic section's flags ask for binding at start.
bool bindsAtStart(const std::string& image)
{
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        const std::size_t at = header.e_phoff + static_cast<std::size_t>(i) * header.e_phentsize;
        if (at + sizeof segment > image.size())
            return false;
        std::memcpy(&segment, image.data() + at, sizeof segment);
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (std::size_t entryAt = segment.p_offset;
             entryAt + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz &&
             entryAt + sizeof(Elf64_Dyn) <= image.size();
             entryAt += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, image.data() + entryAt, sizeof entry);
            if ((entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW) != 0) ||
                (entry.d_tag == DT_FLAGS_1 && (entry.d_un.d_val & DF_1_NOW) != 0) || entry.d_tag == DT_BIND_NOW)
                return true;
        }
    }
    return false;
}

TEST(ProgramBinding, EverySymbolIsBoundBeforeTheProgramRuns)
{
    const std::string image = readFile(MORVEL_BIN_DIR "/morvel");
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(bindsAtStart(image));
}

} // namespace
} // namespace morvel::test
