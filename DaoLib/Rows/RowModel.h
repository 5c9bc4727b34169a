#pragma once
// How a repository row type is declared.
//
// A row type is a plain structure of bound column buffers, one per select-list
// item, and one operation, GetColumnBindings, that lists its columns in
// select-list order. The list is the only place where a row's column order is
// fixed: data-access classes write its column texts as their select list, and
// the row set binds entry i to result column i + 1.
//
// Every row type is declared once, as data: a list macro KEL_ROW_LIST_<Row>(X)
// with one X(form, member, kind, width, extra) entry per column. The structure
// (KEL_ROW / KEL_PREFIXED_ROW in a header) and its GetColumnBindings
// (KEL_ROW_BINDINGS / KEL_PREFIXED_ROW_BINDINGS in a source file) are both
// expanded from that list, so the members and the list cannot disagree.
//
// kind:  Int (32-bit integer), Short (16-bit integer), Stamp (ODBC timestamp),
//        Text (wide text of `width` characters; width is 0 for the others).
// form:  Col    the column text is the member's name.
//        As     the column text is `extra`: a name qualified by a table alias,
//               a select-list expression with an alias, or a label of a
//               position whose query writes its own select list.
//        Pfx    the column text is column prefix number `extra` (0 for the
//               first prefix given to GetColumnBindings), "_" and the member's
//               name.
//        PfxOr  as Pfx with prefix 0, unless the ColumnReplacement named by
//               `extra` applies to that prefix: then its text stands in the
//               column's place, so positions and members stay the same for
//               table kinds that lack the column.
//        Arr    a numbered family of `extra` columns held as an array member:
//               columns <member>_1 ... <member>_<extra>.
// Members are declared in list order, except in the few row types declared
// with KEL_ROW_DECLARED, whose member order is a list of its own.
// A versioned copy of a table puts its version number first: its list is
// X(Col, <p>_version_no, Int, 0, _) followed by the base row's list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "DaoLib/Rows/ColumnTypes.h"

namespace Orvalin::Dao {

using ColumnBindings = std::vector<Rdbms::ColumnBinding>;

// A select-list expression that stands in for a prefixed column in the table
// kinds whose tables lack that column. Prefixes compare whole and with case.
struct ColumnReplacement {
    std::array<std::wstring_view, 4> prefixes;
    std::wstring_view text;

    bool AppliesTo(std::wstring_view prefix) const;
};

// Collects the entries of one list. Every entry carries the truncation flag
// 0: a fetched text longer than its width is refused when it is read.
class ColumnBindingsBuilder {
public:
    explicit ColumnBindingsBuilder(std::size_t columnCount, std::initializer_list<std::wstring_view> prefixes = {});

    void Add(std::wstring_view column, Rdbms::IDataType& buffer, std::uint64_t itemCount);
    void AddPrefixed(std::size_t prefixIndex, std::wstring_view suffix, Rdbms::IDataType& buffer,
                     std::uint64_t itemCount);
    void AddPrefixedOr(const ColumnReplacement& replacement, std::wstring_view suffix, Rdbms::IDataType& buffer,
                       std::uint64_t itemCount);
    void AddNumbered(std::wstring_view stem, std::size_t number, Rdbms::IDataType& buffer, std::uint64_t itemCount);

    ColumnBindings Take();

private:
    std::array<std::wstring_view, 2> m_prefixes{};
    std::size_t m_prefixCount = 0;
    ColumnBindings m_bindings;
};

}  // namespace Orvalin::Dao

#define KEL_ROW_TYPE_Int ::Orvalin::Dao::IntegerColumn
#define KEL_ROW_TYPE_Short ::Orvalin::Dao::ShortColumn
#define KEL_ROW_TYPE_Stamp ::Orvalin::Dao::TimestampColumn
#define KEL_ROW_TYPE_Text ::Orvalin::Dao::TextColumn

#define KEL_ROW_COUNT_Int(width) 1
#define KEL_ROW_COUNT_Short(width) 1
#define KEL_ROW_COUNT_Stamp(width) 1
#define KEL_ROW_COUNT_Text(width) width

#define KEL_ROW_MEMBER(form, member, kind, width, extra) KEL_ROW_MEMBER_##form(member, kind, extra)
#define KEL_ROW_MEMBER_Col(member, kind, extra) KEL_ROW_TYPE_##kind member;
#define KEL_ROW_MEMBER_As(member, kind, extra) KEL_ROW_TYPE_##kind member;
#define KEL_ROW_MEMBER_Pfx(member, kind, extra) KEL_ROW_TYPE_##kind member;
#define KEL_ROW_MEMBER_PfxOr(member, kind, extra) KEL_ROW_TYPE_##kind member;
#define KEL_ROW_MEMBER_Arr(member, kind, extra) KEL_ROW_TYPE_##kind member[extra];

// A row of KEL_ROW has Width::<member> for each entry: the characters a text
// member holds (0 for the others), the width of the repository column it
// reads, so that a value from outside is checked against it before it is
// written rather than refused by the repository part-way.
#define KEL_ROW_WIDTH(form, member, kind, width, extra) static constexpr std::size_t member = width;

