// Fetching a 100,000-row result through the direct back end and through the
// shared-memory back end and its server program, with the SQLite driver.
// Smallest case (KEL_BENCH_SMALLEST=1): 100 rows, one iteration each.
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDirectBackEnd.h"
#include "OdbcClientLib/tests/TestDataSources.h"

#include "CommonLib/TextConversion.h"
#include "benchmarks/support/SmallestCase.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

using namespace Orvalin;
using Testing::TestDataSources;

// The one count the program works from: the table gets this many rows, an iteration must fetch
// exactly this many, and the items processed are computed from it. It is set before main runs, so
// the environment must already hold the smallest-case setting when the process starts.
const int RowCount = Benchmarks::SizeFor(100000, 100);

std::u16string U(const std::string& text)
{
    return ToUtf16Units(Utf8ToUtf16(text));
}
// The pointer borrows the string's own buffer, so the string must outlive the call it is passed
// to.
SQLWCHAR* W(std::u16string& text)
{
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

// Anything but the two success codes throws, SQL_NO_DATA included.
void Check(SQLRETURN rc, const char* what)
{
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
    }
}

struct Session {
    IVqOdbcBackEnd& backEnd;
    VqOdbcHandle env = 0, dbc = 0, stmt = 0;

    explicit Session(IVqOdbcBackEnd& b) : backEnd(b)
    {
        Check(backEnd.AllocEnv(&env), "AllocEnv");
        Check(backEnd.AllocConnect(env, &dbc), "AllocConnect");
        std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
        Check(backEnd.ConnectW(dbc, W(dsn), W(empty), W(empty)), "Connect");
        Check(backEnd.AllocStmt(dbc, &stmt), "AllocStmt");
    }
    ~Session()
    {
        // ODBC wants the reverse of the order of creation: a connection must be disconnected
        // before it is freed, and freed before its environment.
        backEnd.FreeStmt(stmt, SQL_DROP);
        backEnd.Disconnect(dbc);
        backEnd.FreeConnect(dbc);
        backEnd.FreeEnv(env);
    }
    void Exec(const std::string& sql)
    {
        std::u16string text = U(sql);
        Check(backEnd.ExecDirectW(stmt, W(text), SQL_NTS), "ExecDirect");
    }
};

void PrepareTable()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, so the table is built only once. The flag is set last: a failed build is not taken
    // for a finished one.
    static bool done = false;
    if (done) {
        return;
    }
    TestDataSources::Get();
    VqOdbcDirectBackEnd direct;
    Session session(direct);
    session.Exec("DROP TABLE IF EXISTS bench");
    session.Exec("CREATE TABLE bench (id INTEGER, name TEXT, amount REAL)");
    // The recursion stops once x reaches RowCount: with 100 rows, x = 99 still yields 100, and 100
    // yields nothing. Row 3 is (3, 'repository object 3', 1.5).
    session.Exec("INSERT INTO bench WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                 std::to_string(RowCount) + ") SELECT x, 'repository object ' || x, x * 0.5 FROM c");
    done = true;
}

IVqOdbcBackEnd& BackEnd(int architecture)
{
    static std::unique_ptr<IVqOdbcBackEnd> direct;
    static std::unique_ptr<IVqOdbcBackEnd> shared;
    // A reference to the static pointer itself, so the assignment below keeps the back end for
    // later calls.
    auto& slot = architecture == VqOdbcArchitecture64 ? direct : shared;
    if (!slot) {
        if (architecture == VqOdbcArchitecture64) {
            slot = std::make_unique<VqOdbcDirectBackEnd>();
        } else {
            slot = std::make_unique<VqOdbcShmBackEnd>();
        }
    }
    return *slot;
}

void FetchAllRows(benchmark::State& state)
{
    PrepareTable();
    IVqOdbcBackEnd& backEnd = BackEnd(static_cast<int>(state.range(0)));
    Session session(backEnd);
    SQLINTEGER id = 0;
    char16_t name[64];
    double amount = 0;
    SQLLEN indicators[3] = {};
    // Bound once for all iterations: SQL_CLOSE below ends the cursor but leaves the bindings,
    // which SQL_DROP would not.
    Check(backEnd.BindCol(session.stmt, 1, SQL_C_SLONG, &id, 4, &indicators[0]), "BindCol");
    Check(backEnd.BindCol(session.stmt, 2, SQL_C_WCHAR, name, sizeof name, &indicators[1]), "BindCol");
    Check(backEnd.BindCol(session.stmt, 3, SQL_C_DOUBLE, &amount, 8, &indicators[2]), "BindCol");
    for (auto _ : state) {
        session.Exec("SELECT id, name, amount FROM bench");
        int rows = 0;
        // Any other code ends the loop, errors and SQL_SUCCESS_WITH_INFO alike; the row count
        // below then exposes a fetch that stopped early.
        while (backEnd.Fetch(session.stmt) == SQL_SUCCESS) {
            ++rows;
        }
        Check(backEnd.FreeStmt(session.stmt, SQL_CLOSE), "FreeStmt");
        if (rows != RowCount) {
            state.SkipWithError("wrong row count");
        }
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

BENCHMARK(FetchAllRows)
    ->Arg(VqOdbcArchitecture64)
    ->Arg(VqOdbcArchitecture32)
    ->ArgName("architecture")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The result is held so that the folder is removed after a failed run too.
    const int result = Benchmarks::RunBenchmarksMain(argc, argv);
    // The data sources' folder, with the database, goes with the run.
    std::filesystem::remove_all(TestDataSources::Get().folder);
    return result;
}
