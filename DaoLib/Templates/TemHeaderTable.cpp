/*
 * Builds the SQL text for template headers and runs it on one shared statement. Reads go through
 * Select, which returns a row set, and writes go through Change, which tells whether a row was
 * touched; both add the statement terminator themselves. The usage query stands apart: it joins
 * two sources into one row shape and filters the links again in C++. Since the statement is
 * shared, a returned row set should be read before the next call on the same object. The RDBMS
 * variant matters only where the current time is written.
 */
#include "DaoLib/Templates/TemHeaderTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/RowModel.h"

namespace Orvalin::Dao {

// The rows of the usage query: the owner, its object type and the twelve
// link kinds and template keys of a template-link attribute row.
#define KEL_ROW_LIST_TemplateUsersInfo(X) \
    X(Col, ta_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Arr, ta_ind, Text, 1, 12) \
    X(Arr, ta_val, Int, 0, 12)

// The order of this list is a contract with GetObjectsUsingTemplate: the second half of its UNION
// fills these columns by position, not by name. That makes 2 + 12 + 12 = 26 columns, all kinds
// before all keys.
KEL_ROW(TemplateUsersInfo, KEL_ROW_LIST_TemplateUsersInfo)
KEL_ROW_BINDINGS(TemplateUsersInfo, KEL_ROW_LIST_TemplateUsersInfo)

namespace {

// Must equal the array length 12 in the row list above, since it bounds the loops that write the
// SQL columns as well as the one that indexes ta_ind and ta_val.
constexpr std::size_t TemplateLinkCount = 12;

// Select and InsertVersion share this list, so a column added to TemHeaderTableRow is read and
// versioned without further edits here, but must then exist in both tables.
const std::wstring& TemplateColumns()
{
    return ColumnListOf<TemHeaderTableRow>();
}

std::wstring TemplateKeyText(std::int32_t value)
{
    return std::to_wstring(value);
}

// Starts with a comma, so it can only follow another assignment in a SET list. Key 7 gives ",
// th_script_language_key = 7"; no key gives "= NULL", which clears a stored language.
std::wstring LanguageAssignment(std::optional<std::int32_t> scriptLanguageKey)
{
    return L", th_script_language_key = " +
           (scriptLanguageKey ? TemplateKeyText(*scriptLanguageKey) : std::wstring(L"NULL"));
}

// Yields the clause with its WHERE, so callers must not write one of their own. The comparison
// ignores letter case and can therefore match several rows.
std::wstring NameCondition(const std::wstring& name)
{
    return WhereUpperEquals(L"th_name", name);
}

}  // namespace

TemHeaderTable::TemHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Callers pass the statement without its terminator. The result is false when no row was touched,
// which is not a failure by itself.
bool TemHeaderTable::Change(const std::wstring& sql)
{
    return ExecChanging(*m_statement, sql + m_settings.StatementTerminator());
}

bool TemHeaderTable::Insert(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                            const std::wstring& type, const std::wstring& author,
                            std::optional<std::int32_t> scriptLanguageKey)
{
    // One text serves both th_created and th_updated, so a new row gets the same expression in
    // both.
    const std::wstring now = CurrentTimeText(Variant());
    // The language column and its value hang on the same test, which keeps the two lists equally
    // long. Without a key the column is left out, so the table decides its value, whereas Update
    // writes NULL.
    return Change(L"INSERT INTO " + m_settings.TablePrefix() +
                  L"vq_tem_header (th_obj_key, th_name, th_purpose, th_type, th_author, th_user_key, th_created, "
                  L"th_updated" +
                  (scriptLanguageKey ? L", th_script_language_key" : L"") + L") VALUES (" + TemplateKeyText(objectKey) +
                  L", " + QuotedColumnText(L"vq_tem_header", L"th_name", name) + L", " +
                  QuotedColumnText(L"vq_tem_header", L"th_purpose", purpose) + L", " +
                  QuotedColumnText(L"vq_tem_header", L"th_type", type) + L", " +
                  QuotedColumnText(L"vq_tem_header", L"th_author", author) + L", 0, " + now + L", " + now +
                  (scriptLanguageKey ? L", " + TemplateKeyText(*scriptLanguageKey) : L"") + L")");
}

// The tail is empty or a complete WHERE clause; it begins on a new line, so it needs no leading
// space. No order is requested, so callers cannot count on one.
std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::Select(const std::wstring& tail)
{
    return MakeRdbmsRowSet<TemHeaderTableRow>(m_statement, L"SELECT " + TemplateColumns() + L"\nFROM " +
                                                               m_settings.TablePrefix() + L"vq_tem_header\n" + tail +
                                                               m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetAll()
{
    return Select(L"");
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetByKey(std::int32_t objectKey)
{
    return Select(L"WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetByName(const std::wstring& name)
{
    return Select(NameCondition(name));
}

// Key 0 finds templates still as Insert left them, but not those released by UnlockForEdit: their
// th_user_key is NULL, and NULL equals nothing in SQL.
std::shared_ptr<IRowSet<TemHeaderTableRow>> TemHeaderTable::GetByUserKey(std::int32_t userKey)
{
    return Select(L"WHERE th_user_key = " + TemplateKeyText(userKey));
}

// A source mapping's update template is its link 1 with kind '1' (update
// procedure) and its custom template link 2 with kind '2' (custom
// procedure), so that both count as uses.
std::vector<ITemHeaderTable::ObjectInfo> TemHeaderTable::GetObjectsUsingTemplate(std::int32_t templateKey) const
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring key = TemplateKeyText(templateKey);
    // For key 42 this grows to "ta_val_1 = 42 OR ta_val_2 = 42" and so on up to ta_val_12. The
    // query puts it in parentheses because AND binds tighter than OR; without them the test for
    // type 'L' would cover the first link only.
    std::wstring links;
    for (std::size_t n = 1; n <= TemplateLinkCount; ++n) {
        links += (n == 1 ? L"" : L" OR ") + std::wstring(L"ta_val_") + std::to_wstring(n) + L" = " + key;
    }
    // A source mapping has just two links, so links 3 to 12 are padded with ten NULL kinds here
    // and ten NULL keys below. The cast gives the kind columns a character type to match the other
    // half of the UNION.
    std::wstring nullKinds;
    for (std::size_t n = 3; n <= TemplateLinkCount; ++n) {
        nullKinds += L", CAST(NULL AS CHAR(1))";
    }
    std::wstring nullKeys;
    for (std::size_t n = 3; n <= TemplateLinkCount; ++n) {
        nullKeys += L", NULL";
    }
    // UNION ALL does not merge equal rows. The mapping half returns both template keys whenever
    // either matches: with update template 42 and custom template 7, a search for 42 yields the
    // keys 42, 7 and ten NULLs, and the loop below keeps only the first. If both were 42, the
    // mapping would count as two uses.
    const std::wstring sql =
        L"SELECT " + ColumnListOf<TemplateUsersInfo>() + L" FROM " + prefix + L"vq_table_attributes JOIN " + prefix +
        L"vq_obj_object ON ta_obj_key = oo_obj_key WHERE ta_type = 'L' AND (" + links +
        L") UNION ALL SELECT sma_source_mapping_key, " + std::to_wstring(SourceMappingObjectTypeKey) + L", '1', '2'" +
        nullKinds + L", sma_update_template_key, sma_custom_template_key" + nullKeys + L" FROM " + prefix +
        L"vq_source_mapping_att WHERE sma_update_template_key = " + key + L" OR sma_custom_template_key = " + key +
        m_settings.StatementTerminator();

    std::vector<ObjectInfo> uses;
    for (auto rows = MakeRdbmsRowSet<TemplateUsersInfo>(m_statement, sql); !rows->AtEnd(); rows->MoveNext()) {
        // Takes effect on the first row only, so a template without uses costs no allocation.
        if (uses.capacity() < TemplateLinkCount) {
            uses.reserve(TemplateLinkCount);
        }
        const TemplateUsersInfo& row = rows->Current();
        for (std::size_t n = 0; n < TemplateLinkCount; ++n) {
            // The query selects a row when at least one link matches, so each link has to be
            // tested again. The NULL test comes first because unused links have no value to
            // compare.
            if (row.ta_val[n].IsNull() || row.ta_val[n].Value() != templateKey) {
                continue;
            }
            const std::int32_t typeKey = row.oo_type_key.Value();
            // A link without a kind is no use: nothing says how it is used.
            const std::wstring kind = Rdbms::ToWString(row.ta_ind[n]);
            if (kind.empty()) {
                continue;
            }
            // Only the first character of the kind counts, and its meaning depends on the storage
            // class of the object's type. A default TemplateUsage stands for a kind that type does
            // not know, and such a link is skipped.
            const TemplateUsage usage = MakeTemplateUsage(kind[0], static_cast<short>(ObjectTypeStorageClass(typeKey)));
            if (usage == TemplateUsage{}) {
                continue;
            }
            uses.push_back({row.ta_obj_key.Value(), typeKey, usage});
        }
    }
    return uses;
}

// The update methods below leave th_updated alone, so a caller that wants the change stamped calls
// this as well. The result is dropped: a missing template goes unreported.
void TemHeaderTable::SetUpdated(std::int32_t objectKey)
{
    Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET th_updated = " + CurrentTimeText(Variant()) +
           L" WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

// th_user_key is not in the SET list, so an edit hold survives the update.
bool TemHeaderTable::Update(std::int32_t objectKey, const std::wstring& name, const std::wstring& purpose,
                            const std::wstring& type, const std::wstring& author,
                            std::optional<std::int32_t> scriptLanguageKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET th_name = " +
                  QuotedColumnText(L"vq_tem_header", L"th_name", name) + L", th_purpose = " +
                  QuotedColumnText(L"vq_tem_header", L"th_purpose", purpose) + L", th_type = " +
                  QuotedColumnText(L"vq_tem_header", L"th_type", type) + L", th_author = " +
                  QuotedColumnText(L"vq_tem_header", L"th_author", author) + LanguageAssignment(scriptLanguageKey) +
                  L" WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

// The name only picks the rows and is not rewritten, so the stored letter case stays.
bool TemHeaderTable::UpdateByName(const std::wstring& name, const std::wstring& purpose, const std::wstring& type,
                                  const std::wstring& author, std::optional<std::int32_t> scriptLanguageKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET th_purpose = " +
                  QuotedColumnText(L"vq_tem_header", L"th_purpose", purpose) + L", th_type = " +
                  QuotedColumnText(L"vq_tem_header", L"th_type", type) + L", th_author = " +
                  QuotedColumnText(L"vq_tem_header", L"th_author", author) + LanguageAssignment(scriptLanguageKey) +
                  L" " + NameCondition(name));
}

// Gives the same name, purpose, type and author to all templates the user holds, so it suits a
// user who holds one.
bool TemHeaderTable::UpdateByUserKey(std::int32_t userKey, const std::wstring& name, const std::wstring& purpose,
                                     const std::wstring& type, const std::wstring& author)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET     th_name = " +
                  QuotedColumnText(L"vq_tem_header", L"th_name", name) + L",     th_purpose = " +
                  QuotedColumnText(L"vq_tem_header", L"th_purpose", purpose) + L",     th_type = " +
                  QuotedColumnText(L"vq_tem_header", L"th_type", type) + L",     th_author = " +
                  QuotedColumnText(L"vq_tem_header", L"th_author", author) + L" WHERE th_user_key = " +
                  TemplateKeyText(userKey));
}

// The condition tests the template key alone, so true means that the template exists, not that it
// was free before. A caller that must respect another holder has to read th_user_key first.
bool TemHeaderTable::LockForEdit(std::int32_t objectKey, std::int32_t userKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_header SET     th_user_key = " +
                  TemplateKeyText(userKey) + L" WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

// Releases the template whoever holds it, as no user key is compared.
bool TemHeaderTable::UnlockForEdit(std::int32_t objectKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() +
                  L"vq_tem_header SET     th_user_key = NULL WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

// Names the header table alone; the template's lines are deleted through
// TemLineTable::DeleteByKey.
bool TemHeaderTable::DeleteByKey(std::int32_t objectKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_header WHERE th_obj_key = " +
                  TemplateKeyText(objectKey));
}

bool TemHeaderTable::DeleteByName(const std::wstring& name)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_header " + NameCondition(name));
}

// Deletes the templates that carry this user key, not the user.
bool TemHeaderTable::DeleteByUserKey(std::int32_t userKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_header WHERE th_user_key = " +
                  TemplateKeyText(userKey));
}

// The database copies the row itself. The same column list stands in the INSERT and the SELECT, so
// each value lands under its own name, with the version number in front. An unknown key copies
// nothing, and that is not reported.
void TemHeaderTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    Change(L"INSERT INTO " + prefix + L"vq_tem_header_v (th_version_no, " + TemplateColumns() + L") SELECT " +
           TemplateKeyText(versionNumber) + L", " + TemplateColumns() + L" FROM " + prefix +
           L"vq_tem_header WHERE th_obj_key = " + TemplateKeyText(objectKey));
}

std::shared_ptr<ITemHeaderTable> MakeTemHeaderTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TemHeaderTable, TemHeaderTable>(args);
}

}  // namespace Orvalin::Dao
