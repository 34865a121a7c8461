// "-update": only a plain file in the program's own update folder is
// removed, however the path is spelled; anything else stays, with the
// reason.
#include "ZRK_Error.h"
#include "update/WPQ_UpdatePackage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(WPQ_UpdatePackage, RemovesOnlyAPlainFileOfItsFolder)
{
    char folder[4096] = "";
    ASSERT_TRUE(WPQ_UpdatePackage::GetFolder(folder, sizeof folder));
    const fs::path updates(folder);
    const fs::path outside = updates.parent_path() / "update-test-outside";
    // Leftovers of an interrupted run have to go first, because create_symlink throws when the
    // link already exists.
    fs::remove_all(updates);
    fs::remove_all(outside);
    fs::create_directories(updates / "sub");
    fs::create_directories(outside);
    auto make = [](const fs::path& file) { std::ofstream(file) << "data"; };
    make(updates / "a.deb");
    make(updates / "b.deb");
    make(updates / "sub" / "c.deb");
    make(outside / "precious");
    fs::create_symlink(outside / "precious", updates / "link.deb");
    fs::create_symlink(updates, outside / "alias");

    struct Case {
        std::string path;
        int removed;
        uint32_t err;
        fs::path gone; // the file that goes (removed) or stays
    };
    // For link.deb the last field names the link's target, to show that the file behind it
    // survives. The ".." and empty paths name the update folder itself.
    const Case cases[] = {
        {(updates / "a.deb").string(), 1, 0, updates / "a.deb"},
        // Another spelling of the folder: a link to it, "..".
        {(outside / "alias" / "b.deb").string(), 1, 0, updates / "b.deb"},
        {(updates / "sub" / ".." / "sub" / "c.deb").string(), 0, ZRK_ERR_UNSAFE_PATH, updates / "sub" / "c.deb"},
        {(outside / "precious").string(), 0, ZRK_ERR_UNSAFE_PATH, outside / "precious"},
        {(updates / "link.deb").string(), 0, ZRK_ERR_IS_SYMLINK, outside / "precious"},
        {(updates / "sub").string(), 0, ZRK_ERR_NOT_REGULAR, updates / "sub"},
        {(updates / "missing.deb").string(), 0, uint32_t(ENOENT), updates / "missing.deb"},
        {(updates / "..").string(), 0, ZRK_ERR_UNSAFE_PATH, updates},
        {"", 0, ZRK_ERR_INVALID_ARG, updates},
    };
    for (const Case& c : cases) {
        uint32_t err = 0;
        EXPECT_EQ(WPQ_UpdatePackage::Remove(c.path.c_str(), &err), c.removed) << c.path;
        if (!c.removed) {
            EXPECT_EQ(err, c.err) << c.path;
        }
        // missing.deb never existed, so the rule that a refused file is still there cannot hold
        // for it.
        if (c.err != uint32_t(ENOENT)) {
            EXPECT_EQ(fs::exists(c.gone), c.removed == 0) << c.path;
        }
    }
    fs::remove_all(updates);
    fs::remove_all(outside);
}
