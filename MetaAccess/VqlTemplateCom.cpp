#include "MetaAccess/VqlTemplateCom.h"

#include <exception>
#include <string>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/TemplateLinkColumns.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

constexpr std::wstring_view LegacyTemplateLetters = L"BFPUVW";

// A text value of a template statement between single quotes.
CString Quoted(const CString& text)
{
    return L"'" + EscapeSqlQuotes(text) + L"'";
}

}  // namespace

std::unique_ptr<IVqlTemplateCom> CVqlTemplateCom::Open(CVqlMetaCom& owner, std::int32_t templateKey)
{
    if (templateKey <= 0)
        return nullptr;
    TemplateHeader header;
    if (!owner.ReadTemplateHeader(templateKey, header))
        return nullptr;
    return std::make_unique<CVqlTemplateCom>(owner, std::move(header));
}

std::unique_ptr<IVqlTemplateCom> CVqlTemplateCom::OpenLinked(CVqlMetaCom& owner, std::int32_t objectKey,
                                                             std::int32_t objectType, OperationType operationType,
                                                             const TemplateLinkMap* heldLinks)
{
    if (operationType == OperationType::Unknown)
        return nullptr;
    TemplateLinkMap links;
    if (heldLinks != nullptr)
        links = *heldLinks;
    else if (!owner.ReadTemplateLinks(objectKey, objectType, links))
        return nullptr;
    const auto found = links.find(operationType);
    if (found == links.end() || found->second <= 0)
        return nullptr;
    return Open(owner, found->second);
}

CVqlTemplateCom::CVqlTemplateCom(CVqlMetaCom& owner, TemplateHeader header)
    : m_owner(&owner), m_header(std::move(header))
{}

CVqlTemplateCom::~CVqlTemplateCom()
{
    try {
        if (!Save())
            MetaAccessLogError(L"The changes of the template " + m_header.name + L" (key " +
                               std::to_wstring(m_header.key) + L") could not be saved when it was closed: " +
                               m_owner->lastError);
    } catch (const std::exception&) {
        MetaAccessLogError(L"The changes of the template " + m_header.name +
                           L" could not be saved when it was closed.");
    }
}

bool CVqlTemplateCom::SetHeaderText(CString& field, const CString& value, bool emptyAllowed)
{
    if (m_header.readOnly || (!emptyAllowed && value.empty()))
        return false;
    if (field != value) {
        field = value;
        m_headerDirty = true;
    }
    return true;
}

bool CVqlTemplateCom::SetTemplateType(const TemplateType& type)
{
    if (m_header.readOnly || m_header.legacyLetter != 0)
        return false;
    if (type == m_header.templateType)
        return true;
    if (!type.IsValid())
        return false;
    m_header.templateType = type;
    m_headerDirty = true;
    return true;
}

bool CVqlTemplateCom::SetLegacyType(wchar_t letter)
{
    if (m_header.readOnly || m_header.templateType.Code() != TemplateTypeCode::None)
        return false;
    if (letter == m_header.legacyLetter)
        return true;
    if (letter == 0 || LegacyTemplateLetters.find(letter) == std::wstring_view::npos)
        return false;
    m_header.legacyLetter = letter;
    m_headerDirty = true;
    return true;
}

bool CVqlTemplateCom::SetName(const CString& name)
{
    return SetHeaderText(m_header.name, name, false);
}

bool CVqlTemplateCom::SetDatabaseType(std::int32_t databaseType)
{
    if (m_header.readOnly || !IsVqDbType(databaseType))
        return false;
    if (databaseType != m_header.databaseType) {
        m_header.databaseType = databaseType;
        m_headerDirty = true;
    }
    return true;
}

void CVqlTemplateCom::SetReadOnly(bool readOnly)
{
    if (readOnly != m_header.readOnly) {
        m_header.readOnly = readOnly;
        m_headerDirty = true;
    }
}

bool CVqlTemplateCom::SetAuthor(const CString& author)
{
    return SetHeaderText(m_header.author, author, false);
}

bool CVqlTemplateCom::SetPurpose(const CString& purpose)
{
    return SetHeaderText(m_header.purpose, purpose, true);
}

void CVqlTemplateCom::SetUserKey(std::int32_t userKey)
{
    m_header.userKey = userKey;
    m_headerDirty = true;
}

void CVqlTemplateCom::SetStatus(const CString& status)
{
    m_header.status = status;
    m_headerDirty = true;
}

bool CVqlTemplateCom::SetCode(const CString& code)
{
    if (m_header.readOnly)
        return false;
    // Before the stored text was read any text may differ from it.
    if (code != m_code || (!m_codeLoaded && !m_codeDirty)) {
        m_code = code;
        m_codeDirty = true;
    }
    return true;
}

