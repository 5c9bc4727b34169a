/*
 * Reads and writes generation specifications that can be longer than one 4000-character column. A
 * long text is cut into a marked main part and two extensions, and the marker at the start of the
 * main column tells the reader to fetch the extensions and join them again. Object type and
 * operation type together decide which tables hold the parts: PlaceOf makes that choice for
 * reading and the branches of SetGenSpec repeat it for writing, so a change to one must be made to
 * the other.
 */
#include "DaoLib/SourceMapping/ObjGenSpecTable.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {
namespace {

constexpr std::int32_t SourceMappingObjectType = 69;
constexpr std::int32_t ViewObjectType = 18;
constexpr std::size_t ColumnWidth = 4000;
// The marker takes 9 characters, and 9 + 3991 fills the main column exactly. A change to the
// marker's length has to change this value too.
constexpr std::size_t MainPartLength = 3991;
const std::wstring ExtendedMarker = L"EXTENDED~";
const std::wstring EndGenMarker = L"~ENDGEN~;";

// The code character of an update ('1') or custom ('2') routine.
wchar_t RoutineCode(OperationType operationType)
{
    // The enum value packs two parts: the upper 16 bits must be 1 and the lower 16 hold the
    // character. 0x10031 therefore gives '1' and 0x10032 gives '2', while a plain 0x31 is refused
    // with the exception.
    const auto value = static_cast<std::int32_t>(operationType);
    const wchar_t code = static_cast<wchar_t>(value & 0xFFFF);
    if ((value >> 16) != 1 || (code != L'1' && code != L'2'))
        throw std::runtime_error("invalid operation type");
    return code;
}

// The parts as they go into the columns, with the marker already in front of main when the text
// was split.
struct StoredGenSpec {
    std::wstring main;
    std::wstring extension1;
    std::wstring extension2;
};

// Cuts a text into column-sized parts. Up to 4000 characters it stays whole and unmarked; 4001
// characters give 3991 behind the marker and 10 in the first extension; 10000 give 3991, 4000 and
// 2009. The last part takes whatever remains, so a text over 11991 characters leaves it wider than
// its column, which is for the width checks in SetGenSpec to catch.
StoredGenSpec Split(const std::wstring& text)
{
    if (text.size() <= ColumnWidth)
        return {text, L"", L""};
    return {ExtendedMarker + text.substr(0, MainPartLength), text.substr(MainPartLength, ColumnWidth),
            text.size() > MainPartLength + ColumnWidth ? text.substr(MainPartLength + ColumnWidth) : L""};
}

// The main column and the extension columns of one specification: where
// they are and which row holds them.
struct GenSpecPlace {
    std::wstring column;
    std::wstring table;
    std::wstring condition;
    std::wstring extensionColumns;
    std::wstring extensionTable;
    std::wstring extensionCondition;
};

GenSpecPlace PlaceOf(std::int32_t objectType, std::int32_t ownerKey, wchar_t code)
{
    const std::wstring key = std::to_wstring(ownerKey);
    // The update routine's main text sits in the mapping's header row, its extensions in the
    // separate attribute row, which may not exist.
    if (code == L'1' && objectType == SourceMappingObjectType) {
        return {L"smt_gen_spec",
                L"vq_source_mapping_tab",
                L"smt_source_mapping_key = " + key,
                L"sma_gen_spec_extend_1, sma_gen_spec_extend_2",
                L"vq_source_mapping_att",
                L"sma_source_mapping_key = " + key};
    }
    // For other objects the main column belongs to the metadata table of the type, and the
    // extensions share the attribute table with other rows of the object, so ta_type = 'P' is
    // needed to pick the right one.
    if (code == L'1') {
        const auto [table, prefix] = GetMetaTabTableNameAndColumnPrefix(objectType);
        return {prefix + L"_gen_spec",         table,
                prefix + L"_obj_key = " + key, L"ta_text_6, ta_text_7",
                L"vq_table_attributes",        L"ta_obj_key = " + key + L" AND ta_type = 'P'"};
    }
    // Custom routines keep the three parts in a single row, hence the same table and condition for
    // both queries.
    if (objectType == SourceMappingObjectType) {
        const std::wstring condition = L"smx_source_mapping_key = " + key;
        return {L"smx_custom_gen_spec",
                L"vq_source_mapping_xat",
                condition,
                L"smx_custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2",
                L"vq_source_mapping_xat",
                condition};
    }
    const std::wstring condition = L"ta_obj_key = " + key + L" AND ta_type = 'C'";
    return {L"ta_text_1", L"vq_table_attributes", condition, L"ta_text_2, ta_text_3", L"vq_table_attributes",
            condition};
}

}  // namespace

