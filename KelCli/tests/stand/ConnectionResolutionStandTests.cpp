// The real program deploying the sample file set SMPL/1 with its connection
// record, a target reference and connection references added, on the
// repository test stand in each form: the application's connection created
// with the default options or mapped to a connection that "connection add"
// made over the stand's PostgreSQL data source, its target found by name or
// answered from the command's options, a cancelled target question, and the
// default configured connection made once over two deployments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli::ConnectionResolutionStandTesting {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;
using ::testing::HasSubstr;
using ::testing::Not;

// The call matters more than the pointer: as a namespace-scope initializer it runs before main
// starts any test.
const testing::Environment* const ResolutionFreshRepository = Dao::Testing::FreshRepositoryForProgram();

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so for the connection file the search in
// Replace then fails the test.
std::wstring ReadUnicodeFile(const fs::path& path)
{
    // Binary mode hands over the bytes untouched. Line-end translation could otherwise change or
    // drop a byte that is half of a UTF-16 unit.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The byte order mark is dropped here because WriteUnicodeFile puts one in front again; a file
    // read, edited and written back keeps exactly one.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        bytes.erase(0, 2);
    return DecodeUtf16LeText(bytes);
}

void WriteUnicodeFile(const fs::path& path, const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        // Each character becomes one two-byte unit, low byte first: L'S' (0x0053) is written as 53
        // 00. Bits above the sixteenth are cut off, so the text must hold characters that fit one
        // unit.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // deployment reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Changes the first occurrence only. A failed ASSERT returns from this helper alone: the test is
// marked failed, but the caller carries on with the text unchanged.
void Replace(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::wstring::npos) << Utf16ToUtf8(from);
    text.replace(at, from.size(), to);
}

// SMPL/1 of the form in a folder of the test's own: its target a ParAccel
// target (of the connection `targetConnection` in the application's
// connection file), a configured connection 1009 that no object list names,
// and the statements that create the connection and refer to the target and
// both connections.
std::string SampleWithConnections(const StandForm& form, const std::wstring& name,
                                  const std::wstring& targetConnection = L"1008")
{
    const fs::path from = Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form));
    const fs::path folder = fs::path(KelTest::ScratchFolder()) / Utf16ToUtf8(name);
    // Every form asks for the same folder names, so the copy of the form before is removed first.
    // Otherwise fs::copy, which has no overwrite option here, would fail on the files already
    // there.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(from, folder, fs::copy_options::recursive);

    std::wstring connections = ReadUnicodeFile(folder / "app_con_SMPL_1.vqt");
    // By default the connection number stays and only the last field changes, giving
    // smpl_target;1;1008;10;. With L"1099" the entry becomes smpl_target;1;1099;10;, which leaves
    // the target pointing at a connection the application does not have.
    Replace(connections, L"smpl_target;1;1008;2;", L"smpl_target;1;" + targetConnection + L";10;");
    connections += L"1009;Zsmpl_config\r\n";
    WriteUnicodeFile(folder / "app_con_SMPL_1.vqt", connections);

    std::wstring data = ReadUnicodeFile(folder / "app_data_SMPL_1.vqt");
    // Without a line end after the last existing record, the first added one would run on in the
    // same line.
    if (!data.empty() && data.back() != L'\n')
        data += L"\r\n";
    // The references are stored as parameter values and comments so that the test can read back
    // from dss_parameter what each was resolved to: the target's key from the value of
    // smpl_target_key, the connections' keys from the two comments.
    data +=
        L"_VQ&SQL_ _VQ&CONNECTION_ smpl_source,O,IP,,,SalesDW,smpl_source_dsn,loader,,,,,,,,,,,,"
        L"OdbcDsnArch~=2;64;,,,,2\r\n"
        L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, dss_parameter_value, "
        L"dss_parameter_comments) "
        L"VALUES ('smpl_target_key', '_VQ&TGT_1_1002', _VQ&SUB_C_1008)\r\n"
        L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, dss_parameter_value, "
        L"dss_parameter_comments) "
        L"VALUES ('smpl_config_key', 'configured', _VQ&SUB_C_1009)\r\n";
    WriteUnicodeFile(folder / "app_data_SMPL_1.vqt", data);
    return folder.string() + "/";
}

// The body goes in as it stands, so it must be well-formed XML elements. A file left from an
// earlier form is replaced.
void WriteOptionsFile(const fs::path& path, const std::string& body)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Application_Load_Options>" << body
        << "</Application_Load_Options>";
}

// One form's deployments and the queries that check them. The form is held by reference and must
// outlive the run.
struct SampleRun {
    SampleRun(const StandForm& form) : form(form), stand(form, L"") {}

    // The fixed arguments are the same for every deployment, so two runs on one form differ only
    // in the folder and in what is appended from more.
    KelTest::ProgramResult Deploy(const std::string& folder, std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments{"deployment",      "deploy",     "--app-dir",       folder,
                                           "--app-number",    "SMPL",       "--app-version",   "1",
                                           "--def-load-type", "hostscript", "--kel-user-name", "jane"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return KelCommandTest::RunOnStand(form, arguments);
    }
    // A query without a result gives an empty string, so a missing row shows up as a failed
    // comparison instead of an exception.
    std::wstring Scalar(const std::wstring& sql) const { return stand.check.Scalar(sql).value_or(L""); }
    std::wstring Parameter(const std::wstring& name, const wchar_t* column = L"dss_parameter_value") const
    {
        return Scalar(std::wstring(L"SELECT ") + column + L" FROM " + stand.prefix +
                      L"dss_parameter WHERE dss_parameter_name = '" + name + L"'");
    }
    // The key stays text, so it compares directly with what Parameter returns; it is empty when no
    // connection has the name.
    std::wstring ConnectionKey(const std::wstring& name) const
    {
        return Scalar(L"SELECT dc_obj_key FROM " + stand.prefix + L"vq_dbc_connect WHERE dc_name = '" + name + L"'");
    }
    std::wstring Count(const std::wstring& table, const std::wstring& condition) const
    {
        return Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + table + L" WHERE " + condition);
    }