CString CVqlTemplateCom::GetCode(bool* loaded)
{
    bool succeeded = true;
    if (m_code.empty() && !m_codeDirty && !m_codeLoaded) {
        succeeded = m_owner->ReadTemplateCode(m_header.key, m_code);
        m_codeLoaded = succeeded;
    }
    if (loaded != nullptr)
        *loaded = succeeded;
    return m_code;
}

bool CVqlTemplateCom::ApplyHeader(const TemplateHeader& header)
{
    return header.readOnly == m_header.readOnly && header.key == m_header.key &&
           EqualsIgnoreUpperCase(header.author, m_header.author) &&
           EqualsIgnoreUpperCase(header.created, m_header.created) && SetName(header.name) &&
           SetTemplateType(header.templateType) && SetDatabaseType(header.databaseType) && SetPurpose(header.purpose);
}

bool CVqlTemplateCom::Save()
{
    if (!m_headerDirty && !m_codeDirty)
        return true;
    if (m_header.readOnly) {
        m_owner->lastError = L"The template " + m_header.name + L" is read-only.";
        return false;
    }
    if (m_header.templateType.Code() == TemplateTypeCode::None && m_header.legacyLetter == 0) {
        m_owner->lastError = L"The template " + m_header.name + L" has no template type.";
        return false;
    }
    if (m_header.name.empty()) {
        m_owner->lastError = L"The template has no name.";
        return false;
    }
    if (!WritePending())
        return false;
    m_headerDirty = false;
    m_codeDirty = false;
    return true;
}

bool CVqlTemplateCom::WritePending()
{
    MetaStatementSlot slot(*m_owner);
    if (!slot.Held())
        return false;
    const CString prefix = MetaSchemaPrefix();
    const CString terminator = MetaStatementTerminator();
    const CString key = std::to_wstring(m_header.key);
    if (m_headerDirty) {
        // Both rows' texts are checked before either is written.
        Dao::RequireFitsColumn(L"vq_obj_object", L"oo_name", m_header.name);
        Dao::RequireFitsColumn(L"vq_tem_header", L"th_name", m_header.name);
        Dao::RequireFitsColumn(L"vq_tem_header", L"th_purpose", m_header.purpose);
        Dao::RequireFitsColumn(L"vq_tem_header", L"th_author", m_header.author);
        Dao::RequireFitsColumn(L"vq_tem_header", L"th_status", m_header.status);
        if (!slot.Execute(L"UPDATE " + prefix + L"vq_obj_object SET oo_name = " + Quoted(m_header.name) +
                              L" WHERE oo_obj_key = " + key + terminator,
                          L"Attempt to update template main record has failed!\n", false))
            return false;
        const CString type =
            m_header.legacyLetter != 0 ? CString(1, m_header.legacyLetter) : CString(1, m_header.templateType.Code());
        const auto languageKey = m_header.templateType.GetScriptLanguageKey();
        const CString update =
            L"UPDATE " + prefix + L"vq_tem_header SET th_purpose = " + Quoted(m_header.purpose) + L", th_author = " +
            Quoted(m_header.author) + L", th_name = " + Quoted(m_header.name) + L", th_updated = " +
            SqlFunctionPlaceholders(L"%VQNOW%") + L", th_type = " + Quoted(type) + L", th_user_key = " +
            (m_header.userKey == 0 ? CString(L"NULL") : std::to_wstring(m_header.userKey)) + L", th_status = " +
            (m_header.status.empty() ? CString(L"NULL") : Quoted(m_header.status)) + L", th_script_language_key = " +
            (languageKey ? std::to_wstring(*languageKey) : CString(L"NULL")) + L" WHERE th_obj_key = " + key +
            terminator;
        if (!slot.Execute(update, L"Attempt to update template header record has failed!\n", false))
            return false;
        if (m_header.legacyLetter == 0 &&
            !slot.Execute(L"UPDATE " + prefix + L"vq_table_attributes SET ta_ind_1 = '" +
                              (m_header.readOnly ? L"R" : L"W") + L"', ta_val_1 = " +
                              std::to_wstring(m_header.databaseType) + L" WHERE ta_type = 'F' AND ta_obj_key = " + key +
                              terminator,
                          L"Attempt to update template attributes record has failed!\n", false))
            return false;
    }
    if (m_codeDirty) {
        if (!slot.Execute(L"DELETE FROM " + prefix + L"vq_tem_line WHERE tl_obj_key = " + key + terminator,
                          L"Attempt to delete template line records has failed!\n", false))
            return false;
        if (!m_code.empty() && !m_owner->SaveTemplateLines(m_header.key, m_code))
            return false;
    }
    return true;
}

