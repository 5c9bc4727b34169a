// Token substitution in the texts run on a target database: extended
// property tokens, then parameter tokens, then the DDL tokens and object
// references of MetadataReferenceTokenReplacer.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TargetFields.h"
#include "MetaAccess/ITargetOperations.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaFirstRow.h"
#include "MetaAccess/MetadataReferenceTokenReplacer.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

constexpr int kTeradataRepository = 4;

// The widest value a lookup keeps, in UTF-16 units.
constexpr std::size_t kLookupValueWidth = 4000;

// Replaces each opener + name + "$" whose name the lookup finds by its
// value. A name that is not found stays with its opener, and the "$" after
// it may open the next token. Text already produced is never scanned again.
// A text without the opener is handed back as it came, without a copy.
CString ReplaceSubstitutionTokens(CString text, const CString& opener,
                                  const std::function<CString(const CString& name, int& found)>& lookup)
{
    std::size_t at = text.find(opener);
    if (at == CString::npos)
        return text;
    CString result;
    std::size_t rest = 0;
    for (; at != CString::npos; at = text.find(opener, rest)) {
        result.append(text, rest, at - rest);
        rest = at + opener.size();
        const std::size_t close = text.find(L'$', rest);
        if (close == CString::npos) {
            result += opener;
            break;
        }
        const CString name = text.substr(rest, close - rest);
        int found = 0;
        const CString value = lookup(name, found);
        if (found != 0) {
            result += value;
            rest = close + 1;
        } else {
            result += opener + name;
            rest = close;
        }
    }
    result.append(text, rest, CString::npos);
    return result;
}

// The first value of a one-column lookup; found only when a row was read.
CString LookUpSubstitutionValue(CVqlMetaCom& meta, const CString& sql, int& found)
{
    MetaBoundColumns columns;
    columns.AddText(kLookupValueWidth);
    if (ReadFirstMetaRow(meta, sql, columns, nullptr) != MetaFirstRow::Read)
        return {};
    found = 1;
    return columns.Text(0);
}

}  // namespace

// The repository as the token replacer sees it, through the CVqlMetaCom that
// runs the substitution.
class CVqlMetaCom::CVqlMetaComMetadataAccess : public MetadataReferenceTokenReplacer::MetadataAccess {
public:
    explicit CVqlMetaComMetadataAccess(CVqlMetaCom* meta) : m_meta(meta) {}

    CString GetObjectSchema(const structVqlObject& object) override { return m_meta->GetObjectSchema(object); }

    bool FindObject(structVqlObject& object, bool quiet, bool basicOnly, bool resolveDatabase) override
    {
        structVqlObjectLookup lookup;
        lookup.bySourceMapping = 0;
        lookup.quiet = quiet;
        lookup.basicOnly = basicOnly;
        lookup.resolveDatabase = resolveDatabase;
        int result = ObjectReadFailed;
        return m_meta->GetObject(result, object, lookup) == ObjectRead;
    }

    bool GetTableStorage(structVqlTableStorage& storage, bool primaryIndexDefault) override
    {
        return m_meta->GetTableStorage(storage, primaryIndexDefault);
    }

    bool GetConnectionDatabase(int connectionKey, CString& databaseName) override
    {
        // A key below 1 reads the data warehouse connection.
        structVqlConnection connection;
        connection.objKey = connectionKey < 1 ? 0 : connectionKey;
        if (!m_meta->GetConnection(connection) || m_meta->targetOperations == nullptr)
            return false;
        CString server;
        CString port;
        CString userName;
        CString password;
        return m_meta->targetOperations->GetServerAndDatabase(connection, server, port, databaseName, userName,
                                                              password);
    }

    int GetMaxDisplayData() override { return 100; }

private:
    CVqlMetaCom* m_meta;
};

void CVqlMetaCom::StringSubstitutions(const structVqlObject& object, TargetSql& sql, bool tableAndIndexOnly)
{
    // Every token opens with "$" or "[": a statement with neither (a long
    // block of plain statements) is left as it is without searching it for
    // each kind.
    if (!sql.CodeHolds(L"$") && !sql.CodeHolds(L"["))
        return;
    ExpandExtendedProperties(sql, object.name);
    ReplaceParameterTokens(sql);
    CVqlMetaComMetadataAccess access(this);
    MetadataReferenceTokenReplacer replacer(access);
    replacer.ReplaceTokens(object, sql, tableAndIndexOnly);
}

void CVqlMetaCom::ExpandExtendedProperties(TargetSql& sql, const CString& objectName)
{
    if (!sql.CodeHolds(L"$VQL_EXP_"))
        return;
    sql.ReplaceDelimitedInCode(
        L"$VQL_EXP_", L"$",
        [&](const std::wstring& name) -> std::optional<TargetSql> {
            int found = 0;
            const CString value = LookupExtendedPropertyValue(name, objectName, found);
            if (found == 0)
                return std::nullopt;
            return TargetFieldSql(RdbmsType::Other, TargetField::ExtendedPropertyValue, value);
        },
        true);
}

