// The steps that make a repository's objects, run as repository creation
// runs them: the definition files the build ships, read by the program's
// own steps and sent to an empty stand database in each RDBMS form. Every
// loop must end without a failure, and on Teradata the rebuild of a table
// through a temporary copy must keep the rows it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

using namespace Orvalin::KelCli;

namespace {

using Orvalin::Testing::NotCancelled;

struct ObjectsForm {
    std::string name;
    std::wstring dsn;
    std::wstring database;
    bool teradata = false;
};

LoginArguments StandLogin(const ObjectsForm& form)
{
    const auto& stand = Orvalin::Stand::Stand();
    LoginArguments login;
    login.Dsn = form.dsn;
    login.UserName = stand.user;
    login.Password = stand.password;
    login.Database = form.database;
    login.Architecture = 1;
    return login;
}

// The summary lines of the loops ("Ended table create loop. ...").
std::vector<std::string> EndedLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.rfind("Ended ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(RepositoryObjectsStand, EachFormCreatesEveryObjectOfTheShippedFilesWithoutAFailure)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    SetLogLevel(DefaultLogLevel);
    const std::vector<ObjectsForm> forms = {
        {"SQL Server", kSqlServerDsn, L"", false},
        {"Oracle", kOracleDsn, L"", false},
        {"Teradata", kTeradataDsn, stand.teradataDatabase, true},
    };
    for (const ObjectsForm& form : forms) {
        SCOPED_TRACE(form.name);
        EmptyDatabase empty;
        MetadataRepositoryOperations operations(StandLogin(form), NotCancelled, nullptr);
        LogCapture log;
        operations.CreateTables({});
        operations.CreateAdminViews({});
        operations.CreateIndexes({});
        operations.CreateSequences({});
        if (form.teradata)
            operations.CreateViews();
        // The default rows go into the tables made.
        std::ifstream rows = operations.OpenVqtFile(L"vql_meta");
        operations.RunVqtFileItems("meta data", rows, [](VqtFile::Item& item) { return item.kind == VqtFile::Sql; });
        const auto ended = EndedLines(log);
        ASSERT_EQ(ended.size(), form.teradata ? 6u : 5u);
        for (const auto& line : ended)
            EXPECT_TRUE(EndsWith(line, " 0 statements returned failure.")) << line;
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.rfind("Suffered ", 0), std::string::npos) << line;

        // The program's tables answer where it looks for them; on Teradata
        // it reads the work tables through their views and writes the
        // tables themselves.
        OdbcConnection db(form.dsn, stand.user, stand.password);
        const std::wstring prefix = form.teradata ? stand.teradataDatabase + L"." : L"";
        for (const wchar_t* table : {L"vq_obj_object", L"vq_pro_header", L"vq_pro_line"})
            EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + prefix + table), L"0") << Orvalin::Utf16ToUtf8(table);
        EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_meta_doc WHERE md_order_16 = 16"), L"27");
        // Oracle holds the empty prefix as NULL.
        EXPECT_EQ(db.Scalar(L"SELECT mn_prefix FROM " + prefix + L"vq_meta_names WHERE mn_object = 'view_update'"),
                  form.teradata           ? std::optional<std::wstring>(L"update_")
                  : form.name == "Oracle" ? std::nullopt
                                          : std::optional<std::wstring>(L""));
        if (form.teradata) {
            for (const std::wstring kind : {L"pro", L"scr", L"tem"}) {
                const std::wstring column = kind.substr(0, 1) + L"l_";
                db.Execute(L"INSERT INTO " + prefix + L"vq_zt_" + kind + L"_line (" + column + L"obj_key, " + column +
                           L"line_no, " + column + L"line) VALUES (7, 1, 'x')");
                EXPECT_EQ(db.Scalar(L"SELECT " + column + L"line FROM " + prefix + L"vq_" + kind + L"_line WHERE " +
                                    column + L"obj_key = 7"),
                          L"x")
                    << Orvalin::Utf16ToUtf8(kind);
            }
            // A second run replaces the views it made.
            LogCapture again;
            operations.CreateViews();
            const auto replaced = EndedLines(again);
            ASSERT_EQ(replaced.size(), 1u);
            EXPECT_TRUE(EndsWith(replaced[0], " 0 statements returned failure.")) << replaced[0];
        }
    }
}

TEST(RepositoryObjectsStand, ATeradataRebuildKeepsTheRowsOrTheOldTable)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    SetLogLevel(DefaultLogLevel);
    EmptyDatabase empty;
    const ObjectsForm form{"Teradata", kTeradataDsn, stand.teradataDatabase, true};
    MetadataRepositoryOperations operations(StandLogin(form), NotCancelled, nullptr);
    operations.CreateTables({L"vq_app", L"vq_meta_tables"});
    OdbcConnection db(form.dsn, stand.user, stand.password);
    const std::wstring p = stand.teradataDatabase + L".";
    db.Execute(L"INSERT INTO " + p + L"vq_app (ap_name) VALUES ('first')");
    db.Execute(L"INSERT INTO " + p + L"vq_app (ap_app_key, ap_name) VALUES (41, 'largest')");
    db.Execute(L"INSERT INTO " + p + L"vq_meta_tables (mt_name, mt_version) VALUES ('vq_app', 7)");
    // The old table has a column the new definition lacks: its rows cannot
    // be copied as they are.
    db.Execute(L"ALTER TABLE " + p + L"vq_meta_tables ADD mt_retired INTEGER");

    LogCapture log;
    operations.CreateTablesViaTempTable({L"vq_app", L"vq_meta_tables"});

    // The copy holds the rows and numbers new ones after the largest key.
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_app"), L"2");
    db.Execute(L"INSERT INTO " + p + L"vq_app (ap_name) VALUES ('next')");
    EXPECT_EQ(db.Scalar(L"SELECT ap_app_key FROM " + p + L"vq_app WHERE ap_name = 'next'"), L"42");
    // The table whose copy failed is the old one, rows and all, and no
    // temporary table is left to stop the next attempt.
    EXPECT_EQ(db.Scalar(L"SELECT mt_version FROM " + p + L"vq_meta_tables WHERE mt_name = 'vq_app'"), L"7");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_meta_tables WHERE mt_retired IS NULL"), L"1");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM DBC.TablesV WHERE DatabaseName = '" + stand.teradataDatabase +
                        L"' AND TableName = 'vq_meta_tables_tmp'"),
              L"0");
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Copying the rows of kelrepo.vq_meta_tables to kelrepo.vq_meta_tables_tmp failed; "
                        "kelrepo.vq_meta_tables keeps its rows and its definition"),
              lines.end());
}