int CVqlTemplateCom::Delete(bool force)
{
    if (m_header.readOnly) {
        m_owner->lastError = L"The template " + m_header.name + L" is read-only.";
        return DeleteFailed;
    }
    std::set<TemplateLink> links;
    if (!GetTemplateLinks(links))
        return DeleteFailed;
    if (!links.empty() && !force)
        return Linked;
    if (!links.empty()) {
        // Each linking object's links without this template, objects in key
        // order.
        std::map<std::pair<std::int32_t, std::int32_t>, TemplateLinkMap> objects;
        for (const TemplateLink& link : links) {
            const std::pair<std::int32_t, std::int32_t> object{link.objectKey, link.objectType};
            auto found = objects.find(object);
            if (found == objects.end()) {
                TemplateLinkMap read;
                if (!m_owner->ReadTemplateLinks(link.objectKey, link.objectType, read))
                    return DeleteFailed;
                found = objects.emplace(object, std::move(read)).first;
            }
            const auto entry = found->second.find(link.operationType);
            if (entry != found->second.end() && entry->second == m_header.key)
                found->second.erase(entry);
        }
        for (const auto& [object, remaining] : objects) {
            if (!m_owner->WriteTemplateLinks(object.first, object.second, remaining))
                return DeleteFailed;
        }
    }

    MetaStatementSlot slot(*m_owner);
    if (!slot.Held())
        return DeleteFailed;
    const CString prefix = MetaSchemaPrefix();
    const CString terminator = MetaStatementTerminator();
    const CString key = std::to_wstring(m_header.key);
    if (!slot.Execute(L"DELETE FROM " + prefix + L"vq_obj_object WHERE oo_obj_key = " + key + terminator,
                      L"Attempt to delete template main record has failed!\n", true))
        return DeleteFailed;
    bool failed = false;
    const struct {
        const wchar_t* statement;
        const wchar_t* message;
    } rows[] = {
        {L"vq_tem_header WHERE th_obj_key = ", L"Attempt to delete template header record has failed!\n"},
        {L"vq_table_attributes WHERE ta_obj_key = ", L"Attempt to delete template attributes record has failed!\n"},
        {L"vq_tem_line WHERE tl_obj_key = ", L"Attempt to delete template line records has failed!\n"},
        {L"vq_dbc_default_template WHERE ddt_template_key = ",
         L"Attempt to delete template connection default records has failed!\n"},
    };
    for (const auto& row : rows) {
        if (!slot.Execute(L"DELETE FROM " + prefix + row.statement + key + terminator, row.message, true, false))
            failed = true;
    }
    slot.Release();
    m_headerDirty = false;
    m_codeDirty = false;
    return failed ? DeleteFailed : Deleted;
}

bool CVqlTemplateCom::GetTemplateLinks(std::set<TemplateLink>& links)
{
    if (!links.empty()) {
        m_owner->lastError = L"The set of template links to fill must be empty.";
        return false;
    }
    const CString prefix = MetaSchemaPrefix();
    const CString key = std::to_wstring(m_header.key);
    CString sql = L"SELECT ta_obj_key, oo_type_key";
    for (const wchar_t* column : {L"ta_ind_", L"ta_val_"})
        for (int n = 1; n <= TemplateLinkPairs; ++n)
            sql += L", " + CString(column) + std::to_wstring(n);
    sql += L" FROM " + prefix + L"vq_table_attributes JOIN " + prefix +
           L"vq_obj_object ON ta_obj_key = oo_obj_key WHERE ta_type = 'L' AND (";
    for (int n = 1; n <= TemplateLinkPairs; ++n)
        sql += (n == 1 ? L"" : L" OR ") + CString(L"ta_val_") + std::to_wstring(n) + L" = " + key;
    sql += L") UNION ALL SELECT sma_source_mapping_key, 69, '1', '2'";
    for (int n = 0; n < 10; ++n)
        sql += L", CAST(NULL AS CHAR(1))";
    sql += L", sma_update_template_key, sma_custom_template_key";
    for (int n = 0; n < 10; ++n)
        sql += L", NULL";
    sql += L" FROM " + prefix + L"vq_source_mapping_att WHERE sma_update_template_key = " + key +
           L" OR sma_custom_template_key = " + key + MetaStatementTerminator();

    MetaBoundColumns columns;
    const std::size_t objectKey = columns.AddInteger();
    const std::size_t objectType = columns.AddInteger();
    const TemplateLinkColumns pairs(columns);
    const auto readRow = [&] {
        if (columns.IsNull(objectKey) || columns.Integer(objectKey) <= 0)
            return;
        const std::int32_t type = columns.Integer(objectType);
        pairs.ForEachPair([&](wchar_t indicator, std::int32_t templateKey) {
            if (templateKey != m_header.key)
                return;
            const OperationType operation = MakeOperationType(indicator, GetOperationCategory(type));
            if (operation != OperationType::Unknown)
                links.insert({operation, type, columns.Integer(objectKey)});
        });
    };
    return m_owner->RunMetaRead(sql, columns, {L"Attempt to find template link record has failed!\n"},
                                {L"Attempt to read template link record has failed!\n"},
                                readRow) == CVqlMetaCom::ReadOutcome::Done;
}

}  // namespace Orvalin
