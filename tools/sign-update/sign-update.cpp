// The maker's tool for signed updates:
//   sign-update keygen <secret key file> <public key file>
//     makes an Ed25519 key pair. The public key file serves as kickclock-update.key
//     beside the program; its line is also the value of the CMake option KC_UPDATE_KEY.
//   sign-update sign <secret key file> <updatecontrol.xml> [<signature file>]
//     writes the signature (default: the file's name + ".sig") to publish beside it.

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<unsigned char>;

// Exit code 2 for wrong arguments keeps these apart from failures of a valid command, which Fail
// reports with 1.
int Usage()
{
    std::cerr << "Aufruf: sign-update keygen <geheimer Schlüssel> <öffentlicher Schlüssel>\n"
                 "        sign-update sign <geheimer Schlüssel> <Datei> [<Signaturdatei>]\n";
    return 2;
}

// sodium_base64_ENCODED_LEN counts a terminating zero: a 32-byte public key gives 45, cut here to
// 44 characters; a 64-byte secret key or signature gives 89, cut to 88.
std::string ToBase64(const TBytes &bytes)
{
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

// Exactly pSize bytes from one line of base64, surrounding white space ignored.
std::optional<TBytes> FromBase64(const std::string &text, size_t size)
{
    TBytes bytes(size);
    size_t length = 0;
    const char *end = nullptr;
    // The buffer holds exactly size bytes, so longer input fails the call. Checking length rejects
    // shorter input. end must reach the end of text, so nothing after the base64 slips through.
    // The ignored characters let the trailing newline written by KeyGen and Sign pass.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length != size || end != text.data() + text.size())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadFile(const std::string &fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return std::nullopt;
    // Reads the whole file as raw bytes; only a failed open gives nullopt.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A new file only, with the given rights: a key is never overwritten by accident.
bool WriteNewFile(const std::string &fileName, const std::string &content, mode_t rights)
{
    // O_EXCL makes open fail when the file already exists; rights apply only to a file created
    // here, reduced by the process umask.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL, rights);
    if (fd < 0)
        return false;
    // A single write call must take the whole content; a short write counts as failure, and so
    // does a failed close.
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return ::close(fd) == 0 && written;
}

bool WriteFile(const std::string &fileName, const std::string &content)
{
    // Truncates, so signing again replaces an earlier signature file, unlike the key files.
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    // The stream is checked after close, so a failed final flush is reported too.
    return static_cast<bool>(file);
}

int Fail(const std::string &message)
{
    std::cerr << "sign-update: " << message << '\n';
    return 1;
}

int KeyGen(const std::string &secretFile, const std::string &publicFile)
{
    TBytes publicKey(crypto_sign_PUBLICKEYBYTES);
    TBytes secretKey(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    // Encoded before the secret key is wiped below.
    const std::string publicLine = ToBase64(publicKey);
    // The secret file is written first, so an existing one stops keygen before the public file is
    // touched.
    const bool secretWritten = WriteNewFile(secretFile, ToBase64(secretKey) + '\n', 0600);
    // Wiped before either return, whether or not writing succeeded.
    sodium_memzero(secretKey.data(), secretKey.size());
    if (!secretWritten)
        return Fail("Der geheime Schlüssel kann nicht nach " + secretFile
                    + " geschrieben werden (die Datei darf noch nicht bestehen)");
    if (!WriteNewFile(publicFile, publicLine + '\n', 0644))
        return Fail("Der öffentliche Schlüssel kann nicht nach " + publicFile
                    + " geschrieben werden (die Datei darf noch nicht bestehen)");
    // The same line as in the public key file, printed for use as the build option value.
    std::cout << publicLine << '\n';
    return 0;
}

int Sign(const std::string &secretFile, const std::string &fileName, const std::string &signatureFile)
{
    const std::optional<std::string> secretText = ReadFile(secretFile);
    if (!secretText)
        return Fail("Der geheime Schlüssel " + secretFile + " kann nicht gelesen werden");
    // Must decode to exactly crypto_sign_SECRETKEYBYTES bytes, or signing is refused.
    std::optional<TBytes> secretKey = FromBase64(*secretText, crypto_sign_SECRETKEYBYTES);
    if (!secretKey)
        return Fail(secretFile + " enthält keinen geheimen Schlüssel");
    const std::optional<std::string> content = ReadFile(fileName);
    if (!content)
        return Fail("Die Datei " + fileName + " kann nicht gelesen werden");
    TBytes signature(crypto_sign_BYTES);
    // Signs the file's bytes exactly as read, with no newline handling, so verification must use
    // the identical bytes.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char *>(content->data()),
                         content->size(), secretKey->data());
    // Wiped before the signature is written, so the key is cleared even when writing fails.
    sodium_memzero(secretKey->data(), secretKey->size());
    if (!WriteFile(signatureFile, ToBase64(signature) + '\n'))
        return Fail("Die Signatur kann nicht nach " + signatureFile + " geschrieben werden");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // sodium_init must succeed before any other libsodium call.
    if (sodium_init() < 0)
        return Fail("libsodium kann nicht gestartet werden");
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "keygen")
        return KeyGen(args[1], args[2]);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "sign")
        return Sign(args[1], args[2], args.size() == 4 ? args[3] : args[2] + ".sig");
    return Usage();
}