ObjGenSpecTable::ObjGenSpecTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

void ObjGenSpecTable::DiscardUnmarkedViewGenSpec(std::wstring& genSpec) const
{
    // A view's text without the end marker is kept on Teradata and dropped for the other variants.
    if (Variant() != DaoClassVariant::Teradata)
        genSpec.clear();
}

std::wstring ObjGenSpecTable::GetGenSpec(std::int32_t objectType, std::int32_t ownerKey, OperationType operationType)
{
    const wchar_t code = RoutineCode(operationType);
    const GenSpecPlace place = PlaceOf(objectType, ownerKey, code);
    const auto main = QuerySingleText(
        *m_statement,
        L"SELECT " + place.column + L" FROM " + m_prefix + place.table + L" WHERE " + place.condition + m_terminator,
        L"", ColumnWidth);
    if (!main)
        return L"";
    std::wstring genSpec = *main;
    if (objectType == ViewObjectType) {
        // For a view, what counts is the text before the end marker; the marker and everything
        // after it are cut off.
        const auto marker = genSpec.size() >= EndGenMarker.size() ? genSpec.find(EndGenMarker) : std::wstring::npos;
        if (marker != std::wstring::npos)
            genSpec.erase(marker);
        else
            DiscardUnmarkedViewGenSpec(genSpec);
    }
    // Text without the marker is complete in the main column and needs no second query.
    if (genSpec.compare(0, ExtendedMarker.size(), ExtendedMarker) != 0)
        return genSpec;
    genSpec.erase(0, ExtendedMarker.size());
    const auto extensions =
        QueryTextRow(*m_statement,
                     L"SELECT " + place.extensionColumns + L" FROM " + m_prefix + place.extensionTable + L" WHERE " +
                         place.extensionCondition + m_terminator,
                     2, ColumnWidth);
    // The order must be that of Split. Without an attribute row the main part is returned alone.
    if (extensions)
        genSpec += (*extensions)[0] + (*extensions)[1];
    return genSpec;
}

