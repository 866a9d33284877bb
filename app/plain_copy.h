#pragma once
// Plain copies of encrypted files, made only for as long as a pane loads
// them. Each copy is a file the program created itself (never a name that
// was already there, never through a link), readable by the user alone, and
// wiped when the object ends, on every path.

#include <string>

namespace morvel {

class TCipherManager;

class TPlainCopy {
public:
    TPlainCopy() = default;
    TPlainCopy(const TPlainCopy&) = delete;
    TPlainCopy& operator=(const TPlainCopy&) = delete;
    TPlainCopy(TPlainCopy&& other) noexcept;
    TPlainCopy& operator=(TPlainCopy&& other) noexcept;
    ~TPlainCopy(); // wipes; errors are lost here, call Wipe to see them

    // Folder + FileName, or when that name is taken the first free
    // "stem~N.ext" (N from 1), created empty with mode 0600. Raises
    // EFileOpenError when nothing could be created.
    static TPlainCopy CreateIn(const std::string& folder, const std::string& fileName);
    // Exactly FileName; an empty object when the name is taken.
    static TPlainCopy TryCreate(const std::string& fileName);

    // Decodes Source into the copy with the manager's cipher as it is keyed.
    void DecodeFrom(TCipherManager& cipher, const std::string& source);

    const std::string& FileName() const noexcept { return name_; }
    explicit operator bool() const noexcept { return !name_.empty(); }

    // Overwrites and deletes the copy now (WipeFile's errors); afterwards
    // the object is empty.
    void Wipe();
    // Hands the duty to wipe the file to the caller.
    std::string Release() noexcept;

private:
    explicit TPlainCopy(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
    void closeFile() noexcept;

    std::string name_;
    int fd_ = -1;
};

} // namespace morvel
