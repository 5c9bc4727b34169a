/*
 * Turns metadata statements written with placeholders into SQL for one repository, and names an
 * object's sub-type from its type letter. ReplaceMetaPlaceholderSet puts in the table names and
 * column prefixes of an object type, then SqlFunctionPlaceholders the function names of the RDBMS;
 * the two Resolve functions chain these steps. NullMissingMetaColumns is a separate pass for
 * statements that already name real columns: it puts a null or 0 in place of the listed ones, and
 * looks at the beginnings of names first to skip searches that cannot match. Those beginnings,
 * built once for each list, are kept between calls.
 */
#include "MetaAccess/MetaSqlText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextHelpers.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin {
namespace {

// RdbmsColumn gives the index into `functions`, so the order of the names and the cases there must
// change together.
struct FunctionPlaceholder {
    std::wstring_view placeholder;
    // SQL Server, DB2, Teradata, Oracle, any other RDBMS.
    std::wstring_view functions[5];
};

// Only the name is replaced, and the statement brings its own arguments: "%VQLENGTH%(a)" becomes
// "len(a)" on SQL Server and "character_length(a)" on Teradata. %VQNOW% stands for a whole
// expression, which is why "getdate()" has its parentheses here.
constexpr FunctionPlaceholder kFunctionPlaceholders[] = {
    {L"%VQNOW%", {L"getdate()", L"current timestamp", L"current_timestamp", L"sysdate", L"current_timestamp"}},
    {L"%VQSUBSTRING%", {L"substring", L"substr", L"substr", L"substr", L"substr"}},
    {L"%VQCOALESCE%", {L"coalesce", L"coalesce", L"coalesce", L"nvl", L"coalesce"}},
    {L"%VQLENGTH%", {L"len", L"length", L"character_length", L"length", L"length"}},
};

std::size_t RdbmsColumn(int rdbmsType)
{
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeSqlServer:
            return 0;
        case Rdbms::RdbmsTypeDb2:
            return 1;
        case Rdbms::RdbmsTypeTeradata:
            return 2;
        case Rdbms::RdbmsTypeOracle:
            return 3;
        default:
            return 4;
    }
}

// The data type stands between these two. The close is two characters long so that a type may have
// parentheses of its own: in "%VQNULL(varchar(10))%" the first ")%" comes after "varchar(10)".
constexpr std::wstring_view kNullOpen = L"%VQNULL(";
constexpr std::wstring_view kNullClose = L")%";

struct PlaceholderSet {
    std::wstring_view table;
    std::wstring_view columnTable;
    std::wstring_view prefix;
};
// Two sets let one statement name the tables of two object types. In each set the prefix is also
// the beginning of both table placeholders, which fixes the order of replacement in
// ReplaceMetaPlaceholderSet.
constexpr PlaceholderSet kPlaceholderSets[] = {
    {L"vq_ZAAA_tab", L"vq_ZAAA_col", L"vq_ZA"},
    {L"vq_ZBBB_tab", L"vq_ZBBB_col", L"vq_ZB"},
};

// A column that not every metadata table of its kind has, and what stands in
// its place.
struct MissingColumn {
    std::wstring_view name;
    bool zero = false;  // a key: 0 rather than NULL
};

