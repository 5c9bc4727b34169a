#pragma once
// The repository test stand in each RDBMS form it plays (SQL Server, Oracle,
// Teradata): a connected repository with its data-access layer, and a plain
// connection of the same form for looking at the tables directly.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/tests/common/Timestamps.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::Dao::Testing {

// One database of the test program's own for all its tests: the stand data
// sources of the process are pointed at a fresh repository once. Register it
// with testing::AddGlobalTestEnvironment.
class FreshRepositoryEnvironment : public testing::Environment {
public:
    void SetUp() override { m_fresh = std::make_unique<Stand::FreshRepository>(); }
    void TearDown() override { m_fresh.reset(); }

private:
    std::unique_ptr<Stand::FreshRepository> m_fresh;
};

// Registers the fresh repository once per test program, however many of its
// files ask for one.
inline testing::Environment* FreshRepositoryForProgram()
{
    static testing::Environment* const environment = testing::AddGlobalTestEnvironment(new FreshRepositoryEnvironment);
    return environment;
}

struct StandForm {
    std::string name;
    std::wstring dsn;
    std::wstring database;
    bool teradata = false;

    // Oracle holds an empty text as NULL.
    bool EmptyTextIsNull() const { return name == "Oracle"; }
    // An empty text as the form reads it back: NULL on Oracle.
    std::optional<std::wstring> EmptyText() const
    {
        return EmptyTextIsNull() ? std::nullopt : std::optional<std::wstring>(L"");
    }
    // The same where a test writes NULL as <null>.
    std::wstring EmptyTextShown() const { return EmptyTextIsNull() ? L"<null>" : L""; }
};

inline std::vector<StandForm> StandForms()
{
    const Stand::StandInfo& stand = Stand::Stand();
    return {
        {"SQL Server", Stand::kSqlServerDsn, L"", false},
        {"Oracle", Stand::kOracleDsn, L"", false},
        {"Teradata", Stand::kTeradataDsn, stand.teradataDatabase, true},
    };
}

// Connected in one form; the named tables of that form's schema are emptied
// first, so that a test sees only what it writes. The data-access classes
// write names only in their turn (NamesWriteRule): the repository's session
// holds every turn, as a command that took them would, so that the classes'
// rows round-trip there.
class StandRepository {
public:
    StandRepository(const StandForm& form, std::initializer_list<const wchar_t*> tablesToEmpty)
        : repository(KelCli::ConnectToMetadataRepository(form.dsn, Stand::Stand().user, Stand::Stand().password,
                                                         form.database, 1)),
          prefix(repository->GetPrefixAndTerminator().first),
          check(form.dsn, Stand::Stand().user, Stand::Stand().password),
          m_factory(dynamic_cast<const Rdbms::RepositorySettings&>(repository->GetRepositorySettings()),
                    repository->GetConnection())
    {
        for (const wchar_t* table : tablesToEmpty)
            check.Execute(L"DELETE FROM " + prefix + table);
        for (const KelCli::TurnedTable& turned : KelCli::TurnedTables())
            repository->GetConnection()->NoteLockTaken(turned.turn);
    }

    KelCli::IDataAccessLayer& Layer() { return repository->GetDataAccessLayer(); }
    // For the kinds the layer does not hand out.
    KelCli::KelCliDaoFactory& Factory() { return m_factory; }

    std::unique_ptr<KelCli::MetadataRepository> repository;
    std::wstring prefix;
    Stand::OdbcConnection check;

private:
    KelCli::KelCliDaoFactory m_factory;
};

// Every row of a row set, each as the value `read` takes from it, in the
// order the rows come.
template <typename Row, typename Read>
auto Collect(const std::shared_ptr<IRowSet<Row>>& rows, Read read)
{
    std::vector<std::decay_t<decltype(read(rows->Current()))>> values;
    for (; !rows->AtEnd(); rows->MoveNext())
        values.push_back(read(rows->Current()));
    return values;
}

// "YYYY-MM-DD hh:mm:ss", the fraction left out.
inline std::wstring Text(const SQL_TIMESTAMP_STRUCT& ts)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(ts.year),
                  static_cast<unsigned>(ts.month), static_cast<unsigned>(ts.day), static_cast<unsigned>(ts.hour),
                  static_cast<unsigned>(ts.minute), static_cast<unsigned>(ts.second));
    return text;
}

// Whole seconds from `earlier` to `later`, both times as the stand writes
// them ("YYYY-MM-DD hh:mm:ss", any fraction after it ignored).
inline std::int64_t SecondsBetween(const std::wstring& earlier, const std::wstring& later)
{
    const auto seconds = [](const std::wstring& text) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        std::swscanf(text.c_str(), L"%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        // Days from the civil date (proleptic Gregorian).
        y -= mo <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const std::int64_t yoe = y - era * 400;
        const std::int64_t doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const std::int64_t days = era * 146097 + doe - 719468;
        return days * 86400 + h * 3600 + mi * 60 + s;
    };
    return seconds(later) - seconds(earlier);
}

}  // namespace Orvalin::Dao::Testing
