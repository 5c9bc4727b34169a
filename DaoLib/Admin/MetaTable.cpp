#include "DaoLib/Admin/MetaTable.h"

#include <stdexcept>
#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The first "~CO<Y|N>-<Y|N>-<digits>CO;" in a meta_flags value.
struct CheckOutItem {
    std::size_t position = 0;
    std::size_t length = 0;
    bool enabled = false;
    bool mandatoryReason = false;
    std::wstring monthCount;
};

bool IsFlag(wchar_t c)
{
    return c == L'Y' || c == L'N';
}

std::optional<CheckOutItem> FindCheckOutItem(const std::wstring& flags)
{
    for (std::size_t at = flags.find(L"~CO"); at != std::wstring::npos; at = flags.find(L"~CO", at + 1)) {
        std::size_t i = at + 3;
        if (i + 4 > flags.size() || !IsFlag(flags[i]) || flags[i + 1] != L'-' || !IsFlag(flags[i + 2]) ||
            flags[i + 3] != L'-')
            continue;
        const std::size_t digits = i + 4;
        std::size_t end = digits;
        while (end < flags.size() && flags[end] >= L'0' && flags[end] <= L'9')
            ++end;
        if (end == digits || flags.compare(end, 3, L"CO;") != 0)
            continue;
        return CheckOutItem{at, end + 3 - at, flags[i] == L'Y', flags[i + 2] == L'Y',
                            flags.substr(digits, end - digits)};
    }
    return std::nullopt;
}

std::uint32_t MonthCount(const std::wstring& digits)
{
    try {
        return static_cast<std::uint32_t>(std::stoi(digits));
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

std::wstring CheckOutItemText(const IMetaTable::CheckOutSettings& settings)
{
    const std::uint32_t months = settings.months + 12u * settings.years;
    return std::wstring(L"~CO") + (settings.enabled ? L"Y" : L"N") + L"-" + (settings.mandatoryReason ? L"Y" : L"N") +
           L"-" + std::to_wstring(months) + L"CO;";
}

bool IsOn(const TextColumn& column)
{
    const std::wstring text = Rdbms::ToWString(column);
    return text == L"Y" || text == L"y";
}

const wchar_t* YesNo(bool on)
{
    return on ? L"Y" : L"N";
}

}  // namespace

MetaTable::MetaTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

void MetaTable::Insert(const InsertValues& v)
{
    for (const auto& [column, value] : {std::pair<const wchar_t*, const std::wstring*>{L"meta_name", &v.meta_name},
                                        {L"meta_type_code", &v.meta_type_code},
                                        {L"meta_type_desc", &v.meta_type_desc},
                                        {L"meta_tables", &v.meta_tables},
                                        {L"meta_database", &v.meta_database},
                                        {L"meta_dss_schema", &v.meta_dss_schema},
                                        {L"meta_satellite_ind", &v.meta_satellite_ind},
                                        {L"meta_parent_schema", &v.meta_parent_schema},
                                        {L"meta_flags", &v.meta_flags}})
        RequireFitsColumn(L"vq_meta", column, *value);
    const auto text = [](const std::wstring& value) { return EscapeSqlQuotes(value); };
    m_statement->ExecDirect(
        L"INSERT INTO " + m_prefix +
        L"vq_meta (meta_name, meta_type_code, meta_type_desc, meta_tables, meta_database, meta_dss_schema, "
        L"meta_satellite_ind, meta_parent_schema, meta_version_table_delete, meta_version_table_create, "
        L"meta_version_script_delete, meta_version_script_save, meta_version_proc_delete, meta_version_proc_compile, "
        L"meta_version_connect_delete, meta_version_connect_save, meta_version_template_save, "
        L"meta_version_index_delete, meta_icon_set, meta_flags, meta_version_template_delete) VALUES ('" +
        text(v.meta_name) + L"', '" + text(v.meta_type_code) + L"', '" + text(v.meta_type_desc) + L"', '" +
        text(v.meta_tables) + L"', '" + text(v.meta_database) + L"', '" + text(v.meta_dss_schema) + L"', '" +
        text(v.meta_satellite_ind) + L"', '" + text(v.meta_parent_schema) + L"', '" +
        text(v.meta_version_table_delete) + L"', '" + text(v.meta_version_table_create) + L"', '" +
        text(v.meta_version_script_delete) + L"', '" + text(v.meta_version_script_save) + L"', '" +
        text(v.meta_version_proc_delete) + L"', '" + text(v.meta_version_proc_compile) + L"', '" +
        text(v.meta_version_connect_delete) + L"', '" + text(v.meta_version_connect_save) + L"', '" +
        text(v.meta_version_template_save) + L"', '" + text(v.meta_version_index_delete) + L"', " +
        std::to_wstring(v.meta_icon_set) + L", '" + text(v.meta_flags) + L"', '" +
        text(v.meta_version_template_delete) + L"')" + m_terminator);
}

std::shared_ptr<IRowSet<MetaTableRow>> MetaTable::SelectAll()
{
    return MakeRdbmsRowSet<MetaTableRow>(
        m_statement, L"SELECT " + ColumnListOf<MetaTableRow>() + L"\nFROM " + m_prefix + L"vq_meta" + m_terminator);
}

// A row whose meta_flags holds no check-out item reads as no settings, so the
// callers fall back to their defaults as for a repository without the row.
std::optional<IMetaTable::CheckOutSettings> MetaTable::ReadCheckOutSettings()
{
    const auto row = ZeroOrOneRow(SelectAll());
    if (!row)
        return std::nullopt;
    const auto item = FindCheckOutItem(Rdbms::ToWString(row->meta_flags));
    if (!item)
        return std::nullopt;
    const std::uint32_t months = MonthCount(item->monthCount);
    return CheckOutSettings{item->enabled, item->mandatoryReason, months / 12u, months % 12u};
}

std::optional<IMetaTable::VersioningSettings> MetaTable::ReadVersioningSettings()
{
    const auto row = ZeroOrOneRow(SelectAll());
    if (!row)
        return std::nullopt;
    VersioningSettings settings;
    settings.tableCreate = IsOn(row->meta_version_table_create);
    settings.tableDelete = IsOn(row->meta_version_table_delete);
    settings.scriptSave = IsOn(row->meta_version_script_save);
    settings.scriptDelete = IsOn(row->meta_version_script_delete);
    settings.procCompile = IsOn(row->meta_version_proc_compile);
    settings.procDelete = IsOn(row->meta_version_proc_delete);
    settings.connectSave = IsOn(row->meta_version_connect_save);
    settings.connectDelete = IsOn(row->meta_version_connect_delete);
    settings.templateSave = IsOn(row->meta_version_template_save);
    settings.templateDelete = IsOn(row->meta_version_template_delete);
    settings.indexDelete = IsOn(row->meta_version_index_delete);
    return settings;
}

void MetaTable::SetSchedulerAuthenticatedUser(bool on)
{
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_meta\nSET meta_satellite_ind = " + (on ? L"'A'" : L"''") +
                            m_terminator);
}

