// morvel-codec: the cryptography library from the command line, for tests,
// benchmarks and anyone checking a result.
//
//   morvel-codec list ciphers|hashes
//   morvel-codec digest HASH [FILE]
//   morvel-codec encode|decode CIPHER HASH IN OUT   (password: first line of stdin)
//   morvel-codec format encode|decode FORMAT        (stdin to stdout)
//
// Files are coded as the application codes them, through the cipher manager:
// mode cmCTS, the key from the digest of the password bytes, 8192-byte
// chunks, written as a file without a name (or under a temporary name) beside
// OUT that takes OUT's name when complete; an OUT that exists and is no
// regular file is refused. Errors go to stderr with exit status 1.

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "crypto/cipher.h"
#include "crypto/hash.h"
#include "crypto/managers.h"
#include "crypto/registry.h"
#include "crypto/replacing_file.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"
#include "crypto/string_format.h"

namespace morvel {
namespace {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kUsage =
    "usage: morvel-codec list ciphers|hashes\n"
    "       morvel-codec digest HASH [FILE]\n"
    "       morvel-codec encode|decode CIPHER HASH IN OUT   (password: first line of stdin)\n"
    "       morvel-codec format encode|decode FORMAT\n";

// A registered display name, a class name or a short class name.
TCryptClass FindAlgorithm(std::string_view name, TCryptClass base, std::string_view kind)
{
    TCryptClass cls = FindRegisteredClass(name, base);
    if (!cls || !cls->Factory)
        throw std::runtime_error("unknown " + std::string(kind) + " \"" + std::string(name) + "\"");
    return cls;
}

int List(std::string_view what)
{
    TCryptClass base = nullptr;
    if (what == "ciphers")
        base = TCipher::StaticClass();
    else if (what == "hashes")
        base = THash::StaticClass();
    else
        throw UsageError("list what? ciphers or hashes");
    for (const TClassListing& line : ListRegisteredClasses(base, nullptr, lmDisplayName))
        std::cout << line.Text << '\n';
    return 0;
}

int Digest(std::string_view hashName, const char* file)
{
    TRef<THash> hash = NewHash(FindAlgorithm(hashName, THash::StaticClass(), "hash"));
    hash->ResetDigest();
    SecureBuffer buffer(kCodingChunkSize);
    if (file) {
        TFileStream in(file, TFileMode::OpenRead);
        for (int64_t n; (n = in.Read(buffer.data(), kCodingChunkSize)) > 0;)
            hash->HashData(buffer.data(), n);
    } else {
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0;)
            hash->HashData(buffer.data(), static_cast<int64_t>(n));
        if (std::ferror(stdin))
            throw EReadError("cannot read standard input");
    }
    hash->FinishDigest();
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < hash->DigestSize(); ++i) {
        text.push_back(digits[hash->DigestBytes()[i] >> 4]);
        text.push_back(digits[hash->DigestBytes()[i] & 15]);
    }
    std::cout << text << '\n';
    return 0;
}

// The first line of stdin without its line end. Standard input is already
// bytes, so the password's Windows-1252 bytes are taken as they come.
SecureBuffer ReadPassword()
{
    SecureBuffer password;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';) {
        const auto byte = static_cast<uint8_t>(c);
        password.append(&byte, 1);
    }
    if (!password.empty() && password[password.size() - 1] == '\r')
        password.resize(password.size() - 1);
    return password;
}

int Code(TAction action, std::string_view cipherName, std::string_view hashName, const std::string& source,
         const std::string& dest)
{
    const TCryptClass cipherClass = FindAlgorithm(cipherName, TCipher::StaticClass(), "cipher");
    const TCryptClass hashClass = FindAlgorithm(hashName, THash::StaticClass(), "hash");
    const SecureBuffer password = ReadPassword();
    THashManager hashes;
    hashes.SetHashClass(hashClass);
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.SetAlgorithm(RegisteredName(cipherClass));
    ciphers.SetMode(cmCTS);
    ciphers.InitKey(password.view());
    // Without the program's record of part files, what a killed run left
    // beside OUT goes now.
    const std::size_t slash = dest.rfind('/');
    RemoveStaleReplacingFiles(slash == std::string::npos ? "." : slash == 0 ? "/" : dest.substr(0, slash));
    if (action == actEncode)
        ciphers.EncodeFileTo(source, dest);
    else
        ciphers.DecodeFileTo(source, dest);
    return 0;
}

int Format(std::string_view direction, std::string_view name)
{
    TStringFormatClass format = nullptr;
    for (const TClassListing& line : ListRegisteredClasses(TStringFormat::StaticClass(), nullptr, lmShortName)) {
        TStringFormatClass candidate = AsStringFormatClass(line.Class);
        if (candidate && (candidate->DisplayName() == name || line.Text == name)) {
            format = candidate;
            break;
        }
    }
    if (!format)
        throw UsageError("unknown string format \"" + std::string(name) + "\"");
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (direction == "encode")
        std::cout << format->DataToText(input);
    else if (direction == "decode")
        std::cout << format->TextToData(input);
    else
        throw UsageError("format encode or decode?");
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int Run(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "digest" && (argc == 3 || argc == 4))
        return Digest(argv[2], argc == 4 ? argv[3] : nullptr);
    if ((command == "encode" || command == "decode") && argc == 6)
        return Code(command == "encode" ? actEncode : actDecode, argv[2], argv[3], argv[4], argv[5]);
    if (command == "format" && argc == 4)
        return Format(argv[2], argv[3]);
    throw UsageError("");
}

} // namespace
} // namespace morvel

int main(int argc, char** argv)
{
    try {
        return morvel::Run(argc, argv);
    } catch (const morvel::UsageError& e) {
        if (*e.what())
            std::cerr << "morvel-codec: " << e.what() << '\n';
        std::cerr << morvel::kUsage;
    } catch (const std::exception& e) {
        std::cerr << "morvel-codec: " << e.what() << '\n';
    }
    return 1;
}
