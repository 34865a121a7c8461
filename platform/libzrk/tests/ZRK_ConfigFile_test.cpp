// Configuration files on disk and enciphered objects: atomic saves, modes,
// keys, and refusal of wrong keys and changed bytes.
#include "ConfigTreeUtil.h"
#include "ZRK_ConfigCipher.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_Pbkdf2.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace cfgtest;

namespace
{

// A fresh folder under VANDRA_HOME (or /tmp) per test, removed afterwards.
struct FileFixture : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        const char* home = getenv("VANDRA_HOME");
        // An empty VANDRA_HOME counts as unset, so both cases fall back to /tmp.
        std::string base = home && *home ? home : "/tmp";
        std::filesystem::create_directories(base);
        std::string pattern = base + "/cfgXXXXXX";
        // mkdtemp writes the final name over the six X's, so pattern has to be a writable buffer
        // and holds the real path only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // mkdtemp makes the folder 0700; with 0755 the child that drops its privileges can reach
        // the files, but not create any.
        chmod(dir.c_str(), 0755);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string Path(const char* name) const { return dir + "/" + name; }
    // Names come in readdir's order, unsorted and without those that start with a dot, so callers
    // compare a count or a single name.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        // If the folder did not open, the condition is null at once and the list stays empty.
        while (dirent* e = d ? readdir(d) : nullptr) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        if (d) closedir(d);
        return names;
    }
    // A file that cannot be opened reads as an empty vector, just like an empty file.
    static std::vector<uint8_t> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& data)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    static uint32_t Mode(const std::string& path)
    {
        // Zeroed first, so that a failing stat gives mode 0, which no test expects.
        struct stat st {
        };
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Loads path into an object holding a marker; on failure the marker must survive.
    static uint32_t LoadCode(const std::string& path, const char* key, ZRK_ConfigObj* out = nullptr)
    {
        ZRK_ConfigObj target("T");
        target.AddField("Marker", 1, 0);
        uint32_t err = 0;
        if (target.Load(path.c_str(), key, &err)) {
            if (out) out->CopyFrom(&target);
            return 0;
        }
        // EXPECT and not ASSERT: a fatal assertion may only stand in a function that returns void.
        EXPECT_TRUE(target.IsFieldExists("Marker")) << "a failed load changed the object";
        return err;
    }
};

} // namespace

TEST_F(FileFixture, SaveAndLoadWithAndWithoutKey)
{
    ZRK_ConfigObj root("Config");
    FillSample(root);
    std::string big(4u << 20, 'z');
    root.AddFieldData("Big", big.data(), static_cast<uint32_t>(big.size()), 0);
    struct Case {
        const char* file;
        const char* key;
        // The mode follows from the key: null and empty both give a plain file of mode 0644, a key
        // with text gives 0600.
        uint32_t mode;
    } cases[] = {{"plain.qzc", nullptr, 0644}, {"empty-key.qzc", "", 0644}, {"keyed.qzc", ZRK_GetDck(), 0600}};
    for (const Case& c : cases) {
        std::string path = Path(c.file);
        uint32_t err = 0;
        ASSERT_EQ(root.Save(path.c_str(), c.key, &err), 1) << c.file << ": " << ZRK_GetErrorDescr(err);
        EXPECT_EQ(Mode(path), c.mode) << c.file;
        ZRK_ConfigObj loaded("Config");
        EXPECT_EQ(LoadCode(path, c.key, &loaded), 0u) << c.file;
        EXPECT_EQ(DiffContents(root, loaded), "") << c.file;
    }
    // The keyed file does not show its texts.
    std::vector<uint8_t> keyed = Read(Path("keyed.qzc"));
    EXPECT_EQ(std::string(keyed.begin(), keyed.end()).find("hello"), std::string::npos);
    // One file for each of the three cases; a leftover would make it four.
    EXPECT_EQ(Entries().size(), 3u) << "no temporary file is left behind";
}