void MetaTable::UpdateIdentification(const std::wstring& name, std::optional<wchar_t> typeCode,
                                     const std::optional<std::wstring>& dssSchema)
{
    RequireFitsColumn(L"vq_meta", L"meta_name", name);
    if (dssSchema)
        RequireFitsColumn(L"vq_meta", L"meta_dss_schema", *dssSchema);
    std::wstring sql = L"UPDATE " + m_prefix + L"vq_meta\nSET meta_name = '" + EscapeSqlQuotes(name) + L"'";
    if (typeCode)
        sql += L", meta_type_code = UPPER(" + QuoteSqlString(std::wstring(1, *typeCode)) + L")";
    if (dssSchema)
        sql += L", meta_dss_schema = '" + EscapeSqlQuotes(*dssSchema) + L"'";
    m_statement->ExecDirect(sql + m_terminator);
}

// meta_flags may hold other items beside the check-out item: only that item
// is replaced (or added at the end when there is none). A table without a row
// keeps having none.
void MetaTable::WriteCheckOutSettings(const CheckOutSettings& settings)
{
    const std::wstring item = CheckOutItemText(settings);
    std::wstring flags = item;
    if (const auto row = ZeroOrOneRow(SelectAll())) {
        flags = Rdbms::ToWString(row->meta_flags);
        if (const auto found = FindCheckOutItem(flags))
            flags.replace(found->position, found->length, item);
        else
            flags += item;
    }
    RequireFitsColumn(L"vq_meta", L"meta_flags", flags);
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_meta SET meta_flags = '" + EscapeSqlQuotes(flags) + L"'" +
                            m_terminator);
}

void MetaTable::WriteVersioningSettings(const VersioningSettings& s)
{
    const std::pair<const wchar_t*, bool> assignments[] = {
        {L"meta_version_table_create", s.tableCreate},   {L"meta_version_table_delete", s.tableDelete},
        {L"meta_version_script_save", s.scriptSave},     {L"meta_version_script_delete", s.scriptDelete},
        {L"meta_version_proc_compile", s.procCompile},   {L"meta_version_proc_delete", s.procDelete},
        {L"meta_version_connect_save", s.connectSave},   {L"meta_version_connect_delete", s.connectDelete},
        {L"meta_version_template_save", s.templateSave}, {L"meta_version_template_delete", s.templateDelete},
        {L"meta_version_index_delete", s.indexDelete},
    };
    std::wstring sql = L"UPDATE " + m_prefix + L"vq_meta SET\n";
    for (const auto& [column, on] : assignments) {
        if (column != assignments[0].first)
            sql += L"', ";
        sql += std::wstring(column) + L" = '" + YesNo(on);
    }
    m_statement->ExecDirect(sql + L"'" + m_terminator);
}

std::shared_ptr<IMetaTable> MakeMetaTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaTable, MetaTable>(args);
}

}  // namespace Orvalin::Dao