// The order counts where one name begins another: "smt_tablespace2" stands before
// "smt_tablespace", as the other way round would leave "CAST(NULL AS CHAR)2" in the statement.
// "et_where" and "lt_where" are listed with the blank or comma after them, so a longer name that
// begins the same way is not touched. A new name must begin with at least one lowercase letter and
// "_", or MissingColumnHeads throws.
constexpr MissingColumn kMissingTableColumns[] = {
    {L"at_parent_obj_key"},
    {L"dt_parent_obj_key"},
    {L"et_parent_obj_key"},
    {L"ft_parent_obj_key"},
    {L"jt_parent_obj_key"},
    {L"lt_parent_obj_key"},
    {L"nt_parent_obj_key"},
    {L"ot_parent_obj_key"},
    {L"rt_parent_obj_key"},
    {L"st_parent_obj_key"},
    {L"vt_parent_obj_key"},
    {L"et_display_name"},
    {L"lt_display_name"},
    {L"st_display_name"},
    {L"smt_display_name"},
    {L"et_mnemonic"},
    {L"rt_mnemonic"},
    {L"lt_mnemonic"},
    {L"st_mnemonic"},
    {L"smt_mnemonic"},
    {L"smt_schema"},
    {L"smt_active"},
    {L"et_type_ind"},
    {L"lt_type_ind"},
    {L"smt_type_ind"},
    {L"smt_created"},
    {L"smt_updated"},
    {L"smt_initial_kb"},
    {L"smt_next_kb"},
    {L"smt_min_extents"},
    {L"smt_max_extents"},
    {L"smt_pct_increase"},
    {L"smt_author"},
    {L"smt_dbcreated_dt"},
    {L"smt_dbmodified_dt"},
    {L"smt_post_fix"},
    {L"st_procedure_key", true},
    {L"dt_procedure_key", true},
    {L"ft_procedure_key", true},
    {L"nt_procedure_key", true},
    {L"ot_procedure_key", true},
    {L"at_procedure_key", true},
    {L"rt_procedure_key", true},
    {L"jt_procedure_key", true},
    {L"vt_procedure_key", true},
    {L"smt_procedure_key", true},
    {L"et_build_key", true},
    {L"lt_build_key", true},
    {L"et_update_key", true},
    {L"lt_update_key", true},
    {L"et_get_key", true},
    {L"jt_get_key", true},
    {L"rt_get_key", true},
    {L"lt_get_key", true},
    {L"st_get_key", true},
    {L"at_get_key", true},
    {L"smt_get_key", true},
    {L"at_artificial_seq", true},
    {L"et_artificial_seq", true},
    {L"jt_artificial_seq", true},
    {L"lt_artificial_seq", true},
    {L"rt_artificial_seq", true},
    {L"st_artificial_seq", true},
    {L"smt_artificial_seq", true},
    {L"et_gen_spec"},
    {L"lt_gen_spec"},
    {L"et_where "},
    {L"et_where,"},
    {L"lt_where "},
    {L"lt_where,"},
    {L"smt_pct_free"},
    {L"smt_buffer_pool_ind"},
    {L"at_part_function"},
    {L"dt_part_function"},
    {L"et_part_function"},
    {L"jt_part_function"},
    {L"lt_part_function"},
    {L"rt_part_function"},
    {L"st_part_function"},
    {L"vt_part_function"},
    {L"smt_part_function"},
    {L"at_part_scheme"},
    {L"dt_part_scheme"},
    {L"et_part_scheme"},
    {L"jt_part_scheme"},
    {L"lt_part_scheme"},
    {L"rt_part_scheme"},
    {L"st_part_scheme"},
    {L"vt_part_scheme"},
    {L"smt_part_scheme"},
    {L"at_part_space"},
    {L"dt_part_space"},
    {L"et_part_space"},
    {L"jt_part_space"},
    {L"lt_part_space"},
    {L"rt_part_space"},
    {L"st_part_space"},
    {L"vt_part_space"},
    {L"smt_part_space"},
    {L"at_part_next_space"},
    {L"dt_part_next_space"},
    {L"et_part_next_space"},
    {L"jt_part_next_space"},
    {L"lt_part_next_space"},
    {L"rt_part_next_space"},
    {L"st_part_next_space"},
    {L"vt_part_next_space"},
    {L"smt_part_next_space"},
    {L"at_index_space"},
    {L"dt_index_space"},
    {L"et_index_space"},
    {L"jt_index_space"},
    {L"lt_index_space"},
    {L"rt_index_space"},
    {L"st_index_space"},
    {L"vt_index_space"},
    {L"smt_index_space"},
    {L"at_index_next_space"},
    {L"dt_index_next_space"},
    {L"et_index_next_space"},
    {L"jt_index_next_space"},
    {L"lt_index_next_space"},
    {L"rt_index_next_space"},
    {L"st_index_next_space"},
    {L"vt_index_next_space"},
    {L"smt_index_next_space"},
    {L"smt_primary_index_unique"},
    {L"smt_comments"},
    {L"et_multiset_ind"},
    {L"vt_multiset_ind"},
    {L"jt_multiset_ind"},
    {L"smt_multiset_ind"},
    {L"et_fallback_ind"},
    {L"vt_fallback_ind"},
    {L"jt_fallback_ind"},
    {L"smt_fallback_ind"},
    {L"et_data_block_size"},
    {L"vt_data_block_size"},
    {L"jt_data_block_size"},
    {L"smt_data_block_size"},
    {L"et_tablespace2"},
    {L"vt_tablespace2"},
    {L"jt_tablespace2"},
    {L"dt_tablespace2"},
    {L"ft_tablespace2"},
    {L"nt_tablespace2"},
    {L"at_tablespace2"},
    {L"ot_tablespace2"},
    {L"smt_tablespace2"},
    {L"smt_tablespace"},
    {L"smt_indexspace"},
};

