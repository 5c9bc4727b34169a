#pragma once
// The versioned copy of a repository table, <base table>_v: the base table's
// columns with a version number before them (the copy row type's first
// column). Rows are copied in under a version number that the caller gives
// and read back by it; nothing here chooses or checks a version.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"

namespace Orvalin::Dao {

// The class of a copy kind of the prefix form; `Interface` declares GetVersion.
template <typename Interface, typename CopyRow, typename BaseRow>
class VersionCopyTable : public Interface {
public:
    VersionCopyTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                     std::shared_ptr<Rdbms::IStatement> statement, std::wstring baseTable)
        : m_prefix(std::move(prefixAndTerminator.first)),
          m_terminator(std::move(prefixAndTerminator.second)),
          m_statement(std::move(statement)),
          m_baseTable(std::move(baseTable))
    {}

    // Every object's rows of that version.
    std::shared_ptr<IRowSet<CopyRow>> GetVersion(std::int32_t versionNo) override
    {
        return SelectCopies(L"WHERE " + ColumnNamesOf<CopyRow>().front() + L" = " + std::to_wstring(versionNo));
    }

protected:
    // "INSERT INTO <copy> (<copy columns>)\nSELECT <version>, <base columns>\n
    // FROM <base>" followed by `rowsCondition` (which starts with a blank).
    void CopyRows(std::int32_t versionNo, const std::wstring& rowsCondition)
    {
        m_statement->ExecDirect(L"INSERT INTO " + m_prefix + m_baseTable + L"_v (" + ColumnListOf<CopyRow>() +
                                L")\nSELECT " + std::to_wstring(versionNo) + L", " + ColumnListOf<BaseRow>() +
                                L"\nFROM " + m_prefix + m_baseTable + rowsCondition + m_terminator);
    }

    // The copy's rows that meet the condition, in no particular order.
    std::shared_ptr<IRowSet<CopyRow>> SelectCopies(const std::wstring& condition)
    {
        return MakeRdbmsRowSet<CopyRow>(m_statement, L"SELECT " + ColumnListOf<CopyRow>() + L"\nFROM " + m_prefix +
                                                         m_baseTable + L"_v\n" + condition + m_terminator);
    }

    const std::wstring& Prefix() const { return m_prefix; }

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
    std::wstring m_baseTable;
};

}  // namespace Orvalin::Dao