void ObjGenSpecTable::SetGenSpec(std::int32_t objectType, std::int32_t ownerKey, OperationType operationType,
                                 const std::wstring& genSpec)
{
    // Splitting comes before escaping, so that a doubled quote is never torn between two columns
    // and the widths are checked on the characters actually stored. An invalid operation type
    // throws here too, before a statement has run.
    const StoredGenSpec stored = Split(genSpec);
    const wchar_t code = RoutineCode(operationType);
    const std::wstring& p = m_prefix;
    const std::wstring key = std::to_wstring(ownerKey);
    const std::wstring m = EscapeSqlQuotes(stored.main);
    const std::wstring x1 = EscapeSqlQuotes(stored.extension1);
    const std::wstring x2 = EscapeSqlQuotes(stored.extension2);
    // The owner's row left-joined to its attribute row, whose key is NULL
    // when the owner has none yet.
    const auto objectSource = [&](const wchar_t* type) {
        // The source yields one row for an existing owner and none for an unknown key, in which
        // case nothing is written. The NULL test in the ON clause sends an owner without an
        // attribute row to the insert branch.
        return L"MERGE INTO " + p + L"vq_table_attributes tgt USING (SELECT oo_obj_key, ta_obj_key FROM " + p +
               L"vq_obj_object LEFT JOIN " + p + L"vq_table_attributes ON ta_obj_key = oo_obj_key AND ta_type = '" +
               type + L"' WHERE oo_obj_key = " + key +
               L") src ON (src.ta_obj_key IS NOT NULL AND tgt.ta_obj_key = "
               L"oo_obj_key AND tgt.ta_type = '" +
               type + L"') ";
    };
    // The same pattern for source mappings, starting from the header row: the mapping must exist,
    // its attribute row need not.
    const auto mappingSource = [&](const std::wstring& table, const std::wstring& keyColumn) {
        return L"MERGE INTO " + p + table + L" tgt USING (SELECT smt_source_mapping_key, " + keyColumn + L" FROM " + p +
               L"vq_source_mapping_tab LEFT JOIN " + p + table + L" ON " + keyColumn +
               L" = smt_source_mapping_key WHERE smt_source_mapping_key = " + key + L") src ON (src." + keyColumn +
               L" IS NOT NULL AND tgt." + keyColumn + L" = smt_source_mapping_key) ";
    };

    if (code == L'1' && objectType == SourceMappingObjectType) {
        // The checks on the parts precede both statements, so that a failing one does not leave a
        // new main text beside old extensions.
        RequireFitsColumn(L"vq_source_mapping_tab", L"smt_gen_spec", stored.main);
        RequireFitsColumn(L"vq_source_mapping_att", L"sma_gen_spec_extend_1", stored.extension1);
        RequireFitsColumn(L"vq_source_mapping_att", L"sma_gen_spec_extend_2", stored.extension2);
        m_statement->ExecDirect(L"UPDATE " + p + L"vq_source_mapping_tab SET smt_gen_spec = '" + m +
                                L"' WHERE smt_source_mapping_key = " + key + m_terminator);
        // The extensions are written even when empty; otherwise a short text replacing a long one
        // would leave the old remainder in the table.
        m_statement->ExecDirect(
            mappingSource(L"vq_source_mapping_att", L"sma_source_mapping_key") +
            L"WHEN MATCHED THEN UPDATE SET sma_gen_spec_extend_1 = '" + x1 + L"', sma_gen_spec_extend_2 = '" + x2 +
            L"' WHEN NOT MATCHED THEN INSERT (sma_source_mapping_key, sma_gen_spec_extend_1, sma_gen_spec_extend_2) "
            L"VALUES (smt_source_mapping_key, '" +
            x1 + L"', '" + x2 + L"')" + m_terminator);
    } else if (code == L'1') {
        const auto [table, prefix] = GetMetaTabTableNameAndColumnPrefix(objectType);
        RequireFitsColumn(table, prefix + L"_gen_spec", stored.main);
        RequireFitsColumn(L"vq_table_attributes", L"ta_text_6", stored.extension1);
        RequireFitsColumn(L"vq_table_attributes", L"ta_text_7", stored.extension2);
        // A plain update suffices for the main text because it is a column of the object's own
        // metadata row; if that row is missing, nothing changes here.
        m_statement->ExecDirect(L"UPDATE " + p + table + L" SET " + prefix + L"_gen_spec = '" + m + L"' WHERE " +
                                prefix + L"_obj_key = " + key + m_terminator);
        m_statement->ExecDirect(objectSource(L"P") + L"WHEN MATCHED THEN UPDATE SET ta_text_6 = '" + x1 +
                                L"', ta_text_7 = '" + x2 +
                                L"' WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_text_6, ta_text_7) VALUES "
                                L"(oo_obj_key, 'P', '" +
                                x1 + L"', '" + x2 + L"')" + m_terminator);
    } else if (objectType == SourceMappingObjectType) {
        RequireFitsColumn(L"vq_source_mapping_xat", L"smx_custom_gen_spec", stored.main);
        RequireFitsColumn(L"vq_source_mapping_xat", L"smx_custom_gen_spec_extend_1", stored.extension1);
        RequireFitsColumn(L"vq_source_mapping_xat", L"smx_custom_gen_spec_extend_2", stored.extension2);
        // One merge stores the three parts together, since they share a row that may have to be
        // created first.
        m_statement->ExecDirect(
            mappingSource(L"vq_source_mapping_xat", L"smx_source_mapping_key") +
            L"WHEN MATCHED THEN UPDATE SET smx_custom_gen_spec = '" + m + L"', smx_custom_gen_spec_extend_1 = '" + x1 +
            L"', smx_custom_gen_spec_extend_2 = '" + x2 +
            L"' WHEN NOT MATCHED THEN INSERT (smx_source_mapping_key, smx_custom_gen_spec, "
            L"smx_custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2) VALUES (smt_source_mapping_key, '" +
            m + L"', '" + x1 + L"', '" + x2 + L"')" + m_terminator);
    } else {
        RequireFitsColumn(L"vq_table_attributes", L"ta_text_1", stored.main);
        RequireFitsColumn(L"vq_table_attributes", L"ta_text_2", stored.extension1);
        RequireFitsColumn(L"vq_table_attributes", L"ta_text_3", stored.extension2);
        // Type 'C' keeps the custom text in a row apart from the 'P' row, so writing one routine
        // leaves the other's extensions untouched.
        m_statement->ExecDirect(objectSource(L"C") + L"WHEN MATCHED THEN UPDATE SET ta_text_1 = '" + m +
                                L"', ta_text_2 = '" + x1 + L"', ta_text_3 = '" + x2 +
                                L"' WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_text_1, ta_text_2, "
                                L"ta_text_3) VALUES (oo_obj_key, 'C', '" +
                                m + L"', '" + x1 + L"', '" + x2 + L"')" + m_terminator);
    }
}

std::shared_ptr<IObjGenSpecTable> MakeObjGenSpecTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjGenSpecTable, ObjGenSpecTable>(args);
}

}  // namespace Orvalin::Dao