// Used for every kind but "TABLE". No entry is marked as a key, so each of these becomes a null.
constexpr MissingColumn kMissingColumnColumns[] = {
    {L"ec_key_type"},
    {L"lc_key_type"},
    {L"ec_join_flag"},
    {L"lc_join_flag"},
    {L"lc_col_type"},
    {L"lc_pre_join_source"},
    {L"ec_eul_flag"},
    {L"rc_eul_flag"},
    {L"lc_eul_flag"},
    {L"sc_eul_flag"},
    {L"ec_artificial_key_ind"},
    {L"lc_artificial_key_ind"},
    {L"sc_artificial_key_ind"},
    {L"ec_business_key_ind"},
    {L"lc_business_key_ind"},
    {L"smc_col_name"},
    {L"smc_display_name"},
    {L"smc_data_type"},
    {L"smc_nulls_flag"},
    {L"smc_numeric_flag"},
    {L"smc_additive_flag"},
    {L"smc_attribute_flag"},
    {L"smc_format"},
    {L"smc_order"},
    {L"smc_key_type"},
    {L"smc_business_key_ind"},
    {L"smc_primary_index_ind"},
    {L"smc_default_value"},
    {L"smc_case_flag"},
    {L"smc_title"},
    {L"smc_compress_flag"},
    {L"smc_compress_value"},
    {L"smc_comments"},
    {L"smc_col_type"},
    {L"smc_update_flag"},
    {L"smc_display_type"},
    {L"smc_ind_1"},
    {L"ec_zero_key_value"},
    {L"jc_zero_key_value"},
    {L"rc_zero_key_value"},
    {L"lc_zero_key_value"},
    {L"sc_zero_key_value"},
    {L"ac_zero_key_value"},
};

// What a missing column's name begins with, up to its first "_" ("at_",
// "smt_"): lowercase letters and the "_", which the names of a kind share in
// a few groups.
std::wstring_view MissingColumnHead(std::wstring_view name)
{
    // The "_" is part of the result. For a name without one, npos + 1 wraps to 0 and the head is
    // empty, which the constructor of MissingColumnHeads refuses.
    return name.substr(0, name.find(L'_') + 1);
}

bool IsLowercaseLetter(wchar_t c)
{
    return c >= L'a' && c <= L'z';
}

// The heads of a list's names, and which of them a statement holds, found
// by one look at each "_" of the statement (where every head ends) rather
// than by a search for each head.
class MissingColumnHeads {
public:
    // Each head has one bit of a Mask, so this is the number of bits in it.
    static constexpr std::size_t MostHeads = 64;
    using Mask = std::uint64_t;

    template <std::size_t N>
    explicit MissingColumnHeads(const MissingColumn (&columns)[N])
    {
        for (const MissingColumn& column : columns) {
            const std::wstring_view head = MissingColumnHead(column.name);
            const auto found = std::find(m_heads.begin(), m_heads.end(), head);
            // Taken before the head is added: for a new head the distance to the end is the index
            // it is about to get.
            m_of.push_back(static_cast<std::size_t>(found - m_heads.begin()));
            if (found == m_heads.end())
                m_heads.push_back(head);
        }
        // A 65th head would have no bit, and shifting a 64-bit value by 64 or more is undefined.
        if (m_heads.size() > MostHeads)
            throw std::logic_error("too many heads of missing column names");
        for (std::size_t h = 0; h < m_heads.size(); ++h) {
            const std::wstring_view head = m_heads[h];
            // Present looks only where a "_" stands and indexes m_pairs by letters from a to z, so
            // a head of another form would be missed or fall outside the array.
            if (head.size() < 2 || !std::all_of(head.begin(), head.end() - 1, IsLowercaseLetter))
                throw std::logic_error("a missing column's name that does not begin with letters and \"_\"");
            // Heads of two letters are found by one array access. The longer ones, "smt_" and
            // "smc_" in the present lists, are compared one by one at each "_".
            if (head.size() == 3)
                m_pairs[Pair(head[0], head[1])] |= Mask{1} << h;
            else
                m_longer.push_back(h);
        }
    }

