#pragma once
// The per-RDBMS classes of a data-access kind. A kind whose SQL differs by
// RDBMS writes every operation once, in its class <Kind>, and asks Variant()
// where the texts part; RdbmsClass<Kind, V> is the class of one RDBMS. It adds
// no member and no operation of its own, so the four classes of a kind cannot
// drift apart, and the factory builds them from the kind's rule alone.
//
//   class DbcTargetTable : public IDbcTargetTable {
//       ...
//   protected:
//       virtual DaoClassVariant Variant() const = 0;
//   };
//   using DbcTargetTableSqlServer = RdbmsClass<DbcTargetTable, DaoClassVariant::SqlServer>;
//   (likewise Db2, Teradata, Oracle: the variants the kind's rule names)
//
// A kind whose own class serves the other RDBMS too (the Teradata-variant
// rule) defines Variant() to return Base instead of leaving it abstract.
namespace Orvalin::Dao {

// The class a kind's rule picks: the kind's own class, or its class for one RDBMS.
enum class DaoClassVariant { Base, SqlServer, Db2, Teradata, Oracle };

template <typename Kind, DaoClassVariant V>
class RdbmsClass final : public Kind {
    static_assert(V != DaoClassVariant::Base, "the base variant is the kind's own class");

public:
    using Kind::Kind;

protected:
    DaoClassVariant Variant() const override { return V; }
};

}  // namespace Orvalin::Dao
