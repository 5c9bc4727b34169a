/*
 * Keeps an object's template links in the numbered pairs of its 'L' row and builds the SQL pieces
 * that rewrite those pairs. The public methods only translate a link into its kind code: '1'
 * update, '2' custom, '4' load script. Reading takes the first pair with the code; setting empties
 * the pairs of that code and then, if a key is given, stores a new one. Both writes work alike: a
 * source query computes 36 items, text_1 to val_12, and the assignments copy them back to the
 * columns.
 */
#include "DaoLib/SourceMapping/ObjTableTemLinkTable.h"

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The optional key a one-integer query answers: none for no row and for NULL.
std::optional<std::int32_t> OptionalKey(Rdbms::IStatement& statement, const std::wstring& query)
{
    const auto value = QuerySingleInteger(statement, query);
    if (!value)
        return std::nullopt;
    return value->ToOptional();
}

}  // namespace

ObjTableTemLinkTable::ObjTableTemLinkTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// A CASE stops at its first true branch, so testing the pairs from 1 to 12 makes the lowest one
// win: with '1' in pairs 3 and 7 the answer is ta_val_3. No match gives NULL, which OptionalKey
// turns into no link.
std::optional<std::int32_t> ObjTableTemLinkTable::GetTemplateKey(std::int32_t objectKey, wchar_t kind)
{
    std::wstring sql = L"SELECT CASE";
    for (int n = 1; n <= 12; ++n) {
        const std::wstring number = std::to_wstring(n);
        sql += L" WHEN ta_ind_" + number + L" = '" + kind + L"' THEN ta_val_" + number;
    }
    sql += L" ELSE NULL END template_key FROM " + m_prefix + L"vq_table_attributes WHERE ta_obj_key = " +
           std::to_wstring(objectKey) + L" AND ta_type = 'L'" + m_terminator;
    return OptionalKey(*m_statement, sql);
}

// A pair with a NULL indicator makes the test unknown and so keeps its values. An object without
// an 'L' row stays without one.
void ObjTableTemLinkTable::ClearTemplateLink(std::int32_t objectKey, wchar_t kind)
{
    m_statement->ExecDirect(ClearTemplateLinksSql(m_prefix, objectKey, L"ta_ind_# = '" + std::wstring(1, kind) + L"'") +
                            m_terminator);
}

void ObjTableTemLinkTable::StoreTemplateLink(std::int32_t objectKey, wchar_t kind, std::int32_t templateKey)
{
    const std::wstring code(1, kind);
    const std::wstring value = std::to_wstring(templateKey);
    // The inner query starts from vq_obj_object, so an object without an 'L' row still gives a
    // source row and gets one inserted with the link in pair 1. Otherwise ta_slot is the lowest
    // free pair: with pairs 1 and 2 taken it is 3, and only the items of pair 3 differ from the
    // old values. When none is free ta_slot is NULL, each comparison is unknown and the old values
    // are written back.
    m_statement->ExecDirect(
        L"MERGE INTO " + m_prefix + L"vq_table_attributes tgt USING (SELECT src.*," +
        TemplateLinkPairItems(L"ta_slot = #", L"NULL", L"text", false) +
        TemplateLinkPairItems(L"ta_slot = #", L"'" + code + L"'", L"ind", false) +
        TemplateLinkPairItems(L"ta_slot = #", value, L"val", true) + L" FROM (SELECT oo.*, ta.*, CASE" +
        FirstFreeTemplateLinkSlot() + L"  END ta_slot  FROM " + m_prefix + L"vq_obj_object oo  LEFT JOIN " + m_prefix +
        L"vq_table_attributes ta  ON oo_obj_key = ta_obj_key AND ta_type = 'L'  WHERE oo_obj_key = " +
        std::to_wstring(objectKey) +
        L" ) src ) src ON (tgt.ta_obj_key = oo_obj_key AND tgt.ta_type = 'L' AND src.ta_obj_key IS NOT NULL) "
        L"WHEN MATCHED THEN UPDATE SET " +
        TemplateLinkPairAssignments() +
        L" WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES "
        L"(oo_obj_key, 'L', '" +
        code + L"', " + value + L")" + m_terminator);
}

void ObjTableTemLinkTable::SetTemplateKey(std::int32_t objectKey, wchar_t kind, std::optional<std::int32_t> templateKey)
{
    // Clearing comes first so that the old link's pair is free again and no lower pair of the same
    // kind can hide the new key.
    ClearTemplateLink(objectKey, kind);
    if (templateKey)
        StoreTemplateLink(objectKey, kind, *templateKey);
}

