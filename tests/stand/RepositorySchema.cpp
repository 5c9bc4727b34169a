#include "tests/stand/RepositorySchema.h"

#include <sstream>

namespace Orvalin::Stand {
namespace {

std::string ColumnType(const SchemaColumn& c)
{
    if (c.type == "varchar" || c.type == "char")
        return c.type + "(" + std::to_string(c.width) + ")";
    if (c.type == "decimal")
        return "numeric(" + std::to_string(c.precision) + ", " + std::to_string(c.scale) + ")";
    if (c.type == "float")
        return "double precision";
    if (c.type == "timestamp")
        return "timestamp(3)";
    return c.type;  // integer, smallint, bigint, text
}

}  // namespace

std::string SchemaSql(const std::vector<SchemaTable>& tables, const std::vector<std::string>& schemas)
{
    std::ostringstream sql;
    for (const auto& schema : schemas) {
        // SQL Server's schema: its identity columns take no value of their
        // own (but under SET IDENTITY_INSERT, which the stand driver lets
        // through). The other forms' are filled when left NULL.
        const bool generatedAlways = schema == SqlServerSchema;
        sql << "CREATE SCHEMA IF NOT EXISTS " << schema << ";\n";
        for (const auto& table : tables) {
            const std::string qualified = schema + "." + table.name;
            const bool alwaysIdentity = generatedAlways && table.identity;
            for (const auto& sequence : table.SequenceNames())
                if (!alwaysIdentity || sequence != table.SequenceName())
                    sql << "CREATE SEQUENCE " << schema << "." << sequence << ";\n";
            sql << "CREATE TABLE " << qualified << " (";
            for (size_t i = 0; i < table.columns.size(); ++i) {
                const auto& c = table.columns[i];
                sql << (i ? ",\n  " : "\n  ") << c.name << " " << ColumnType(c);
                if (alwaysIdentity && c.name == *table.identity)
                    sql << " GENERATED ALWAYS AS IDENTITY (SEQUENCE NAME " << schema << "." << table.SequenceName()
                        << ")";
                else if (!c.nullable)
                    sql << " NOT NULL";
            }
            if (!table.primaryKey.empty()) {
                sql << ",\n  PRIMARY KEY (";
                for (size_t i = 0; i < table.primaryKey.size(); ++i)
                    sql << (i ? ", " : "") << table.primaryKey[i];
                sql << ")";
            }
            sql << "\n);\n";
            // The secondary indexes a real repository carries: reads by an
            // object's key would otherwise scan the whole table.
            for (const auto& index : table.indexes) {
                sql << "CREATE " << (index.unique ? "UNIQUE " : "") << "INDEX " << index.name << " ON " << qualified
                    << " (";
                for (size_t i = 0; i < index.columns.size(); ++i)
                    sql << (i ? ", " : "") << index.columns[i];
                sql << ");\n";
            }
            if (table.identity && !alwaysIdentity) {
                // Only a row without the key runs the trigger's function:
                // the WHEN is no dearer than the column's own NOT NULL.
                sql << "CREATE TRIGGER " << table.name << "_identity BEFORE INSERT ON " << qualified
                    << " FOR EACH ROW WHEN (NEW." << *table.identity
                    << " IS NULL) EXECUTE FUNCTION public.kel_stand_fill_identity('" << *table.identity << "', '"
                    << schema << "." << table.SequenceName() << "');\n";
            }
        }
    }
    return sql.str();
}

}  // namespace Orvalin::Stand