TEST_F(FileFixture, KeyMismatchesAndChangedBytesAreDecryptErrors)
{
    ZRK_ConfigObj root("Config");
    FillSample(root);
    std::string keyed = Path("keyed.qzc");
    std::string plain = Path("plain.qzc");
    ASSERT_EQ(root.Save(keyed.c_str(), "right key"), 1);
    ASSERT_EQ(root.Save(plain.c_str(), nullptr), 1);

    EXPECT_EQ(LoadCode(keyed, "wrong key"), ZRK_ERR_DECRYPT);
    // One character short: a prefix of the key must not pass for it.
    EXPECT_EQ(LoadCode(keyed, "right ke"), ZRK_ERR_DECRYPT);
    EXPECT_EQ(LoadCode(keyed, nullptr), ZRK_ERR_DECRYPT) << "a keyed file never loads without its key";
    EXPECT_EQ(LoadCode(plain, "right key"), ZRK_ERR_DECRYPT) << "a plain file is not taken for a keyed one";

    const std::vector<uint8_t> original = Read(keyed);
    std::string changed = Path("changed.qzc");
    // In the layout that the seal test further down reads, the salt takes bytes 12 to 27 and the
    // nonce 28 to 39. So 8 lies before the salt, 12 is its first byte, 30 is inside the nonce and
    // 45 is behind both.
    for (size_t at : {size_t(8), size_t(12), size_t(30), size_t(45), original.size() / 2, original.size() - 1}) {
        // A fresh copy each time, so that exactly one bit differs from the good file.
        std::vector<uint8_t> bytes = original;
        bytes[at] ^= 0x01;
        Write(changed, bytes);
        EXPECT_EQ(LoadCode(changed, "right key"), ZRK_ERR_DECRYPT) << "byte " << at;
    }
    std::vector<uint8_t> cut(original.begin(), original.end() - 1);
    Write(changed, cut);
    EXPECT_EQ(LoadCode(changed, "right key"), ZRK_ERR_DECRYPT);

    std::vector<uint8_t> flipped = Read(plain);
    // Without a key it is the checksum that finds the changed byte, and it has its own code.
    flipped[flipped.size() - 1] ^= 0x80;
    Write(changed, flipped);
    EXPECT_EQ(LoadCode(changed, nullptr), ZRK_ERR_CHECKSUM);
    Write(changed, {});
    EXPECT_EQ(LoadCode(changed, nullptr), ZRK_ERR_TRUNCATED);
    // A key is given, yet the answer is the bad format: bytes that are no configuration are not
    // reported as a wrong key.
    Write(changed, {'n', 'o', 't', ' ', 'a', ' ', 'c', 'o', 'n', 'f', 'i', 'g'});
    EXPECT_EQ(LoadCode(changed, "right key"), ZRK_ERR_BAD_FORMAT);
    // Failures of the system come back as plain errno values through the same err as the ZRK_ERR
    // codes.
    EXPECT_EQ(LoadCode(Path("absent.qzc"), nullptr), static_cast<uint32_t>(ENOENT));
    ZRK_ConfigLimits small;
    small.maxImageSize = 100; // a file larger than the limit is refused before it is read
    // LoadCode takes no limits, so this case calls Load itself.
    ZRK_ConfigObj target("T");
    uint32_t err = 0;
    EXPECT_EQ(target.Load(keyed.c_str(), "right key", &err, small), 0);
    EXPECT_EQ(err, uint32_t(EFBIG)) << "no configuration at all, not a damaged one";
    EXPECT_EQ(ZRK_IsDamageError(err), 0);
    EXPECT_EQ(LoadCode(dir, nullptr), static_cast<uint32_t>(EISDIR)) << "a folder is not a file, nor a damaged one";
    std::string fifo = Path("fifo.qzc");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadCode(fifo, nullptr), ZRK_ERR_NOT_REGULAR) << "a FIFO neither hangs the reader nor loads";
}