    // In "smt_author" the "_" is at 3: the pair "mt" belongs to no head, then "smt_" matches over
    // positions 0 to 3. A word such as "cost_" also sets the bit of "st_", since what stands
    // before the pair is not looked at. Such a hit costs only searches; a head that is there is
    // never missed, and that is what BlankColumns relies on.
    Mask Present(std::wstring_view sql) const
    {
        Mask present = 0;
        for (std::size_t at = sql.find(L'_'); at != std::wstring_view::npos; at = sql.find(L'_', at + 1)) {
            // The letters are tested first because Pair is valid for a to z only; `at` must be at
            // least 2 for both to exist.
            if (at >= 2 && IsLowercaseLetter(sql[at - 2]) && IsLowercaseLetter(sql[at - 1]))
                present |= m_pairs[Pair(sql[at - 2], sql[at - 1])];
            for (const std::size_t h : m_longer) {
                const std::wstring_view head = m_heads[h];
                if (at + 1 >= head.size() && sql.substr(at + 1 - head.size(), head.size()) == head)
                    present |= Mask{1} << h;
            }
        }
        return present;
    }

    // Whether the name at that place in its list may be in a statement
    // holding the heads `present`.
    bool MayHold(Mask present, std::size_t name) const { return (present >> m_of[name]) & 1; }

private:
    // Gives 0 to 675 for two lowercase letters: "st" is 18 * 26 + 19 = 487.
    static std::size_t Pair(wchar_t first, wchar_t second)
    {
        return static_cast<std::size_t>(first - L'a') * 26 + static_cast<std::size_t>(second - L'a');
    }

    std::vector<std::wstring_view> m_heads;
    std::vector<std::size_t> m_of;
    std::array<Mask, 26 * 26> m_pairs{};
    std::vector<std::size_t> m_longer;
};

// What stands in a missing column's place, with nothing, the blank or the
// comma after it.
constexpr std::wstring_view kZeroBlanks[] = {L"0", L"0 ", L"0,"};
// Both arrays have the order nothing, blank, comma, which `kept` in BlankColumns uses as its
// index.
constexpr std::wstring_view kNullBlanks[] = {L"CAST(NULL AS CHAR)", L"CAST(NULL AS CHAR) ", L"CAST(NULL AS CHAR),"};

// One instance for each list, with the heads of its own names.
template <const auto& columns>
void BlankColumns(CString& sql)
{
    // Most statements name few of these columns: the heads they hold tell
    // which names may be there at all. A replacement makes no head (a head
    // is lowercase letters and its "_", and a replacement holds no "_" and
    // is either longer or a digit), so what is absent before stays so.
    static const MissingColumnHeads heads(columns);
    const MissingColumnHeads::Mask present = heads.Present(sql);
    if (present == 0)
        return;
    // In the order of the list: a name may hold a later one.
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const MissingColumn& column = columns[i];
        if (!heads.MayHold(present, i))
            continue;
        // A name written with the blank or comma after it keeps that.
        const wchar_t last = column.name.back();
        // "et_where," ends in a comma, so `kept` is 2 and "CAST(NULL AS CHAR)," goes in; without
        // it the select list would lose its separator.
        const std::size_t kept = last == L' ' ? 1 : last == L',' ? 2 : 0;
        ReplaceAllInPlace(sql, column.name, (column.zero ? kZeroBlanks : kNullBlanks)[kept]);
    }
}

}  // namespace

