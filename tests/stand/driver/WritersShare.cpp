#include "tests/stand/driver/WritersShare.h"

#include <vector>

#include "tests/stand/driver/SqlScan.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

// Whether the name (with or without its schema) is the table's.
bool NamesTable(std::string_view name, std::string_view table)
{
    const size_t dot = name.rfind('.');
    return EqualsNoCase(dot == std::string_view::npos ? name : name.substr(dot + 1), table);
}

// The lock a statement takes on a table of the deployment's: Oracle's
// LOCK TABLE t IN <mode> MODE [NOWAIT], Teradata's LOCK[ING] TABLE t FOR
// <mode> [NOWAIT] before a statement. The table and whether the mode is
// exclusive; false for any other statement.
bool TableLockOf(Dialect dialect, std::string_view sql, std::string_view& table, bool& exclusive)
{
    const std::vector<Token> tokens = TopLevelTokens(sql);
    const auto word = [&](size_t k) {
        return k < tokens.size() && tokens[k].kind == Token::Word
                   ? sql.substr(tokens[k].begin, tokens[k].end - tokens[k].begin)
                   : std::string_view();
    };
    const bool teradata = dialect == Dialect::Teradata;
    if (!(EqualsNoCase(word(0), "LOCK") || (teradata && EqualsNoCase(word(0), "LOCKING"))) ||
        !EqualsNoCase(word(1), "TABLE") || word(2).empty() || !EqualsNoCase(word(3), teradata ? "FOR" : "IN"))
        return false;
    table = word(2);
    exclusive = EqualsNoCase(word(4), "EXCLUSIVE");
    return true;
}

bool IsRowWriteStatement(std::string_view statement)
{
    return IsOneOf(FirstPlainWord(statement), {"INSERT", "INS", "UPDATE", "UPD", "DELETE", "DEL", "MERGE"});
}

}  // namespace

DeploymentLockStep DeploymentLockStepOf(Dialect dialect, std::string_view sql)
{
    if (dialect != Dialect::Oracle && dialect != Dialect::Teradata)
        return DeploymentLockStep::None;
    std::string_view table;
    bool exclusive = false;
    if (!TableLockOf(dialect, sql, table, exclusive))
        return DeploymentLockStep::None;
    if (exclusive && NamesTable(table, "vq_deploy_lock"))
        return DeploymentLockStep::Lock;
    if (!exclusive && NamesTable(table, "vq_deploy_writers"))
        return DeploymentLockStep::Share;
    return DeploymentLockStep::None;
}

bool WritesRowsWithoutShare(Dialect dialect, std::string_view sql)
{
    if (dialect != Dialect::Oracle && dialect != Dialect::Teradata)
        return false;
    std::vector<std::string_view> statements = TopLevelStatements(sql);
    if (statements.empty())
        return false;
    // An Oracle block's first statement follows its BEGIN.
    if (dialect == Dialect::Oracle && EqualsNoCase(FirstPlainWord(statements.front()), "BEGIN")) {
        const size_t body = ExpectWord(statements.front(), 0, "BEGIN");
        statements.front() = Trim(statements.front().substr(body));
    }
    if (DeploymentLockStepOf(dialect, statements.front()) == DeploymentLockStep::Share)
        return false;
    for (const std::string_view statement : statements) {
        if (IsRowWriteStatement(statement))
            return true;
        // A Teradata lock modifier before the statement it is for.
        if (dialect == Dialect::Teradata && IsOneOf(FirstPlainWord(statement), {"LOCK", "LOCKING"}))
            for (const Token& token : TopLevelTokens(statement))
                if (token.kind == Token::Word &&
                    IsRowWriteStatement(statement.substr(token.begin, token.end - token.begin)))
                    return true;
    }
    return false;
}

Refusal WriteWithoutWritersShare()
{
    return {0, "KS001",
            "KelStand: a row write of a process that holds the deployment lock, without its share of "
            "vq_deploy_writers."};
}

}  // namespace Orvalin::Stand
