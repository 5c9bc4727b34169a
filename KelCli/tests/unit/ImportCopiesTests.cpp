// Working copies of an import: in a folder private to the user, each import
// in a fresh folder of its own, all removed when the import ends however it
// ends; a private folder that someone else could reach is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "CommonLib/tests/PipeRescue.h"
#include "KelCli/SetFiles/ImportCopies.h"

namespace Orvalin::KelCli {
namespace {

namespace fs = std::filesystem;
using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::NotCancelled;

fs::path PrivateFolder()
{
    return fs::temp_directory_path() / ("kel-" + std::to_string(::geteuid()));
}

unsigned ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}

// The private folder as each test finds it: absent.
class ImportCopiesTest : public testing::Test {
protected:
    void SetUp() override { fs::remove_all(PrivateFolder()); }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(PrivateFolder(), fs::perms::owner_all, ignored);
        fs::remove_all(PrivateFolder(), ignored);
        fs::remove_all(m_source, ignored);
    }

    fs::path Source(const std::string& name, const std::string& text)
    {
        fs::create_directories(m_source);
        std::ofstream(m_source / name) << text;
        return m_source / name;
    }

    fs::path m_source = fs::temp_directory_path() / "import-copies-source";
};

TEST_F(ImportCopiesTest, CopiesLieSideBySideInAPrivateFolderAndGoWithTheImport)
{
    const fs::path xml = Source("my set.xml", "<set/>");
    const fs::path schema = Source("Data Type Mapping.xsd", "<schema/>");
    fs::path folder;
    {
        ImportCopies copies(NotCancelled);
        folder = copies.Folder();
        EXPECT_EQ(folder.parent_path(), PrivateFolder());
        EXPECT_EQ(ModeOf(PrivateFolder()), 0700u);
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(copies.Copy(Utf8ToUtf16(schema.string()), L"Data Type Mapping.xsd"),
                  Utf8ToUtf16((folder / "Data Type Mapping.xsd").string()));
        const std::wstring copy = copies.Copy(Utf8ToUtf16(xml.string()));
        EXPECT_EQ(copy, Utf8ToUtf16((folder / "my set.xml").string()));
        std::ifstream in(folder / "my set.xml");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<set/>");

        // A second import of the same user never shares the copies.
        ImportCopies other(NotCancelled);
        EXPECT_NE(other.Folder(), folder);
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_empty(PrivateFolder()));
    EXPECT_TRUE(fs::exists(xml)) << "the source stays";
}

TEST_F(ImportCopiesTest, AFailedImportLeavesNothingBehind)
{
    const fs::path schema = Source("Data Type Mapping.xsd", "<schema/>");
    EXPECT_EQ(ErrorOf([&] {
                  ImportCopies copies(NotCancelled);
                  copies.Copy(Utf8ToUtf16(schema.string()), L"Data Type Mapping.xsd");
                  copies.Copy(Utf8ToUtf16((m_source / "missing.xml").string()));
              }),
              "The file " + (m_source / "missing.xml").string() + " does not exist");
    EXPECT_TRUE(fs::is_empty(PrivateFolder()));

    // Refused by name before anything is copied or waited on.
    const fs::path pipe = m_source / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", m_source / "null.xml");
    for (const fs::path& item : {pipe, m_source / "null.xml", m_source}) {
        const Orvalin::Testing::PipeRescue rescue(pipe);
        ImportCopies copies(NotCancelled);
        EXPECT_EQ(ErrorOf([&] { copies.Copy(Utf8ToUtf16(item.string())); }),
                  "The file system item " + item.string() + " is not a file");
        EXPECT_TRUE(fs::is_empty(copies.Folder())) << item;
    }
    EXPECT_TRUE(fs::is_empty(PrivateFolder()));
}

// A link planted under the name, a folder others may enter or a file is
// passed over for a private folder of the process's own, and left alone:
// the import goes on there.
TEST_F(ImportCopiesTest, APrivateFolderOthersCouldReachIsPassedOverAndLeftAlone)
{
    const fs::path xml = Source("my set.xml", "<set/>");
    const fs::path elsewhere = xml.parent_path();
    const auto importsElsewhere = [&] {
        ImportCopies copies(NotCancelled);
        EXPECT_NE(copies.Folder().parent_path(), PrivateFolder());
        EXPECT_EQ(copies.Folder().parent_path().filename().string().rfind(PrivateFolder().filename().string() + "-", 0),
                  0u)
            << copies.Folder();
        EXPECT_EQ(ModeOf(copies.Folder().parent_path()), 0700u);
        const fs::path copy = Utf16ToUtf8(copies.Copy(Utf8ToUtf16(xml.string())));
        EXPECT_EQ(copy.parent_path(), copies.Folder());
    };

    fs::create_directory_symlink(elsewhere, PrivateFolder());
    importsElsewhere();
    EXPECT_TRUE(fs::is_symlink(PrivateFolder()));
    EXPECT_EQ(fs::read_symlink(PrivateFolder()), elsewhere);
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    fs::remove(PrivateFolder());

    fs::create_directory(PrivateFolder());
    fs::permissions(PrivateFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    importsElsewhere();
    EXPECT_EQ(ModeOf(PrivateFolder()), 0750u);
    EXPECT_TRUE(fs::is_empty(PrivateFolder()));
    fs::remove(PrivateFolder());

    std::ofstream(PrivateFolder()) << "a file";
    importsElsewhere();
    std::ifstream in(PrivateFolder());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a file");
}

}  // namespace
}  // namespace Orvalin::KelCli
