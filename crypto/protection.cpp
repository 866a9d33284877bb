#include "crypto/protection.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "crypto/blank_text.h"
#include "crypto/exceptions.h"
#include "crypto/output_mode.h"
#include "crypto/random_fill.h"
#include "crypto/registry.h"
#include "crypto/replacing_file.h"
#include "crypto/scope_exit.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"

namespace morvel {

namespace {

thread_local TProgressEvent tProgressEvent;

std::string CopyFormat(std::string_view bytes, int32_t)
{
    return std::string(bytes);
}

std::atomic<TEncodeToFormatFn> gEncodeToFormat{&CopyFormat};
std::atomic<TDecodeFromFormatFn> gDecodeFromFormat{&CopyFormat};

namespace fs = std::filesystem;

// The file a name stands for: Dest names the file it links to, so writing
// "into" a link writes its target, as opening it would.
fs::path ResolveDestination(const std::string& dest)
{
    std::error_code ec;
    fs::path path(dest);
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path target = fs::canonical(path, ec);
        if (!ec)
            return target;
    }
    return path;
}

// A source that shrank or grew while it was read gave an output of neither
// its old nor its new contents.
void CheckWholeSource(TFileStream& input, int64_t size)
{
    char more = 0;
    if (input.Position() == size && input.Read(&more, 1) == 0)
        return;
    throw EReadError("The file \"" + input.FileName() +
                     "\" changed its size while it was being coded; no output is kept.");
}

} // namespace

// ---------------------------------------------------------------------------

TProtection::~TProtection() = default; // releases the chained protection

void TProtection::SetProtection(TProtection* value)
{
    if (value == chained_.get())
        return;
    for (TProtection* p = value; p; p = p->ChainedProtection())
        if (p == this)
            throw EProtection(kErrCircularProtection);
    chained_.reset(value);
}

bool TProtection::GetFlag(uint8_t index) const noexcept
{
    return (flagBits_ >> (index % 32)) & 1u;
}

void TProtection::SetFlag(uint8_t index, bool value) noexcept
{
    const uint32_t bit = 1u << (index % 32);
    flagBits_ = value ? (flagBits_ | bit) : (flagBits_ & ~bit);
}

void TProtection::BeginCoding(TAction action)
{
    if (TProtection* next = ChainedProtection())
        next->BeginCoding(action);
}

void TProtection::EndCoding(TAction action)
{
    if (TProtection* next = ChainedProtection())
        next->EndCoding(action);
}

void TProtection::CodeChunk(void* buffer, int64_t size, TAction action)
{
    if (TProtection* next = ChainedProtection())
        next->CodeChunk(buffer, size, action);
}

void TProtection::InitRawKey(std::string_view)
{}

void TProtection::RandomizeVector()
{}

void TProtection::SetVectorText(std::string_view)
{}

std::string TProtection::VectorText() const
{
    return {};
}

void TProtection::Create(std::string_view, TProtection* protection)
{
    SetProtection(protection);
    actionSet_ = kDefaultActionSet;
}

int64_t TProtection::ProcessBuffer(void* buffer, int64_t size, TAction action)
{
    BeginCoding(action);
    const TScopeExit end([&] { EndCoding(action); });
    CodeChunk(buffer, size, action);
    return size;
}

bool TProtection::ResolveStreamArguments(TStream* source, TStream*& dest, int64_t& size)
{
    if (!source)
        return false;
    if (!dest)
        dest = source;
    if (size < 0) {
        size = source->Size();
        source->SetPosition(0);
    }
    return true;
}

void TProtection::ProcessStream(TStream* source, TStream* dest, TAction action, int64_t size)
{
    if (!ResolveStreamArguments(source, dest, size))
        return;
    const int64_t total = size;

    BeginCoding(action);
    // From here on EndCoding runs whatever happens, so a chain never stays
    // half begun.
    SecureBuffer buffer(static_cast<std::size_t>(kCodingSpanSize));
    // The coding sees the same chunks whatever the span: the span only
    // saves system calls (a read, a write and four seeks per chunk). What
    // was coded is kept (passed to keep) also when a later chunk fails, as
    // if every chunk were written at once.
    const auto codeSpan = [&](int64_t n, auto keep) {
        int64_t coded = 0;
        try {
            while (coded < n) {
                const int64_t chunk = std::min(n - coded, kCodingChunkSize);
                CodeChunk(buffer.data() + coded, chunk, action);
                coded += chunk;
                ReportProgress(this, total - size + coded, total);
            }
        } catch (...) {
            keep(coded);
            throw;
        }
        keep(coded);
    };
    try {
        ReportProgress(this, 0, total);
        if (action == actCalculate) {
            while (size > 0) {
                const int64_t n = source->Read(buffer.data(), std::min(size, kCodingSpanSize));
                if (n <= 0)
                    break;
                codeSpan(n, [](int64_t) {});
                size -= n;
            }
        } else {
            // Source and Dest may be one stream: each keeps its own position.
            int64_t readPosition = source->Position();
            int64_t writePosition = dest->Position();
            const auto write = [&](int64_t coded) {
                if (coded <= 0)
                    return;
                dest->SetPosition(writePosition);
                dest->WriteBuffer(buffer.data(), coded);
                writePosition = dest->Position();
            };
            while (size > 0) {
                source->SetPosition(readPosition);
                const int64_t n = source->Read(buffer.data(), std::min(size, kCodingSpanSize));
                readPosition = source->Position();
                if (n <= 0)
                    break;
                codeSpan(n, write);
                size -= n;
            }
        }
        ReportProgress(this, 0, 0);
    } catch (...) {
        CleanupQuietly([&] { ReportProgress(this, 0, 0); });
        buffer.clear();
        CleanupQuietly([&] { EndCoding(action); });
        throw;
    }
    buffer.clear();
    EndCoding(action);
}

