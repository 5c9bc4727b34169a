// The statements of the sample application in the four repository forms,
// held to golden files (CR LF included). KEL_UPDATE_GOLDEN=1 rewrites them
// from what the program writes; read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommonLib/TextConversion.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::Deployment {
namespace {

using namespace XapTesting;

struct GoldenForm {
    Repository repository;
    const char* file;
};

const GoldenForm kGoldenForms[] = {
    {Repository::SqlServer, "SampleMart.SqlServer.sql"},
    {Repository::Oracle, "SampleMart.Oracle.sql"},
    {Repository::Teradata, "SampleMart.Teradata.sql"},
    {Repository::Db2, "SampleMart.Db2.sql"},
};

std::filesystem::path GoldenFolder()
{
    return std::filesystem::path(KEL_SOURCE_DIR) / "Deployment" / "tests" / "golden";
}

TEST(XapStatementsGolden, SampleMartInEveryRepositoryForm)
{
    const bool update = std::getenv("KEL_UPDATE_GOLDEN") != nullptr;
    for (const GoldenForm& form : kGoldenForms) {
        SCOPED_TRACE(form.file);
        auto file = ApplicationFile(Utf8ToUtf16(SampleMartPath().string()), form.repository);
        file->SetMetaSchema(L"dw_meta");
        ASSERT_TRUE(file->LoadApplication()) << Utf16ToUtf8(file->ErrorText());
        const std::string statements = Utf16ToUtf8(AllStatements(*file));
        EXPECT_EQ(file->ErrorText(), L"");
        const std::filesystem::path golden = GoldenFolder() / form.file;
        if (update)
            std::ofstream(golden, std::ios::binary | std::ios::trunc) << statements;
        EXPECT_EQ(statements, ReadBytes(golden));
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
