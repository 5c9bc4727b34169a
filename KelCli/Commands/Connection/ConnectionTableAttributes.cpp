// The two vq_table_attributes rows of a connection: "E" holds the key of the
// connection information procedure (ta_val_1) and the default pre-load SQL
// (ta_text_1); "L" holds up to twelve (template kind code, template key)
// pairs in ta_ind_i / ta_val_i.
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::size_t PairCount = 12;
const std::wstring InformationRow = L"E";
const std::wstring TemplateRow = L"L";

using Row = Dao::TableAttributesTableRow;
using Columns = Dao::ITableAttributesTable::OptionalColumns;

#define KEL_PAIR_MEMBERS(stem) \
    { \
        &Row::stem##_1, &Row::stem##_2, &Row::stem##_3, &Row::stem##_4, &Row::stem##_5, &Row::stem##_6, \
            &Row::stem##_7, &Row::stem##_8, &Row::stem##_9, &Row::stem##_10, &Row::stem##_11, &Row::stem##_12 \
    }
#define KEL_PAIR_COLUMNS(stem) \
    { \
        &Columns::stem##_1, &Columns::stem##_2, &Columns::stem##_3, &Columns::stem##_4, &Columns::stem##_5, \
            &Columns::stem##_6, &Columns::stem##_7, &Columns::stem##_8, &Columns::stem##_9, &Columns::stem##_10, \
            &Columns::stem##_11, &Columns::stem##_12 \
    }

const std::array<decltype(&Row::ta_ind_1), PairCount> RowIndicators = KEL_PAIR_MEMBERS(ta_ind);
const std::array<decltype(&Row::ta_val_1), PairCount> RowValues = KEL_PAIR_MEMBERS(ta_val);
const std::array<decltype(&Columns::ta_ind_1), PairCount> ColumnIndicators = KEL_PAIR_COLUMNS(ta_ind);
const std::array<decltype(&Columns::ta_val_1), PairCount> ColumnValues = KEL_PAIR_COLUMNS(ta_val);

#undef KEL_PAIR_MEMBERS
#undef KEL_PAIR_COLUMNS

// The six template settings with their kind codes.
struct TemplateSetting {
    const wchar_t* Code;
    ConnectionOptionValues::Text ConnectionOptionValues::*Member;
};
constexpr TemplateSetting TemplateSettings[] = {
    {L"4", &ConnectionOptionValues::DefaultLoadScriptTemplate}, {L"3", &ConnectionOptionValues::DefTableCreateDdlTem},
    {L"6", &ConnectionOptionValues::DefViewCreateDdlTem},       {L"9", &ConnectionOptionValues::DefTableAlterDdlTem},
    {L"7", &ConnectionOptionValues::DefIndexCreateDdlTem},      {L"8", &ConnectionOptionValues::DefIndexDropDdlTem},
};

std::optional<std::int32_t> OptionalInteger(const Dao::IntegerColumn& column)
{
    if (column.IsNull()) {
        return std::nullopt;
    }
    return column.Value();
}

// The key of the named procedure; fails when none has the name.
std::int32_t ProcedureKey(IDataAccessLayer& layer, const std::wstring& name)
{
    const auto row = layer.GetProHeaderTable()->GetByName(name);
    if (!row) {
        throw std::runtime_error("No procedure exists named " + QuotedForMessage(name));
    }
    return row->ph_obj_key.Value();
}

// The key of the named template; fails when none has the name.
std::int32_t TemplateKey(IDataAccessLayer& layer, const std::wstring& name)
{
    const auto row = Dao::ZeroOrOneRow(layer.GetTemHeaderTable()->GetByName(name));
    if (!row) {
        throw std::runtime_error("No template exists named " + QuotedForMessage(name));
    }
    return row->th_obj_key.Value();
}

}  // namespace

void ConnectionOptionValues::CheckTableAttributeNames(IDataAccessLayer& dataAccessLayer) const
{
    if (ConInfoProc && !ConInfoProc->empty()) {
        ProcedureKey(dataAccessLayer, *ConInfoProc);
    }
    for (const TemplateSetting& setting : TemplateSettings) {
        const Text& name = this->*setting.Member;
        if (name && !name->empty()) {
            TemplateKey(dataAccessLayer, *name);
        }
    }
}

void ConnectionOptionValues::StoreTableAttributes(IDataAccessLayer& dataAccessLayer) const
{
    const auto connection = Dao::ZeroOrOneRow(dataAccessLayer.GetDbcConnectTable()->SelectByName(Name));
    if (!connection) {
        return;
    }
    const std::int32_t key = connection->dc_obj_key.Value();

    // Every name is looked up before a row changes, so a name that matches
    // nothing leaves both rows as they were.
    std::optional<std::int32_t> procedureKey;
    if (ConInfoProc && !ConInfoProc->empty()) {
        procedureKey = ProcedureKey(dataAccessLayer, *ConInfoProc);
    }
    std::map<std::wstring, std::optional<std::int32_t>> namedTemplates;
    for (const TemplateSetting& setting : TemplateSettings) {
        const Text& name = this->*setting.Member;
        if (name) {
            namedTemplates[setting.Code] =
                name->empty() ? std::nullopt : std::optional<std::int32_t>(TemplateKey(dataAccessLayer, *name));
        }
    }

    const auto attributes = dataAccessLayer.GetTableAttributesTable();
    const auto information = Dao::ZeroOrOneRow(attributes->GetByObjKeyAndType(key, InformationRow));
    Columns infoColumns;
    if (information) {
        infoColumns.ta_val_1 = OptionalInteger(information->ta_val_1);
        infoColumns.ta_text_1 = ToOptionalWString(information->ta_text_1);
    }
    if (procedureKey) {
        infoColumns.ta_val_1 = procedureKey;
    }
    if (DefPreLoadSql) {
        infoColumns.ta_text_1 = DefPreLoadSql;
    }
    if (information) {
        attributes->UpdateByObjKeyAndType(key, InformationRow, infoColumns);
    } else {
        attributes->Insert(key, InformationRow, infoColumns);
    }

    // Code to template key, in ascending code order; pairs of other kinds
    // found in the stored row are carried along.
    const auto templates = Dao::ZeroOrOneRow(attributes->GetByObjKeyAndType(key, TemplateRow));
    std::map<std::wstring, std::optional<std::int32_t>> pairs;
    if (templates) {
        for (std::size_t i = 0; i < PairCount; ++i) {
            const auto code = ToOptionalWString((*templates).*RowIndicators[i]);
            const auto value = OptionalInteger((*templates).*RowValues[i]);
            if (code && value) {
                pairs[*code] = value;
            }
        }
    }
    for (const auto& [code, templateKey] : namedTemplates) {
        pairs[code] = templateKey;
    }
    Columns pairColumns;
    std::size_t slot = 0;
    for (const auto& [code, templateKey] : pairs) {
        if (slot == PairCount) {
            break;
        }
        if (templateKey) {
            pairColumns.*ColumnIndicators[slot] = code;
            pairColumns.*ColumnValues[slot] = *templateKey;
            ++slot;
        }
    }
    if (templates) {
        attributes->DeleteByObjKeyAndType(key, TemplateRow);
    }
    attributes->Insert(key, TemplateRow, pairColumns);
}

}  // namespace Orvalin::KelCli
