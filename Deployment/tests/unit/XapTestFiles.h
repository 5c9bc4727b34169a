#pragma once
// Files for the tests of the XML application file: written into the test
// program's scratch folder, in UTF-8 or as UTF-16 little-endian with the
// byte-order mark, the form the modelling product exports.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "Deployment/Xml/XapFile.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment::XapTesting {

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Utf16LeWithMark(const std::string& utf8)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : ToUtf16Units(Utf8ToUtf16(utf8))) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A file of its own in the scratch folder, holding the bytes.
inline CString ScratchFile(const std::string& bytes, const std::string& extension = ".xml")
{
    static std::atomic<int> counter{0};
    const std::filesystem::path path =
        std::filesystem::path(KelTest::ScratchFolder()) / ("app" + std::to_string(++counter) + extension);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return Utf8ToUtf16(path.string());
}

inline std::filesystem::path SampleMartPath()
{
    return std::filesystem::path(KEL_SOURCE_DIR) / "tests" / "applications" / "SampleMart.xml";
}

enum class Repository { SqlServer, Oracle, Teradata, Db2 };

// An application file over the file, for a repository of the kind, with the
// forbidden name characters a repository session sets.
inline std::unique_ptr<CXapFile> ApplicationFile(const CString& path, Repository repository = Repository::SqlServer)
{
    InitialiseMetaSessionGlobals(2);
    auto file = std::make_unique<CXapFile>(nullptr);
    file->SetFileName(path);
    file->SetRootName(L"application");
    file->SetRepositoryKind(repository == Repository::Oracle, repository == Repository::SqlServer,
                            repository == Repository::Db2, repository == Repository::Teradata);
    return file;
}

// The application of the UTF-8 text, loaded; check the result yourself.
inline std::unique_ptr<CXapFile> Loaded(const std::string& xml, bool& loaded,
                                        Repository repository = Repository::SqlServer)
{
    auto file = ApplicationFile(ScratchFile(xml), repository);
    loaded = file->LoadApplication();
    return file;
}

// A deploy element with the given configuration and objects.
inline std::string Application(const std::string& configuration, const std::string& objects)
{
    return "<deploy><configuration>" + configuration + "</configuration><objects>" + objects + "</objects></deploy>";
}

// Table types that every table of the small applications may use.
inline const std::string kTableTypes =
    "<table_types>"
    "<table_type name=\"Stage\" parent=\"Stage\"><internal_code>7</internal_code>"
    "<internal_subtype_code>S</internal_subtype_code></table_type>"
    "<table_type name=\"Dimension\" parent=\"Dimension\"><internal_code>6</internal_code>"
    "<internal_subtype_code>D</internal_subtype_code></table_type>"
    "</table_types>";

// The statement texts of every object, in generation order, one after the
// other; the empty text of an object that has none is left out.
inline CString AllStatements(CXapFile& file)
{
    CString all;
    if (file.ObjectCount() == 0)
        return all;
    all += file.GetFirstLine();
    for (std::int32_t i = 1; i < file.ObjectCount(); ++i)
        all += file.GetNextLine();
    return all;
}

inline std::string StageTable(const std::string& name, const std::string& inside = "")
{
    return "<table name=\"" + name +
           "\"><assigned_table_types><assigned_table_type parent=\"Stage\">Stage</assigned_table_type>"
           "</assigned_table_types>" +
           inside + "</table>";
}

}  // namespace Orvalin::Deployment::XapTesting