void TProtection::ProcessFile(const std::string& source, const std::string& dest, TAction action)
{
    // Same file by identity, never by name: an alias (link, "./x", another
    // spelling of the folder) must not truncate the source, and names that
    // differ only in letter case are two files on Linux.
    bool inPlace = TrimBlanks(dest).empty();
    if (!inPlace) {
        std::error_code ec;
        inPlace = fs::equivalent(source, dest, ec) && !ec;
    }

    if (action == actCalculate) {
        // Only reads, so it needs no write access.
        TFileStream stream(source, TFileMode::OpenRead);
        ProcessStream(&stream, &stream, action, stream.Size());
        stream.Close();
        return;
    }

    // The coded bytes go into an unnamed file beside the destination that
    // takes its name only when complete: a failure or a kill leaves neither
    // a half-written file nor a readable partial output. In place as well,
    // so a file is never half coded and half plain.
    TFileStream input(source, TFileMode::OpenRead);
    const fs::path target = ResolveDestination(inPlace ? source : dest);
    CheckReplaceableOutput(target.string()); // a read-only file stays refused in place as well
    TReplacingFile output(target.string());
    struct stat replaced {};
    const std::optional<mode_t> replacedMode =
        ::stat(target.c_str(), &replaced) == 0 ? std::optional(replaced.st_mode) : std::nullopt;
    const mode_t mode = codeWholeFile(input, output, action, replacedMode);
    output.Commit(mode);
}

mode_t TProtection::codeWholeFile(TFileStream& input, TReplacingFile& output, TAction action,
                                  std::optional<mode_t> replacedMode)
{
    struct stat from {};
    if (::fstat(input.Handle(), &from) != 0)
        throw EReadError("Cannot read file \"" + input.FileName() + "\". " + std::strerror(errno));
    ProcessStream(&input, &output.Stream(), action, from.st_size);
    CheckWholeSource(input, from.st_size);
    input.Close();
    output.SetTimes(from.st_atim, from.st_mtim);
    return OutputMode(from.st_mode, replacedMode, ProcessUmask());
}

void TProtection::ProcessFileAs(const std::string& source, const std::string& dest, TAction action,
                                const TOutputTerms& terms)
{
    TFileStream input = terms.SourceFd >= 0 ? TFileStream(::fcntl(terms.SourceFd, F_DUPFD_CLOEXEC, 0), source)
                                            : TFileStream(source, TFileMode::OpenRead);
    TReplacingFile output =
        terms.Folder >= 0 ? TReplacingFile(terms.Folder, fs::path(dest).filename(), dest) : TReplacingFile(dest);
    struct stat replaced {};
    const bool replacing = terms.Replaceable &&
                           ::fstatat(output.Folder(), output.Name().c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(replaced.st_mode);
    const mode_t mode =
        codeWholeFile(input, output, action, replacing ? std::optional(replaced.st_mode) : std::nullopt);
    if (terms.Check) {
        output.Stream().SetPosition(0);
        if (std::string reason = terms.Check(output.Stream()); !reason.empty())
            throw EOutputRefused(reason);
    }
    if (!output.CommitUnreplacing(mode, terms.Replaceable))
        throw EOutputInTheWay("\"" + dest + "\" appeared while the job ran; not replaced.", output.KeptAs());
}

std::string TProtection::ProcessString(std::string_view text, TAction action, int32_t format)
{
    if (text.empty())
        return {};
    EnsureRegistryStarted(); // the string formats install their conversions at start-up
    std::string input = action == actDecode ? gDecodeFromFormat.load()(text, format) : std::string(text);
    TMemoryStream stream(input);
    WipeString(input);
    ProcessStream(&stream, &stream, action, stream.Size());
    if (action == actDecode)
        return std::string(stream.View());
    return gEncodeToFormat.load()(stream.View(), format);
}

TRef<TProtection> NewProtection(TCryptClass cls, std::string_view password, TProtection* protection)
{
    if (!ClassInheritsFrom(cls, TProtection::StaticClass()) || !cls->Factory)
        return nullptr;
    TRef<TCryptObject> object = CreateObject(cls);
    TRef<TProtection> result(static_cast<TProtection*>(object.get()));
    result->Create(password, protection);
    return result;
}

// ---------------------------------------------------------------------------

void SetProgressEvent(TProgressEvent event)
{
    tProgressEvent = std::move(event);
}

TProgressEvent GetProgressEvent()
{
    return tProgressEvent;
}

void ReportProgress(TCryptObject* sender, int64_t current, int64_t maximal)
{
    // A copy, so the handler may change the event.
    if (TProgressEvent event = GetProgressEvent())
        event(sender, current, maximal);
}

void InstallStringFormatHooks(TEncodeToFormatFn encode, TDecodeFromFormatFn decode)
{
    gEncodeToFormat.store(encode ? encode : &CopyFormat);
    gDecodeFromFormat.store(decode ? decode : &CopyFormat);
}

} // namespace morvel
