/*
 * Translates the repository's privacy settings to and from two admin rows, in which the meaning of
 * a column depends on the row's type. Reading normalises what is stored, while writing passes the
 * integers on as given. Both directions rely on the same column positions, so a change to one
 * needs the matching change in the other.
 */
#include "KelOptions/PrivacySettings.h"

#include <string>

#include "DaoLib/Admin/MetaAdminTable.h"
#include "DaoLib/Common/RowSet.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const wchar_t* MaskingAndEditingType = L"C";
constexpr const wchar_t* EncryptionAndLoginType = L"E";

// Columns ma_ind_n and ma_val_n of a row, n from 1.
const Dao::TextColumn& Indicator(const Dao::MetaAdminTableRow& row, std::size_t n)
{
    // The columns are separate members, so a table of pointers makes them reachable by number. n
    // must lie in 1 to 12, and the returned reference is valid only as long as the row.
    const Dao::TextColumn* const columns[] = {&row.ma_ind_1, &row.ma_ind_2,  &row.ma_ind_3,  &row.ma_ind_4,
                                              &row.ma_ind_5, &row.ma_ind_6,  &row.ma_ind_7,  &row.ma_ind_8,
                                              &row.ma_ind_9, &row.ma_ind_10, &row.ma_ind_11, &row.ma_ind_12};
    return *columns[n - 1];
}

const Dao::IntegerColumn& Value(const Dao::MetaAdminTableRow& row, std::size_t n)
{
    const Dao::IntegerColumn* const columns[] = {&row.ma_val_1, &row.ma_val_2,  &row.ma_val_3,  &row.ma_val_4,
                                                 &row.ma_val_5, &row.ma_val_6,  &row.ma_val_7,  &row.ma_val_8,
                                                 &row.ma_val_9, &row.ma_val_10, &row.ma_val_11, &row.ma_val_12};
    return *columns[n - 1];
}

// NULL is not set; a value of a width other than 4 bytes fails with "Data
// is not valid".
bool IsSet(const Dao::IntegerColumn& column)
{
    const std::optional<std::int32_t> value = column.ToOptional();
    return value && *value != 0;
}

bool IsMasked(const Dao::TextColumn& column)
{
    const std::wstring text = Rdbms::ToWString(column);
    return text == L"Y" || text == L"y";
}

std::optional<Dao::MetaAdminTableRow> ReadRow(Dao::IMetaAdminTable& table, const wchar_t* type)
{
    return Dao::ZeroOrOneRow(table.SelectByType(type));
}

void WriteRow(Dao::IMetaAdminTable& table, const wchar_t* type, const Dao::IMetaAdminTable::Indicators& indicators,
              const Dao::IMetaAdminTable::Values& values)
{
    // This read chooses between update and insert. As it goes through ReadRow, a second row of the
    // type fails here, before anything is written.
    const bool exists = ReadRow(table, type).has_value();
    const Dao::IMetaAdminTable::Texts texts{};
    if (exists)
        table.UpdateByType(type, texts, indicators, values);
    else
        table.Insert(type, texts, indicators, values);
}

}  // namespace

RepositoryPrivacySettings ReadRepositoryPrivacySettings(Dao::IMetaAdminTable& table)
{
    RepositoryPrivacySettings settings;
    if (const auto row = ReadRow(table, MaskingAndEditingType)) {
        MaskingAndEditingSettings& part = settings.maskingAndEditing.emplace();
        // Columns count from 1 and the arrays from 0: column 3 fills entry 2, "Admin User ID".
        for (std::size_t n = 1; n <= 8; ++n) {
            part.maskInput[n - 1] = IsMasked(Indicator(*row, n));
            part.editingDisabled[n - 1] = IsSet(Value(*row, n)) ? 1 : 0;
        }
    }
    if (const auto row = ReadRow(table, EncryptionAndLoginType)) {
        EncryptionAndLoginSettings& part = settings.encryptionAndLogin.emplace();
        for (std::size_t n = 1; n <= 8; ++n)
            part.encrypt[n - 1] = IsSet(Value(*row, n)) ? 1 : 0;
        // Columns 9 and 10 are not used; the login method follows in column 11 and the user
        // details flag in 12. NULL becomes 0 here, and a stored 7 becomes 0 on the next line.
        const std::int32_t login = Value(*row, 11).ToOptional().value_or(0);
        part.loginMethod = login >= 0 && login <= 4 ? login : 0;
        part.excludeUserDetails = IsSet(Value(*row, 12)) ? 1 : 0;
    }
    return settings;
}

void WriteRepositoryPrivacySettings(const RepositoryPrivacySettings& settings, Dao::IMetaAdminTable& table)
{
    // An absent part leaves its row as it is; it is neither cleared nor deleted.
    if (const auto& part = settings.maskingAndEditing) {
        Dao::IMetaAdminTable::Indicators indicators{};
        Dao::IMetaAdminTable::Values values{};
        for (std::size_t i = 0; i < 8; ++i) {
            indicators[i] = part->maskInput[i] ? L"Y" : L"N";
            values[i] = part->editingDisabled[i];
        }
        WriteRow(table, MaskingAndEditingType, indicators, values);
    }
    if (const auto& part = settings.encryptionAndLogin) {
        Dao::IMetaAdminTable::Values values{};
        for (std::size_t i = 0; i < 8; ++i)
            values[i] = part->encrypt[i];
        // Indexes 10 and 11 are the columns the read takes as 11 and 12.
        values[10] = part->loginMethod;
        values[11] = part->excludeUserDetails;
        WriteRow(table, EncryptionAndLoginType, Dao::IMetaAdminTable::Indicators{}, values);
    }
}

}  // namespace Orvalin::KelOptions