// Works in passes until one replaces nothing. A pass handles all function placeholders but only
// one data type of %VQNULL(...)%, the first in the text, so a statement with two different types
// needs two passes that replace and a last one that finds nothing more. With rdbmsType -1 the
// names are those of the repository's own RDBMS.
CString SqlFunctionPlaceholders(CString sql, int rdbmsType)
{
    for (;;) {
        CString type;
        const std::size_t open = sql.find(kNullOpen);
        // An opening without its close leaves `type` empty, and the text stays as it is.
        if (open != CString::npos) {
            const std::size_t close = sql.find(kNullClose, open + kNullOpen.size());
            if (close != CString::npos)
                type = sql.substr(open + kNullOpen.size(), close - open - kNullOpen.size());
        }
        const int rdbms = rdbmsType == -1 ? GetMetaRepositoryRdbmsType() : rdbmsType;
        // Every replacement changes the text beyond its letters' case (each
        // takes the percent signs away): the text is as it was when none
        // was made.
        bool replaced = false;
        for (const FunctionPlaceholder& function : kFunctionPlaceholders)
            replaced |= ReplaceAllInPlace(sql, function.placeholder, function.functions[RdbmsColumn(rdbms)]);
        if (!type.empty()) {
            // On DB2 "%VQNULL(integer)%" becomes "cast(null as integer)"; elsewhere the type is
            // dropped and "NULL" is left. Every occurrence with this same type is replaced at
            // once.
            const CString null = rdbms == Rdbms::RdbmsTypeDb2 ? L"cast(null as " + type + L")" : CString(L"NULL");
            replaced |= ReplaceAllInPlace(sql, CString(kNullOpen) + type + CString(kNullClose), null);
        }
        if (!replaced)
            return sql;
    }
}

// Resolves the placeholders of one set for one object type. `kind` "TABLE" takes the names of the
// object table, and any other value those of its column table. The schema prefix goes before the
// table name only, never before a column prefix.
CString ReplaceMetaPlaceholderSet(int set, const CString& schemaPrefix, CString sql, int objectType,
                                  const CString& kind)
{
    // The set is an index into kPlaceholderSets, counted from 1; for any other number the text
    // comes back unchanged.
    if (set != 1 && set != 2)
        return sql;
    const PlaceholderSet& placeholders = kPlaceholderSets[set - 1];
    const bool table = kind == L"TABLE";
    CString tableName;
    CString prefix;
    // Both names are fetched before the text is touched, so a type without a table leaves the
    // statement whole, with its placeholders, rather than half resolved.
    try {
        tableName = schemaPrefix + (table ? MetaTableName(objectType) : MetaColumnTableName(objectType));
        prefix = table ? MetaTableColumnPrefix(objectType) : MetaColumnPrefix(objectType);
    } catch (const std::logic_error&) {
        // No metadata table for this type.
        return sql;
    }
    if (table) {
        // The table name must go in before the prefix: "vq_ZA" also begins "vq_ZAAA_tab", and
        // replaced first it would leave the new prefix followed by "AA_tab".
        ReplaceAllInPlace(sql, placeholders.table, tableName);
        ReplaceAllInPlace(sql, placeholders.prefix, prefix);
        // The key column of the source mapping table follows no prefix rule.
        ReplaceAllInPlace(sql, L"smt_obj_key", L"smt_source_mapping_key");
        return sql;
    }
    ReplaceAllInPlace(sql, placeholders.columnTable, tableName);
    ReplaceAllInPlace(sql, placeholders.prefix, prefix);
    // These two come after the prefix because they correct what it produces: with the prefix
    // "smc", "vq_ZA_obj_key" is first "smc_obj_key" and only then "smc_source_mapping_key". For
    // other prefixes they find nothing, unless the statement itself spells such a name.
    ReplaceAllInPlace(sql, L"smc_obj_key", L"smc_source_mapping_key");
    ReplaceAllInPlace(sql, L"smc_col_key", L"smc_parent_col_key");
    return sql;
}

// For statements over one metadata table; placeholders of the second set stay in the text.
CString ResolveMetaTablePlaceholders(const CString& sql, int objectType, const CString& kind)
{
    return SqlFunctionPlaceholders(ReplaceMetaPlaceholderSet(1, MetaSchemaPrefix(), sql, objectType, kind), -1);
}

CString ResolveMetaTableAndColumnPlaceholders(const CString& sql, int objectType1, const CString& kind1,
                                              int objectType2, const CString& kind2)
{
    // One schema prefix serves both sets. They have no placeholder in common, so the second call
    // resolves only what the first left, and the function names, which depend on no object type,
    // come last.
    const CString schemaPrefix = MetaSchemaPrefix();
    CString resolved = ReplaceMetaPlaceholderSet(1, schemaPrefix, sql, objectType1, kind1);
    resolved = ReplaceMetaPlaceholderSet(2, schemaPrefix, std::move(resolved), objectType2, kind2);
    return SqlFunctionPlaceholders(std::move(resolved), -1);
}