TEST_F(FileFixture, FailedSaveKeepsTheOldFile)
{
    ZRK_ConfigObj first("C");
    first.AddField("Version", 1, 0);
    std::string path = Path("state.qzc");
    ASSERT_EQ(first.Save(path.c_str(), nullptr), 1);
    const std::vector<uint8_t> before = Read(path);

    // A tree that breaks the image limits is refused before anything is written.
    ZRK_ConfigObj deep("C");
    // A chain of 1000 is deeper than the default limits allow; the same tree is saved further down
    // with maxDepth at 1000.
    MakeChain(deep, 1000);
    uint32_t err = 0;
    EXPECT_EQ(deep.Save(path.c_str(), nullptr, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TOO_DEEP);
    EXPECT_EQ(Read(path), before);
    ZRK_ConfigLimits deeper;
    deeper.maxDepth = 1000;
    std::string deepPath = Path("deep.qzc");
    ASSERT_EQ(deep.Save(deepPath.c_str(), nullptr, &err, deeper), 1) << "the caller may raise the limits";
    ZRK_ConfigObj loaded("C");
    // Limits belong to the call and not to the file: what was saved under raised limits is still
    // refused by a load with the default ones.
    EXPECT_EQ(loaded.Load(deepPath.c_str(), nullptr, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TOO_DEEP);
    EXPECT_EQ(loaded.Load(deepPath.c_str(), nullptr, &err, deeper), 1);
    // Removed so that the final listing can expect state.qzc alone.
    unlink(deepPath.c_str());

    // Save does not create missing parent folders.
    EXPECT_EQ(first.Save(Path("no/such/folder/x.qzc").c_str(), nullptr, &err), 0);
    EXPECT_EQ(err, static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(first.Save(nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_INVALID_ARG);
    EXPECT_EQ(Entries(), std::vector<std::string>{"state.qzc"});
}

TEST_F(FileFixture, UnprivilegedUserCannotReadAKeyedFileNorWriteAForeignFolder)
{
    ZRK_ConfigObj root("C");
    root.AddField("Secret", "s3cr3t", 0);
    std::string keyed = Path("keyed.qzc");
    ASSERT_EQ(root.Save(keyed.c_str(), "k"), 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through exit codes and leaves by _exit, so it never runs TearDown, which
    // would delete the folder under the parent. Groups and group id are dropped before the user
    // id, because after setuid the right to change them is gone.
    if (child == 0) {
        // nobody: no read of a 0600 root file, no write into a 0755 root folder.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        struct stat st {
        };
        if (stat(keyed.c_str(), &st) != 0) _exit(13); // the folder itself must be reachable
        ZRK_ConfigObj probe("C");
        uint32_t err = 0;
        // Both halves count: the load must fail, and with EACCES rather than some other error.
        if (probe.Load(keyed.c_str(), "k", &err) || err != EACCES) _exit(11);
        if (root.Save((dir + "/other.qzc").c_str(), nullptr, &err) || err != EACCES) _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit status exists only after a normal exit; a child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10 = cannot drop privileges, 11 = read allowed, 12 = write allowed, 13 = folder unreachable";
}

TEST(ConfigEncrypt, EncryptsInPlaceAndDecryptsOnlyWithTheKey)
{
    ZRK_ConfigObj login("Login");
    FillSample(login);
    login.SetValue("visible");
    // Copied before Encrypt changes login in place; the decrypted object is compared with it at
    // the end.
    const ZRK_ConfigObj original(login);

    uint32_t err = 0;
    ASSERT_EQ(login.Encrypt("session key", 0, 0), 1);
    // All fields are replaced by a single one that carries the sealed bytes, while the object's
    // own value stays readable.
    EXPECT_EQ(login.GetFieldCount(), 1u);
    EXPECT_FALSE(login.IsFieldExists("Text"));
    EXPECT_STREQ(login.GetValue(), "visible");

    // It travels as an image and comes back intact.
    std::vector<uint8_t> image = ImageOf(login);
    ZRK_ConfigObj received("Login");
    ASSERT_EQ(received.LoadFromBuffer(image.data(), image.size(), &err), 1);
    const ZRK_ConfigObj sealed(received);

    EXPECT_EQ(received.Decrypt("other key", 0, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_DECRYPT);
    EXPECT_EQ(Diff(received, sealed), "") << "a failed decrypt changes nothing";

    // This pointer is used again after every refused Decrypt, so a refusal must leave the field
    // itself in place, not just equal content.
    ZRK_Field* cipher = received.GetFieldList()->GetHead();
    std::string bytes(cipher->GetValue(), cipher->GetValueLength());
    for (size_t at : {size_t(0), size_t(10), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        cipher->SetValueData(changed.data(), static_cast<uint32_t>(changed.size()));
        EXPECT_EQ(received.Decrypt("session key", 0, &err), 0) << "byte " << at;
        EXPECT_EQ(err, ZRK_ERR_DECRYPT);
    }
    // The last round left a changed byte behind; the good bytes go back before the decrypt that
    // must succeed.
    cipher->SetValueData(bytes.data(), static_cast<uint32_t>(bytes.size()));

    ASSERT_EQ(received.Decrypt("session key", 0, &err), 1);
    EXPECT_EQ(Diff(received, original), "");

    EXPECT_EQ(received.Decrypt("session key", 0, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_BAD_FORMAT) << "not enciphered";
    // An empty key is an error here, whereas Save takes it as a wish for a plain file.
    EXPECT_EQ(received.Encrypt("", 0, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_INVALID_ARG);
    EXPECT_EQ(received.Encrypt("k", 1, &err), 0);
    EXPECT_EQ(Diff(received, original), "");
}

TEST(ConfigEncrypt, SealsDifferEachTimeForTheSameContent)
{
    ZRK_ConfigObj a("A"), b("A");
    a.AddField("X", 1, 0);
    b.AddField("X", 1, 0);
    ASSERT_EQ(a.Encrypt("k", 0, 0), 1);
    ASSERT_EQ(b.Encrypt("k", 0, 0), 1);
    // Names, fields and key are equal, so only the sealing can make the images differ.
    EXPECT_NE(ImageOf(a), ImageOf(b)) << "the nonce is fresh per seal";
}

// The derivation must give OpenSSL's PBKDF2 bytes for every shape of key
// text (short, one block, longer than a block: hashed first) and count.
TEST(ConfigCipher, KeyDerivationEqualsOpenSsl)
{
    const uint8_t salt[16] = {0x5a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xff};
    // The lengths are 1, 6, 64, 65 and 200 bytes. The HMAC-SHA256 block is 64 bytes, so 65 is the
    // shortest key text that gets hashed first.
    const std::string texts[] = {"k", "passwd", std::string(64, 'x'), std::string(65, 'y'), std::string(200, 'z')};
    for (const std::string& text : texts)
        for (uint32_t iterations : {1u, 2u, 3u, 10000u}) {
            uint8_t ours[32], theirs[32];
            ZRK_Pbkdf2Sha256(text.c_str(), text.size(), salt, sizeof salt, iterations, ours);
            ASSERT_EQ(PKCS5_PBKDF2_HMAC(text.c_str(), int(text.size()), salt, sizeof salt, int(iterations),
                                        EVP_sha256(), sizeof theirs, theirs),
                      1);
            EXPECT_EQ(memcmp(ours, theirs, sizeof ours), 0) << text.size() << " bytes, " << iterations;
        }
}

// Seals of one process under one key text share their salt (a reader derives
// one key for a file of many sealed parts) but never a nonce; another key
// text gets its own salt.
TEST(ConfigCipher, SealsOfOneKeyTextShareTheSaltNotTheNonce)
{
    const uint8_t text[] = "part";
    std::vector<uint8_t> a, b, c;
    uint32_t err = 0;
    ASSERT_EQ(ZRK_ConfigCipher::Seal(text, sizeof text, "file key", a, &err), 1);
    ASSERT_EQ(ZRK_ConfigCipher::Seal(text, sizeof text, "file key", b, &err), 1);
    ASSERT_EQ(ZRK_ConfigCipher::Seal(text, sizeof text, "other key", c, &err), 1);
    // These offsets fix the seal's layout: 12 bytes, then 16 of salt, then 12 of nonce. A change
    // of layout must change both lambdas.
    auto salt = [](const std::vector<uint8_t>& v) { return std::vector<uint8_t>(v.begin() + 12, v.begin() + 28); };
    auto nonce = [](const std::vector<uint8_t>& v) { return std::vector<uint8_t>(v.begin() + 28, v.begin() + 40); };
    EXPECT_EQ(salt(a), salt(b));
    EXPECT_NE(nonce(a), nonce(b));
    EXPECT_NE(salt(a), salt(c));
    std::vector<uint8_t> plain;
    EXPECT_EQ(ZRK_ConfigCipher::Open(b.data(), b.size(), "file key", plain, &err), 1);
    EXPECT_EQ(ZRK_ConfigCipher::Open(c.data(), c.size(), "file key", plain, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_DECRYPT);
}

// A reader opens the same image more than once and the key it derived is
// reused: that must never let another key text open it, from any thread.
TEST(ConfigCipherThreads, ReopenedImageStillNeedsItsKeyText)
{
    const uint8_t text[] = "reopened image";
    std::vector<uint8_t> sealed;
    uint32_t err = 0;
    ASSERT_EQ(ZRK_ConfigCipher::Seal(text, sizeof text, "session key", sealed, &err), 1);
    std::atomic<int> opened{0}, refused{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Wrong texts follow right ones, so a derived key may already be at hand when they are
            // tried. One differs in its last letter only, the other is longer with the same start.
            for (const char* key : {"session key", "session kez", "session key", "session key2", "session key"}) {
                std::vector<uint8_t> plain;
                uint32_t code = 0;
                if (ZRK_ConfigCipher::Open(sealed.data(), sealed.size(), key, plain, &code) == 1) {
                    // A wrong key that opens, or a right one that gives other bytes, raises
                    // neither counter and shows as a total that falls short.
                    if (strcmp(key, "session key") == 0 && plain == std::vector<uint8_t>(text, text + sizeof text))
                        ++opened;
                } else if (code == ZRK_ERR_DECRYPT && strcmp(key, "session key") != 0) {
                    ++refused;
                }
            }
        });
    for (std::thread& t : readers)
        t.join();
    // Four threads try three right and two wrong keys each: 4 * 3 = 12 opened and 4 * 2 = 8
    // refused.
    EXPECT_EQ(opened.load(), 12);
    EXPECT_EQ(refused.load(), 8);
}

TEST(Dck, FollowsTheSettingElseTheBuiltInValue)
{
    // The key is read once per process, so each variant runs in a child.
    if (getenv("VANDRA_DCK_CHILD")) {
        // The brackets let the parent pick the key out of the test runner's own output.
        printf("KEY[%s]\n", ZRK_GetDck());
        return;
    }
    auto keyOf = [](const char* setting) {
        std::string cmd = "VANDRA_DCK_CHILD=1 ";
        // A null setting removes the variable even if the parent has it, while an empty one sets
        // it to nothing; the two cases are tested apart.
        cmd += setting ? std::string("VANDRA_FILE_KEY='") + setting + "' " : "env -u VANDRA_FILE_KEY ";
        // The path names this process by number, since /proc/self would mean whichever program the
        // shell is starting.
        cmd += "/proc/" + std::to_string(getpid()) + "/exe --gtest_filter=Dck.FollowsTheSettingElseTheBuiltInValue";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[256];
        while (p && fgets(buf, sizeof buf, p))
            out += buf;
        if (p) pclose(p);
        size_t at = out.find("KEY[");
        // For KEY[abc] at position 0 the bracket closes at 7, so the text starts at 4 and has 7 -
        // 0 - 4 = 3 characters.
        return at == std::string::npos ? std::string("<none>") : out.substr(at + 4, out.find(']', at) - at - 4);
    };
    std::string builtIn = keyOf(nullptr);
    EXPECT_FALSE(builtIn.empty());
    // The mark for no output is itself not empty, so the check above would let it through.
    EXPECT_NE(builtIn, "<none>");
    EXPECT_EQ(keyOf(""), builtIn) << "an empty setting means the default";
    EXPECT_EQ(keyOf("site secret"), "site secret");
}