    const StandForm& form;
    DeploymentStand stand;
};

// The three deployments of a form build on each other: the second relies on the connections and
// the target left by the first. Only dss_parameter is emptied in between, so each value read there
// comes from the latest run.
TEST(ConnectionResolutionStand, TheSamplesConnectionsAndTargetInEachForm)
{
    const Stand::PostgresTarget warehouse;
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        SampleRun run(form);
        const std::wstring& p = run.stand.prefix;
        // With no targets left over, the smpl_target inserted below is the only one that a search
        // by name can find.
        run.stand.Execute(L"DELETE FROM " + p + L"vq_dbc_target");

        const auto added = KelCommandTest::RunOnStand(
            form, {"connection", "add", "--name", "Warehouse", "--con-type", "Database", "--odbc-source",
                   Utf16ToUtf8(warehouse.Dsn()), "--db-type", "ParAccel", "--method", "ODBC"});
        // This has to stop the test on failure, since std::stoi below throws when the connection
        // has no key.
        ASSERT_THAT(added.out, HasSubstr("Completed successfully")) << added.out << added.err;
        const std::wstring warehouseKey = run.ConnectionKey(L"Warehouse");
        const int targetKey =
            run.stand.Layer().GetDbcTargetTable()->Insert(std::stoi(warehouseKey), L"smpl_target", {});
        ASSERT_GT(targetKey, 0);
        const std::string folder = SampleWithConnections(form, L"smpl_connections");

        // Default options: the connection is created, the target found by its name.
        const auto first = run.Deploy(folder);
        EXPECT_THAT(first.out, HasSubstr("Deploying the application succeeded")) << first.out << first.err;
        const std::wstring sourceKey = run.ConnectionKey(L"smpl_source");
        ASSERT_FALSE(sourceKey.empty());
        EXPECT_EQ(run.Scalar(L"SELECT dc_odbc_source FROM " + p + L"vq_dbc_connect WHERE dc_name = 'smpl_source'"),
                  L"smpl_source_dsn");
        EXPECT_EQ(run.Parameter(L"smpl_target_key"), std::to_wstring(targetKey));
        // The application's connection 1008 resolves to the newly created smpl_source, although
        // the target itself belongs to Warehouse.
        EXPECT_EQ(run.Parameter(L"smpl_target_key", L"dss_parameter_comments"), sourceKey);
        // Connection 1009 is called Zsmpl_config in the application, but its reference resolves to
        // the key of DefaultConfigConnection.
        const std::wstring configuredKey = run.ConnectionKey(L"DefaultConfigConnection");
        ASSERT_FALSE(configuredKey.empty());
        EXPECT_EQ(run.Parameter(L"smpl_config_key", L"dss_parameter_comments"), configuredKey);

        // Neither mapped nor created: the command's options name the
        // connection and, with Map_Targets off, the target's connection.
        run.stand.Execute(L"DELETE FROM " + p + L"dss_parameter");
        const fs::path options = fs::path(KelTest::ScratchFolder()) / "smpl_connection_options.xml";
        WriteOptionsFile(options,
                         "<Create_new_Connections>No</Create_new_Connections>"
                         "<Use_Existing_Connections>No</Use_Existing_Connections>"
                         "<Map_Targets>No</Map_Targets>");
        const auto second = run.Deploy(folder, {"--options-location", "xml", "--options-file-name", options.string(),
                                                "--dest-con-name", "Warehouse"});
        EXPECT_THAT(second.out, HasSubstr("Deploying the application succeeded")) << second.out << second.err;
        EXPECT_EQ(run.Parameter(L"smpl_target_key"), std::to_wstring(targetKey));
        // The reference to 1008 now gives Warehouse, named by --dest-con-name, even though
        // smpl_source still exists from the first run. The target key is unchanged because
        // smpl_target belongs to that same connection.
        EXPECT_EQ(run.Parameter(L"smpl_target_key", L"dss_parameter_comments"), warehouseKey);
        // The first deployment already made this connection; the second must reuse it under the
        // same key, not add another row.
        EXPECT_EQ(run.Count(L"vq_dbc_connect", L"dc_name = 'DefaultConfigConnection'"), L"1");
        EXPECT_EQ(run.Parameter(L"smpl_config_key", L"dss_parameter_comments"), configuredKey);

        // A target whose connection the application lacks, nothing to answer it with.
        run.stand.Execute(L"DELETE FROM " + p + L"dss_parameter");
        const std::string orphan = SampleWithConnections(form, L"smpl_orphan_target", L"1099");
        const fs::path targetsOff = fs::path(KelTest::ScratchFolder()) / "smpl_target_options.xml";
        WriteOptionsFile(targetsOff, "<Map_Targets>No</Map_Targets>");
        // Unlike the second run, this one passes no --dest-con-name, so the target question has no
        // answer and counts as cancelled.
        const auto third =
            run.Deploy(orphan, {"--options-location", "xml", "--options-file-name", targetsOff.string()});
        EXPECT_THAT(third.out, HasSubstr("User cancelled prompt to create a new target dialog")) << third.out;
        EXPECT_THAT(third.out, Not(HasSubstr("Deploying the application succeeded")));

        run.stand.Execute(L"DELETE FROM " + p + L"vq_dbc_target");
        run.stand.Execute(L"DELETE FROM " + p + L"dss_parameter");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli::ConnectionResolutionStandTesting
