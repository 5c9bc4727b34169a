// Template reads and links: a template's header and text, the templates
// whose names match a pattern, and the template links of an object (pairs of
// its 'L' attribute row) or a source mapping (its update and custom template
// columns).
#include <cwctype>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/TemplateLinkColumns.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlTemplateCom.h"

namespace Orvalin {
namespace {

// ", <name>1, ..., <name>12".
CString NumberedColumns(const CString& name)
{
    CString columns;
    for (int n = 1; n <= TemplateLinkPairs; ++n)
        columns += L", " + name + std::to_wstring(n);
    return columns;
}

// ", <value>" ten times.
CString TenTimes(const CString& value)
{
    CString values;
    for (int n = 0; n < 10; ++n)
        values += L", " + value;
    return values;
}

CString KeyOrNull(const TemplateLinkMap& links, OperationType type)
{
    const auto found = links.find(type);
    return found == links.end() ? CString(L"NULL") : std::to_wstring(found->second);
}

CString OperationCode(OperationType type)
{
    return CString(1, static_cast<wchar_t>(static_cast<std::int32_t>(type) & 0xFFFF));
}

}  // namespace

bool CVqlMetaCom::FindTemplates(const CString& pattern, const std::set<int>& databaseTypes,
                                std::vector<std::unique_ptr<IVqlTemplateCom>>& templates)
{
    if (!templates.empty()) {
        lastError = L"The list of templates to find must be empty.";
        return false;
    }
    CString typeList;
    for (const int databaseType : databaseTypes) {
        if (!CVqlTemplateCom_Helpers::IsVqDbType(databaseType)) {
            lastError = L"Invalid database type " + std::to_wstring(databaseType) + L" for finding templates.";
            return false;
        }
        typeList += (typeList.empty() ? L"" : L",") + std::to_wstring(databaseType);
    }
    const CString prefix = MetaSchemaPrefix();
    const CString sql = L"SELECT th_obj_key FROM " + prefix + L"vq_tem_header INNER JOIN " + prefix +
                        L"vq_table_attributes ON ta_obj_key = th_obj_key AND ta_type = 'F'" +
                        (typeList.empty() ? CString() : L" AND ta_val_1 IN (" + typeList + L")") +
                        L" WHERE th_name LIKE '" + EscapeSqlQuotes(pattern) + L"' ORDER BY th_name" +
                        MetaStatementTerminator();
    MetaBoundColumns columns;
    const std::size_t key = columns.AddInteger();
    std::vector<std::int32_t> keys;
    const auto readRow = [&] {
        if (!columns.IsNull(key))
            keys.push_back(columns.Integer(key));
    };
    if (RunMetaRead(sql, columns, {L"Attempt to find the template has failed!\n"},
                    {L"Attempt to read template info has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    for (const std::int32_t found : keys) {
        if (auto opened = CVqlTemplateCom::Open(*this, found))
            templates.push_back(std::move(opened));
    }
    return true;
}

bool CVqlMetaCom::ReadTemplateHeader(int templateKey, TemplateHeader& header)
{
    if (templateKey <= 0)
        return false;
    const CString prefix = MetaSchemaPrefix();
    const CString sql =
        L"SELECT th_name, th_type, th_author, th_purpose, th_created, th_updated, th_user_key, "
        L"th_status, th_script_language_key, ta_ind_1, ta_val_1, sl_name FROM " +
        prefix + L"vq_tem_header LEFT JOIN " + prefix +
        L"vq_table_attributes ON ta_obj_key = th_obj_key AND ta_type = 'F' LEFT JOIN " + prefix +
        L"vq_script_language ON sl_key = th_script_language_key WHERE th_obj_key = " + std::to_wstring(templateKey) +
        MetaStatementTerminator();
    MetaBoundColumns columns;
    const std::size_t name = columns.AddText(64);
    const std::size_t type = columns.AddText(1);
    const std::size_t author = columns.AddText(4000);
    const std::size_t purpose = columns.AddText(4000);
    const std::size_t created = columns.AddText(64);
    const std::size_t updated = columns.AddText(64);
    const std::size_t userKey = columns.AddInteger();
    const std::size_t status = columns.AddText(64);
    const std::size_t languageKey = columns.AddInteger();
    const std::size_t accessMark = columns.AddText(1);
    const std::size_t databaseType = columns.AddInteger();
    const std::size_t languageName = columns.AddText(64);

    int rows = 0;
    TemplateHeader read;
    wchar_t storedType = TemplateTypeCode::None;
    std::int32_t storedLanguageKey = 0;
    bool languageKeyIsNull = true;
    CString storedLanguageName;
    std::int32_t storedDatabaseType = -1;
    const auto readRow = [&] {
        ++rows;
        read.name = columns.Text(name);
        const CString typeText = columns.Text(type);
        storedType = typeText.empty() ? TemplateTypeCode::None : typeText.front();
        read.author = columns.Text(author);
        read.purpose = columns.Text(purpose);
        read.created = columns.Text(created);
        read.updated = columns.Text(updated);
        read.userKey = columns.Integer(userKey);
        read.status = columns.Text(status);
        storedLanguageKey = columns.Integer(languageKey);
        languageKeyIsNull = columns.IsNull(languageKey);
        const CString mark = columns.IsNull(accessMark) ? CString(L"W") : columns.Text(accessMark);
        read.readOnly = mark == L"R";
        storedDatabaseType = columns.IsNull(databaseType) ? -1 : columns.Integer(databaseType);
        storedLanguageName = columns.Text(languageName);
    };
    if (RunMetaRead(sql, columns, {L"Attempt to find template header record has failed!\n"},
                    {L"Attempt to read template header record has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    if (rows == 0) {
        lastError = L"The template (key - " + std::to_wstring(templateKey) + L") could not be found.";
        return false;
    }

    header = TemplateHeader{};
    header.key = templateKey;
    header.author = read.author;
    header.created = read.created;
    header.name = read.name;
    header.readOnly = read.readOnly;
    header.updated = read.updated;
    header.purpose = read.purpose;
    const auto [templateType, legacyLetter] = CVqlTemplateCom_Helpers::ParseStoredTemplateType(
        storedType, storedLanguageKey, languageKeyIsNull, storedLanguageName);
    header.templateType = templateType;
    header.legacyLetter = legacyLetter.value_or(0);
    header.userKey = read.userKey;
    header.status = read.status;
    if (header.templateType.Code() != TemplateTypeCode::None) {
        if (!CVqlTemplateCom_Helpers::IsVqDbType(storedDatabaseType)) {
            lastError = L"The template " + header.name + L" has the invalid database type " +
                        std::to_wstring(storedDatabaseType) + L".";
            return false;
        }
        header.databaseType = storedDatabaseType;
        return true;
    }
    if (header.legacyLetter != 0) {
        header.databaseType = -1;
        return true;
    }
    lastError = L"The template " + header.name + L" has no valid template type.";
    return false;
}

bool CVqlMetaCom::ReadTemplateCode(int templateKey, CString& code)
{
    if (templateKey <= 0)
        return false;
    const CString sql = L"SELECT tl_line FROM " + MetaSchemaPrefix() + L"vq_tem_line WHERE tl_obj_key = " +
                        std::to_wstring(templateKey) + L" ORDER BY tl_line_no ASC" + MetaStatementTerminator();
    MetaBoundColumns columns;
    const std::size_t line = columns.AddText(4000);
    code.clear();
    const auto readRow = [&] {
        CString text = columns.Text(line);
        while (!text.empty() && std::iswspace(text.back()))
            text.pop_back();
        code += text + L"\n";
    };
    return RunMetaRead(sql, columns, {L"Attempt to find template line records has failed!\n"},
                       {L"Attempt to read template line records has failed!\n"}, readRow) == ReadOutcome::Done;
}

bool CVqlMetaCom::ReadTemplateLinks(int objectKey, int objectType, std::map<OperationType, std::int32_t>& links)
{
    if (objectKey < 1)
        return false;
    const int category = CVqlTemplateCom_Helpers::GetOperationCategory(objectType);
    if (category == 0)
        return true;
    const CString prefix = MetaSchemaPrefix();
    const CString key = std::to_wstring(objectKey);
    CString sql;
    if (objectType == SourceMappingObjectTypeKey)
        sql = L"SELECT '1', '2'" + TenTimes(L"NULL") +
              L", CASE WHEN sma_update_template_key = 0 THEN NULL ELSE sma_update_template_key END, CASE WHEN "
              L"sma_custom_template_key = 0 THEN NULL ELSE sma_custom_template_key END" +
              TenTimes(L"NULL") + L" FROM " + prefix + L"vq_source_mapping_att WHERE sma_source_mapping_key = " + key;
    else
        sql = L"SELECT " + NumberedColumns(L"ta_ind_").substr(2) + NumberedColumns(L"ta_val_") + L" FROM " + prefix +
              L"vq_table_attributes WHERE ta_type = 'L' AND ta_obj_key = " + key;
    sql += MetaStatementTerminator();
    MetaBoundColumns columns;
    const TemplateLinkColumns pairs(columns);
    const auto readRow = [&] { pairs.AddLinks(category, links); };
    return RunMetaRead(sql, columns, {L"Attempt to find template link record has failed!\n"},
                       {L"Attempt to read template link record has failed!\n"}, readRow) == ReadOutcome::Done;
}

bool CVqlMetaCom::WriteTemplateLinks(int objectKey, int objectType, const std::map<OperationType, std::int32_t>& links)
{
    if (objectKey <= 0)
        return false;
    const bool sourceMapping = objectType == SourceMappingObjectTypeKey;
    for (const auto& [type, templateKey] : links) {
        if (sourceMapping && type != OperationType::UpdateRoutine && type != OperationType::CustomRoutine) {
            lastError = L"A source mapping links only update and custom procedure templates.";
            return false;
        }
    }
    // The attribute row has twelve pairs; more would fail after the old
    // links were deleted.
    if (links.size() > TemplateLinkPairs) {
        lastError = L"An object can link at most 12 templates.";
        return false;
    }
    MetaStatementSlot slot(*this);
    if (!slot.Held())
        return false;
    const CString prefix = MetaSchemaPrefix();
    const CString terminator = MetaStatementTerminator();
    const CString key = std::to_wstring(objectKey);
    if (sourceMapping) {
        const CString update = KeyOrNull(links, OperationType::UpdateRoutine);
        const CString custom = KeyOrNull(links, OperationType::CustomRoutine);
        const CString merge =
            L"MERGE INTO " + prefix + L"vq_source_mapping_att tgt USING (SELECT * FROM " + prefix +
            L"vq_source_mapping_tab LEFT JOIN " + prefix +
            L"vq_source_mapping_att ON smt_source_mapping_key = sma_source_mapping_key WHERE smt_source_mapping_key "
            L"= " +
            key +
            L") src ON (tgt.sma_source_mapping_key = smt_source_mapping_key AND src.sma_source_mapping_key IS NOT "
            L"NULL) WHEN MATCHED THEN UPDATE SET sma_update_template_key = " +
            update + L", sma_custom_template_key = " + custom +
            L" WHEN NOT MATCHED THEN INSERT (sma_source_mapping_key, sma_update_template_key, "
            L"sma_custom_template_key) VALUES (smt_source_mapping_key, " +
            update + L", " + custom + L")" + terminator;
        return slot.Execute(merge, L"Attempt to update template link record has failed!\n", true);
    }
    if (!slot.Execute(
            L"DELETE FROM " + prefix + L"vq_table_attributes WHERE ta_type = 'L' AND ta_obj_key = " + key + terminator,
            L"Attempt to delete template link record has failed!\n", true))
        return false;
    if (links.empty())
        return true;
    CString columns = L"ta_obj_key, ta_type";
    CString values = key + L", 'L'";
    int n = 0;
    for (const auto& [type, templateKey] : links) {
        ++n;
        columns += L", ta_ind_" + std::to_wstring(n) + L", ta_val_" + std::to_wstring(n);
        values += L", '" + OperationCode(type) + L"', " + std::to_wstring(templateKey);
    }
    return slot.Execute(
        L"INSERT INTO " + prefix + L"vq_table_attributes (" + columns + L") VALUES (" + values + L")" + terminator,
        L"Attempt to insert template attributes record has failed!\n", false);
}

}  // namespace Orvalin
