#include "DaoLib/Versions/VersionSequenceTable.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

VersionSequenceTable::VersionSequenceTable(const Rdbms::IRepositorySettings& settings,
                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Both statements run on the one statement, so on one connection: the
// identity read back is the one this connection just made. SQL Server's
// SCOPE_IDENTITY() answers only in the request that made it (NULL in any
// other), so there the insert and the read go as one request. Teradata has
// no such read and takes the highest number its session has made.
std::int32_t VersionSequenceTable::GetNextVersionNumber()
{
    const DaoClassVariant variant = Variant();
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    std::wstring query;
    switch (variant) {
        case DaoClassVariant::Oracle:
            query = L"SELECT vq_version_seq.nextval FROM dual";
            break;
        case DaoClassVariant::Teradata:
            m_statement->ExecDirect(L"INSERT INTO " + p +
                                    L"vq_version_sequence (vs_sequence, vs_date, vs_session) VALUES (NULL, " +
                                    CurrentTimeText(variant) + L", SESSION)" + terminator);
            query = L"SELECT MAX(vs_sequence) FROM " + p + L"vq_version_sequence WHERE vs_session = SESSION";
            break;
        case DaoClassVariant::SqlServer: {
            // The identity of this scope, which a trigger's own insert leaves
            // alone.
            const auto number = QuerySingleIntegerAfterWrites(
                *m_statement, L"INSERT INTO " + p + L"vq_version_sequence (vs_date) VALUES (" +
                                  CurrentTimeText(variant) + L");\nSELECT SCOPE_IDENTITY()" + terminator);
            return number ? number->Value() : -1;
        }
        default:
            m_statement->ExecDirect(L"INSERT INTO " + p + L"vq_version_sequence (vs_date) VALUES (" +
                                    CurrentTimeText(variant) + L")" + terminator);
            query = MadeKeyQuery(variant, L"", L"");
            break;
    }
    return QueryIntegerValue(*m_statement, query + terminator, -1);
}

std::shared_ptr<IVersionSequenceTable> MakeVersionSequenceTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::VersionSequenceTable, VersionSequenceTable>(args);
}

}  // namespace Orvalin::Dao