#define KEL_ROW_ENTRIES(form, member, kind, width, extra) +KEL_ROW_ENTRIES_##form(extra)
#define KEL_ROW_ENTRIES_Col(extra) 1
#define KEL_ROW_ENTRIES_As(extra) 1
#define KEL_ROW_ENTRIES_Pfx(extra) 1
#define KEL_ROW_ENTRIES_PfxOr(extra) 1
#define KEL_ROW_ENTRIES_Arr(extra) (extra)

#define KEL_ROW_BIND(form, member, kind, width, extra) KEL_ROW_BIND_##form(member, KEL_ROW_COUNT_##kind(width), extra)
#define KEL_ROW_BIND_Col(member, count, extra) builder.Add(L"" #member, row.member, count);
#define KEL_ROW_BIND_As(member, count, extra) builder.Add(L"" extra, row.member, count);
#define KEL_ROW_BIND_Pfx(member, count, extra) builder.AddPrefixed(extra, L"_" #member, row.member, count);
#define KEL_ROW_BIND_PfxOr(member, count, extra) builder.AddPrefixedOr(extra, L"_" #member, row.member, count);
#define KEL_ROW_BIND_Arr(member, count, extra) \
    for (std::size_t i = 0; i < (extra); ++i) { \
        builder.AddNumbered(L"" #member, i + 1, row.member[i], count); \
    }

// A row type's constructors, assignments and destructor are declared with
// it and defined once, with its bindings, in its source file. Left implicit,
// they would be compiled again, member by member, in every translation unit
// that makes, copies or destroys a row.
#define KEL_ROW_SPECIAL_MEMBERS(Name) \
    Name(); \
    Name(const Name&); \
    Name(Name&&); \
    Name& operator=(const Name&); \
    Name& operator=(Name&&); \
    ~Name();
#define KEL_ROW_SPECIAL_MEMBER_DEFINITIONS(Name) \
    Name::Name() = default; \
    Name::Name(const Name&) = default; \
    Name::Name(Name&&) = default; \
    Name& Name::operator=(const Name&) = default; \
    Name& Name::operator=(Name&&) = default; \
    Name::~Name() = default;

// Declarations (headers).
#define KEL_ROW(Name, LIST) \
    struct Name { \
        LIST(KEL_ROW_MEMBER) \
        static constexpr std::size_t ColumnCount = 0 LIST(KEL_ROW_ENTRIES); \
        struct Width { \
            LIST(KEL_ROW_WIDTH) \
        }; \
        static ::Orvalin::Dao::ColumnBindings GetColumnBindings(Name& row); \
        KEL_ROW_SPECIAL_MEMBERS(Name) \
    };

// A row whose members are declared in another order than its list: MEMBERS
// (entries of the same form) gives the declaration order, LIST still fixes
// the select list and the binding, entry by entry to the member of its column.
#define KEL_ROW_DECLARED(Name, LIST, MEMBERS) \
    struct Name { \
        MEMBERS(KEL_ROW_MEMBER) \
        static constexpr std::size_t ColumnCount = 0 LIST(KEL_ROW_ENTRIES); \
        static_assert(ColumnCount == 0 MEMBERS(KEL_ROW_ENTRIES)); \
        static ::Orvalin::Dao::ColumnBindings GetColumnBindings(Name& row); \
        KEL_ROW_SPECIAL_MEMBERS(Name) \
    };

// The caller passes the column prefix without its underscore, as the
// table-name rules return it ("ft", "lc", "smt", ...).
#define KEL_PREFIXED_ROW(Name, LIST) \
    struct Name { \
        LIST(KEL_ROW_MEMBER) \
        static constexpr std::size_t ColumnCount = 0 LIST(KEL_ROW_ENTRIES); \
        static ::Orvalin::Dao::ColumnBindings GetColumnBindings(Name& row, const std::wstring& prefix); \
        KEL_ROW_SPECIAL_MEMBERS(Name) \
    };

// Definitions (source files).
#define KEL_ROW_BINDINGS(Name, LIST) \
    KEL_ROW_SPECIAL_MEMBER_DEFINITIONS(Name) \
    ::Orvalin::Dao::ColumnBindings Name::GetColumnBindings(Name& row) \
    { \
        ::Orvalin::Dao::ColumnBindingsBuilder builder(ColumnCount); \
        LIST(KEL_ROW_BIND) \
        return builder.Take(); \
    }

#define KEL_PREFIXED_ROW_BINDINGS(Name, LIST) \
    KEL_ROW_SPECIAL_MEMBER_DEFINITIONS(Name) \
    ::Orvalin::Dao::ColumnBindings Name::GetColumnBindings(Name& row, const std::wstring& prefix) \
    { \
        ::Orvalin::Dao::ColumnBindingsBuilder builder(ColumnCount, {prefix}); \
        LIST(KEL_ROW_BIND) \
        return builder.Take(); \
    }
