#include "DaoLib/Admin/ScriptProcRunnerTable.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

constexpr std::size_t SlotCount = 12;
const wchar_t* const RunnerRowCondition = L"WHERE ta_type = 'R' AND ta_obj_key = 0";

}  // namespace

ScriptProcRunnerTable::ScriptProcRunnerTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

ScriptProcRunnerTableRow ScriptProcRunnerTable::Select()
{
    const auto rows = MakeRdbmsRowSet<ScriptProcRunnerTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ScriptProcRunnerTableRow>() + L"\nFROM " + m_prefix +
                         L"vq_table_attributes \n" + RunnerRowCondition + m_terminator);
    ScriptProcRunnerTableRow first;
    if (!rows->AtEnd())
        first = std::as_const(*rows).Current();
    // Further rows are read and dropped: the cursor is left at its end.
    while (!rows->AtEnd())
        rows->MoveNext();
    return first;
}

void ScriptProcRunnerTable::Save(const ScriptProcRunnerTableRow& row)
{
    // The row is read whole before the stored one goes, so that a row that
    // cannot be written never costs the stored settings.
    const bool empty = IsEmpty(row);
    const std::wstring values = empty ? std::wstring() : ValuesOf(row);
    Delete();
    if (!empty)
        InsertValues(values);
}

void ScriptProcRunnerTable::Delete()
{
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_table_attributes \n" + RunnerRowCondition + m_terminator);
}

// Empty unless some slot holds both a value and a text.
bool ScriptProcRunnerTable::IsEmpty(const ScriptProcRunnerTableRow& row)
{
    for (std::size_t i = 0; i < SlotCount; ++i) {
        if (row.ta_text[i].IsNull())
            continue;
        if (row.ta_val[i].ToOptional().has_value())
            return false;
    }
    return true;
}

void ScriptProcRunnerTable::Insert(const ScriptProcRunnerTableRow& row)
{
    InsertValues(ValuesOf(row));
}

std::wstring ScriptProcRunnerTable::ValuesOf(const ScriptProcRunnerTableRow& row)
{
    std::vector<std::wstring> values;
    for (std::size_t i = 0; i < SlotCount; ++i) {
        const auto value = row.ta_val[i].ToOptional();
        values.push_back(value ? std::to_wstring(*value) : L"NULL");
    }
    for (std::size_t i = 0; i < SlotCount; ++i) {
        values.push_back(row.ta_text[i].IsNull()
                             ? L"NULL"
                             : QuotedColumnText(L"vq_table_attributes", L"ta_text_" + std::to_wstring(i + 1),
                                                Rdbms::ToWString(row.ta_text[i])));
    }
    return JoinWithCommaSpace(values);
}

void ScriptProcRunnerTable::InsertValues(const std::wstring& values)
{
    if (!ExecChanging(*m_statement, L"INSERT INTO " + m_prefix + L"vq_table_attributes (ta_obj_key, ta_type, " +
                                        ColumnListOf<ScriptProcRunnerTableRow>() + L")\nVALUES (0, 'R', " + values +
                                        L")" + m_terminator)) {
        throw std::runtime_error("Can't add script or procedure runner row");
    }
}

std::shared_ptr<IScriptProcRunnerTable> MakeScriptProcRunnerTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ScriptProcRunnerTable, ScriptProcRunnerTable>(args);
}

}  // namespace Orvalin::Dao
