// The UI configuration operations on a repository connected to a recorded
// data source in each RDBMS form a repository may be: a new configuration's
// row and its JSON are written in one committed transaction, a failure of the
// second statement rolls the first back, and a configuration in use is not
// deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/UiConfigs/UIConfigOperations.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using Dao::Testing::RepositoryLogin;
using Dao::Testing::RepositoryLogins;

const std::string Document =
    R"({"uiConfigName":"Grid","uiConfigType":"ColumnProperties","uiConfigDescription":"","uiConfigFields":[]})";

// What reached the data source: each statement's first word, and the
// transaction's steps.
std::vector<std::wstring> Steps(const RecordedFactory& r)
{
    std::vector<std::wstring> steps;
    for (const auto& entry : r.sql.Log()) {
        if (entry.kind == "exec") {
            const std::wstring text = entry.fields.at(0).value_or(L"");
            steps.push_back(text.substr(0, text.find_first_of(L" \n")));
        } else if (entry.kind == "commit" || entry.kind == "rollback") {
            steps.push_back(Utf8ToUtf16(entry.kind));
        }
    }
    return steps;
}

class Operations {
public:
    Operations(RecordedFactory& r, const RepositoryLogin& form)
        : m_repository(ConnectToMetadataRepository(r.sql.Dsn(), form.user, L"pw", form.database, 1)),
          m_output(CreateHumanOutput(m_queue)),
          m_progress(TimedProgressSequence::Create(*m_output, L"UIConfigOperationsRecorded")),
          operations(*m_repository, m_notCancelled, *m_progress)
    {
        r.sql.ClearLog();
    }

private:
    std::unique_ptr<MetadataRepository> m_repository;
    TextQueue m_queue;
    std::unique_ptr<IOutput> m_output;
    std::unique_ptr<TimedProgressSequence> m_progress;
    const std::atomic<bool> m_notCancelled = false;

public:
    UIConfigOperations operations;
};

// The steps in the turn on the configurations' names: its lock before the
// look-up (SQL Server's call, given back after the transaction).
std::vector<std::wstring> InUIConfigNameTurn(const RepositoryLogin& c, std::vector<std::wstring> steps)
{
    std::vector<std::wstring> turned;
    for (const std::wstring& statement : Dao::Testing::InNameTurn(c.form, L"vq_ui_config", {L"x"})) {
        if (statement == L"x")
            turned.insert(turned.end(), steps.begin(), steps.end());
        else
            turned.push_back(statement.substr(0, statement.find_first_of(L" \n")));
    }
    return turned;
}

TEST(UIConfigOperationsRecorded, ANewConfigurationIsWrittenWholeOrNotAtAll)
{
    Testing::TempDir folder;
    const std::wstring file = Testing::Wide(folder / "grid.json");
    Testing::WriteBytes(folder / "grid.json", Document);
    for (const RepositoryLogin& c : RepositoryLogins) {
        SCOPED_TRACE(c.form.name);
        {
            RecordedFactory r(c.form);
            r.sql.AnswerEngineEdition();
            r.Answer<Dao::UIConfigurationsTableRow>(L"UPPER('Grid')", {});
            r.ChangesTouchARow();
            r.sql.When(L"applock").Column(L"result", "integer").Row({L"0"});
            Operations o(r, c);
            o.operations.ImportFile(file, false);
            EXPECT_EQ(Steps(r), InUIConfigNameTurn(c, {L"SELECT", L"INSERT", L"UPDATE", L"commit"}));
        }
        {
            RecordedFactory r(c.form);
            r.sql.AnswerEngineEdition();
            r.sql.When(L"UPDATE").Error("08S01", L"communication link failure");
            r.Answer<Dao::UIConfigurationsTableRow>(L"UPPER('Grid')", {});
            r.ChangesTouchARow();
            r.sql.When(L"applock").Column(L"result", "integer").Row({L"0"});
            Operations o(r, c);
            EXPECT_NE(ErrorOf([&] { o.operations.ImportFile(file, false); }).find("communication link failure"),
                      std::string::npos);
            EXPECT_EQ(Steps(r), InUIConfigNameTurn(c, {L"SELECT", L"INSERT", L"UPDATE", L"rollback"}));
        }
    }
}

TEST(UIConfigOperationsRecorded, AConfigurationInUseIsNotDeleted)
{
    for (const RepositoryLogin& c : RepositoryLogins) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.sql.AnswerEngineEdition();
        r.Answer<Dao::UIConfigurationsTableRow>(L"UPPER('grid')", {{L"5", L"Grid", L"LoadTableProperties", L""}});
        r.Answer<Dao::TableAttributesTableRow>(L"ta_val_2 = 5", {{L"77", L"N"}});
        r.ChangesTouchARow();
        r.sql.When(L"applock").Column(L"result", "integer").Row({L"0"});
        Operations o(r, c);
        EXPECT_EQ(ErrorOf([&] { o.operations.Delete(L"grid"); }),
                  "Unable to delete the UI Config!!\nThe UI Config grid  is in use by an existing Connection");
        // Looked up in the turn of the names, which nothing was written in.
        EXPECT_EQ(Steps(r), InUIConfigNameTurn(c, {L"SELECT", L"Select", L"rollback"}));
        const auto statements = r.sql.Statements();
        ASSERT_GE(statements.size(), 3u);
        EXPECT_NE(statements[2].find(L"vq_table_attributes WHERE ta_type = 'N' AND ta_val_2 = 5"), std::wstring::npos)
            << "a load table configuration is looked for in the second value";
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
