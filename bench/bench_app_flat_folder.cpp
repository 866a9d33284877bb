// A folder job over one flat folder of many small files, at two sizes: the
// time per file must not grow with the number of files in the folder. The
// peer is the plainest job over the same files, each copied as it is into an
// output folder: the ratio is what coding, naming and reporting cost above
// creating the files at all.

#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Source folders made once per size for the whole run, removed at its end.
struct TFlatFolders {
    std::map<int, fs::path> folders;
    ~TFlatFolders()
    {
        std::error_code ignored;
        for (const auto& [count, folder] : folders)
            fs::remove_all(folder, ignored);
    }
};

const fs::path& flatFolder(int count)
{
    static TFlatFolders made;
    fs::path& folder = made.folders[count];
    if (folder.empty()) {
        // On a memory file system the disk's flushes do not hide the job's own cost.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder = base / ("morvel-bench-flat-" + std::to_string(::getpid()) + "-" + std::to_string(count));
        fs::create_directories(folder / "files");
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / "files" / ("file-" + std::to_string(i) + ".txt")) << "a few words " << i;
    }
    return folder;
}

void EncryptFlatFolder(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const fs::path& folder = flatFolder(count);
    morvel::THashManager hashes;
    morvel::TCipherManager ciphers;
    ciphers.SetMode(morvel::cmCTS);
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    for (auto _ : state) {
        morvel::TEnDecodeJob job(ciphers);
        job.DoEnDecode((folder / "files").string(), (folder / "out").string() + "/", true);
        state.PauseTiming();
        if (job.Report().WrittenFiles().size() != static_cast<std::size_t>(count))
            state.SkipWithError("not every file was coded");
        fs::remove_all(folder / "out");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(EncryptFlatFolder)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void CopyFlatFolder(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const fs::path& folder = flatFolder(count);
    for (auto _ : state) {
        fs::create_directories(folder / "out");
        for (const auto& entry : fs::directory_iterator(folder / "files"))
            fs::copy_file(entry.path(), folder / "out" / entry.path().filename());
        state.PauseTiming();
        fs::remove_all(folder / "out");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(CopyFlatFolder)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