void CVqlMetaCom::ReplaceParameterTokens(TargetSql& sql)
{
    if (!sql.CodeHolds(L"$P"))
        return;
    sql.ReplaceDelimitedInCode(
        L"$P", L"$",
        [&](const std::wstring& name) -> std::optional<TargetSql> {
            int found = 0;
            const CString value = LookupParameterValue(name, found);
            if (found == 0)
                return std::nullopt;
            return TargetFieldSql(RdbmsType::Other, TargetField::ParameterValue, value);
        },
        true);
}

CString CVqlMetaCom::ExpandExtendedProperties(CString text, CString objectName)
{
    return ReplaceSubstitutionTokens(std::move(text), L"$VQL_EXP_", [&](const CString& name, int& found) {
        return LookupExtendedPropertyValue(name, objectName, found);
    });
}

CString CVqlMetaCom::ReplaceParameterTokens(CString text)
{
    return ReplaceSubstitutionTokens(
        std::move(text), L"$P", [&](const CString& name, int& found) { return LookupParameterValue(name, found); });
}

std::optional<CString> CVqlMetaCom::TakeTargetField(TargetField field, RdbmsType rdbms, const CString& objectName,
                                                    const CString& subject, const CString& label, CString& value,
                                                    TargetNameQuoting quoting)
{
    if (TargetFieldRowOf(field).kind == TargetFieldKind::Code)
        return std::nullopt;
    CString received = value;
    if (received.find(L'$') != CString::npos)
        received = ReplaceParameterTokens(ExpandExtendedProperties(std::move(received), objectName));
    if (std::optional<CString> refusal = TargetFieldRefusal(rdbms, field, subject, label, value, received, quoting))
        return refusal;
    value = std::move(received);
    return std::nullopt;
}

CString CVqlMetaCom::LookupParameterValue(const CString& name, int& found)
{
    found = 0;
    if (name.empty())
        return {};
    const CString quoted = EscapeSqlQuotes(name);
    CString sql = L"SELECT dss_parameter_value FROM " + MetaSchemaPrefix() + L"dss_parameter WHERE ";
    if (GetMetaRepositoryRdbmsType() == kTeradataRepository)
        sql += L"UPPER(TRIM(BOTH FROM dss_parameter_name)) = UPPER(TRIM(BOTH FROM '" + quoted + L"')) ";
    else
        sql += L"UPPER(LTRIM(RTRIM(dss_parameter_name))) = UPPER(LTRIM(RTRIM('" + quoted + L"'))) ";
    sql += MetaStatementTerminator();
    return LookUpSubstitutionValue(*this, sql, found);
}

CString CVqlMetaCom::LookupExtendedPropertyValue(const CString& name, const CString& objectName, int& found)
{
    found = 0;
    if (name.empty() || objectName.empty())
        return name;
    const CString p = MetaSchemaPrefix();
    const CString object = EscapeSqlQuotes(objectName);
    const CString sql =
        L"SELECT COALESCE(tab.epv_value, src.epv_value, tgt.epv_value, scr.epv_value, pro.epv_value, '') FROM " + p +
        L"vq_ext_prop_def def LEFT OUTER JOIN " + p +
        L"vq_ext_prop_value tab ON tab.epv_obj_key = (SELECT oo_obj_key FROM " + p +
        L"vq_obj_object WHERE UPPER(oo_name) = UPPER('" + object + L"')) AND tab.epv_def_key = def.epd_key " +
        L"LEFT OUTER JOIN " + p + L"vq_ext_prop_value src  ON src.epv_obj_key = (SELECT lt_connect_key FROM " + p +
        L"vq_load_tab  WHERE UPPER(lt_table_name) = UPPER('" + object + L"')) AND src.epv_def_key = def.epd_key " +
        L"LEFT OUTER JOIN " + p + L"vq_ext_prop_value tgt ON tgt.epv_obj_key = (SELECT dc_obj_key FROM " + p +
        L"vq_dbc_connect JOIN " + p + L"vq_dbc_target ON dt_connect_key = dc_obj_key JOIN " + p +
        L"vq_obj_object ON oo_target_key = dt_target_key WHERE UPPER(oo_name) = UPPER('" + object +
        L"')) AND tgt.epv_def_key = def.epd_key  LEFT OUTER JOIN " + p +
        L"vq_ext_prop_value scr ON scr.epv_obj_key = (select sh_connect_key from " + p +
        L"vq_scr_header where UPPER(sh_name) = UPPER('" + object +
        L"')) AND scr.epv_def_key = def.epd_key LEFT OUTER JOIN " + p +
        L"vq_ext_prop_value pro  ON pro.epv_obj_key = (SELECT  ph_connect_key FROM " + p +
        L"vq_pro_header WHERE UPPER(ph_name) = UPPER('" + object + L"'))  AND pro.epv_def_key = def.epd_key " +
        L"WHERE UPPER(def.epd_variable_name) = UPPER('" + EscapeSqlQuotes(name) + L"')" + MetaStatementTerminator();
    return LookUpSubstitutionValue(*this, sql, found);
}

}  // namespace Orvalin