std::optional<std::int32_t> ObjTableTemLinkTable::GetUpdateTemplateKey(std::int32_t objectKey)
{
    return GetTemplateKey(objectKey, L'1');
}

std::optional<std::int32_t> ObjTableTemLinkTable::GetCustomTemplateKey(std::int32_t objectKey)
{
    return GetTemplateKey(objectKey, L'2');
}

std::optional<std::int32_t> ObjTableTemLinkTable::GetLoadScriptTemplateKey(std::int32_t objectKey)
{
    return GetTemplateKey(objectKey, L'4');
}

void ObjTableTemLinkTable::SetUpdateTemplateKey(std::int32_t objectKey, std::optional<std::int32_t> templateKey)
{
    SetTemplateKey(objectKey, L'1', templateKey);
}

void ObjTableTemLinkTable::SetCustomTemplateKey(std::int32_t objectKey, std::optional<std::int32_t> templateKey)
{
    SetTemplateKey(objectKey, L'2', templateKey);
}

void ObjTableTemLinkTable::SetLoadScriptTemplateKey(std::int32_t objectKey, std::optional<std::int32_t> templateKey)
{
    SetTemplateKey(objectKey, L'4', templateKey);
}

std::wstring TemplateLinkPairAssignments()
{
    std::wstring text;
    for (const wchar_t* family : {L"text", L"ind", L"val"}) {
        for (int n = 1; n <= 12; ++n) {
            const std::wstring item = std::wstring(family) + L"_" + std::to_wstring(n);
            text += L"    ta_" + item + L" = " + item + L", ";
        }
    }
    return text.substr(0, text.size() - 2);
}

std::wstring TemplateLinkPairItems(const std::wstring& test, const std::wstring& then, const wchar_t* family, bool last)
{
    const auto numbered = [](std::wstring text, const std::wstring& number) {
        // The search goes on behind the inserted number; for pair 12, ta_ind_# becomes ta_ind_12.
        for (auto at = text.find(L'#'); at != std::wstring::npos; at = text.find(L'#', at + number.size()))
            text.replace(at, 1, number);
        return text;
    };
    std::wstring items;
    for (int n = 1; n <= 12; ++n) {
        const std::wstring number = std::to_wstring(n);
        items += L" CASE WHEN " + numbered(test, number) + L" THEN " + numbered(then, number) + L" ELSE ta_" + family +
                 L"_" + number + L" END " + family + L"_" + number;
        // Callers string the text, ind and val lists into one select list, so only the very last
        // item goes without a comma.
        if (!(last && n == 12))
            items += L",";
    }
    return items;
}

std::wstring FirstFreeTemplateLinkSlot()
{
    std::wstring text;
    for (int n = 1; n <= 12; ++n) {
        const std::wstring number = std::to_wstring(n);
        // Clearing writes NULL, but an empty text counts as free too.
        text += L"  WHEN ta_ind_" + number + L" IS NULL OR ta_ind_" + number + L" = '' THEN " + number;
    }
    return text;
}

std::wstring ClearTemplateLinksSql(const std::wstring& prefix, std::int32_t objectKey, const std::wstring& test)
{
    const std::wstring key = std::to_wstring(objectKey);
    // The tests read the indicators in the source query, before the update, so a pair's text and
    // value are emptied along with the indicator that selected them. The source items have no ta_
    // prefix, so the bare ta_obj_key and ta_type in the ON clause can only mean the target's
    // columns.
    return L"MERGE INTO " + prefix + L"vq_table_attributes USING (SELECT" +
           TemplateLinkPairItems(test, L"NULL", L"text", false) + TemplateLinkPairItems(test, L"NULL", L"ind", false) +
           TemplateLinkPairItems(test, L"NULL", L"val", true) + L" FROM " + prefix +
           L"vq_table_attributes WHERE ta_obj_key = " + key + L" AND ta_type = 'L') src ON (ta_obj_key = " + key +
           L" AND ta_type = 'L') WHEN MATCHED THEN UPDATE SET " + TemplateLinkPairAssignments();
}

std::shared_ptr<IObjTemLinkTable> MakeObjTableTemLinkTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjTableTemLinkTable, ObjTableTemLinkTable>(args);
}

}  // namespace Orvalin::Dao
