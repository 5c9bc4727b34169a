#pragma once
// The repository-wide settings of the script and procedure runner: the row of
// vq_table_attributes with type 'R' and object key 0, twelve numbered slots of
// a value and a text each.
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Rows/AttributeRows.h"

namespace Orvalin::Dao {

class IScriptProcRunnerTable {
public:
    virtual ~IScriptProcRunnerTable() = default;
    // The stored row (the first the database returns), or a row of NULLs.
    virtual ScriptProcRunnerTableRow Select() = 0;
    // Replaces the stored row. A row in which no slot holds both a value and a
    // text is not stored: saving it only removes the stored one. Fails with
    // "Can't add script or procedure runner row" when the database reports
    // that nothing was added.
    virtual void Save(const ScriptProcRunnerTableRow& row) = 0;
};

// The same statements on every RDBMS.
class ScriptProcRunnerTable : public IScriptProcRunnerTable {
public:
    ScriptProcRunnerTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                          std::shared_ptr<Rdbms::IStatement> statement);

    ScriptProcRunnerTableRow Select() override;
    void Save(const ScriptProcRunnerTableRow& row) override;

    void Delete();
    static bool IsEmpty(const ScriptProcRunnerTableRow& row);
    void Insert(const ScriptProcRunnerTableRow& row);

private:
    // The twenty-four values of the insert, in the order of the column list.
    static std::wstring ValuesOf(const ScriptProcRunnerTableRow& row);
    void InsertValues(const std::wstring& values);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