// Changes the caller's string and also returns a copy of it. A null is cast to CHAR whatever the
// RDBMS.
CString NullMissingMetaColumns(CString& sql, int /*rdbmsType*/, const CString& kind)
{
    if (kind == L"TABLE")
        BlankColumns<kMissingTableColumns>(sql);
    else
        BlankColumns<kMissingColumnColumns>(sql);
    return sql;
}

// Only the first letter of typeInd counts, in either case. An empty one becomes the zero
// character, which matches no letter and so takes the default of its object type: type 7 gives
// "Stage".
CString ObjectSubTypeName(int objectType, const CString& typeInd, int databaseType)
{
    const wchar_t c = typeInd.empty() ? L'\0' : ToAsciiUpper(typeInd.substr(0, 1)).front();
    // The database type matters only to object types 6, 12 and 18, where Teradata has other words
    // for some letters.
    const bool teradata = ResolveDatabaseType(databaseType) == Rdbms::RdbmsTypeTeradata;
    switch (objectType) {
        case 2:
        case 5:
            switch (c) {
                case L'D':
                case L'P':
                    return L"Detail";
                case L'R':
                case L'Q':
                    return L"Rollup";
                case L'E':
                    return L"Exchange Partition";
                case L'S':
                    return L"KPI";
                case L'W':
                    return L"Work Table";
                default:
                    // Types 2 and 5 share every letter and differ only here, when the letter is
                    // empty or unknown.
                    return objectType == 2 ? L"KPI" : L"Fact";
            }
        case 6:
        case 12:
        case 18:
            // The same letter can read differently for each of the three types: "V" is "View" for
            // 18 but "Dimension View" for 6 and 12, and "M" is "Mapping Table" for 6 but "Mapping
            // View" for the others, with "Model" for "Mapping" on Teradata.
            switch (c) {
                case L'D':
                    return objectType == 18 ? L"Dimension View" : L"Dimension";
                case L'V':
                    return objectType == 18 ? L"View" : L"Dimension View";
                case L'F':
                    return L"Fact View";
                case L'O':
                    return L"Other Table View";
                case L'T':
                    return teradata ? L"Time" : L"Time Dimension";
                case L'P':
                    return L"Previous Dimension";
                case L'R':
                    return L"Ranged Dimension";
                case L'C':
                    return L"Changing Dimension";
                case L'M':
                    if (objectType == 6)
                        return teradata ? L"Model Table" : L"Mapping Table";
                    return teradata ? L"Model View" : L"Mapping View";
                case L'W':
                    return objectType == 6 ? L"Work Table" : L"Work View";
                case L'U':
                    return L"User Defined View";
                case L'H':
                    return L"History Table";
                default:
                    if (teradata)
                        return L"Model Table";
                    return objectType == 6 ? L"Dimension" : L"View";
            }
        case 7:
            switch (c) {
                case L'D':
                    return L"Data Vault Stage";
                case L'W':
                    return L"Work Table";
                case L'P':
                    return L"Permanent Stage";
                default:
                    return L"Stage";
            }
        case 8:
            return L"Load Table";
        case 9:
            switch (c) {
                case L'S':
                    return L"Summary";
                case L'W':
                    return L"Work Table";
                case L'D':
                    return L"Dimension Join Table";
                case L'F':
                    return L"Fact Join Table";
                case L'J':
                    return L"Join Table";
                default:
                    return L"Aggregate";
            }
        case 13:
            switch (c) {
                case L'S':
                    return L"Script based export";
                case L'F':
                    return L"File export";
                case L'I':
                    return L"Integration Services export";
                default:
                    return L"Export";
            }
        case 20:
            return L"Join Index";
        case 21:
        case 22:
            switch (c) {
                case L'W':
                    return L"Work Table";
                case L'C':
                    return L"Copy";
                default:
                    return L"Definition";
            }
        case 26:
            return c == L'H' ? L"History" : L"Data Store";
        case 27:
            if (c == L'N')
                return L"Normalized";
            if (c == L'H')
                return L"History";
            // Without a letter of its own the object goes by the general name of its type, as
            // types 28 to 32 do below.
            return ObjectTypeName(27);
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            if (c == L'D')
                return L"Detail";
            if (c == L'H')
                return L"History";
            return ObjectTypeName(objectType);
        case SourceMappingObjectTypeKey:
            return L"Source Mapping";
        default:
            // An object type not listed above shows its bare letter in upper case, or nothing when
            // there is none.
            return c == L'\0' ? CString() : CString(1, c);
    }
}

}  // namespace Orvalin
